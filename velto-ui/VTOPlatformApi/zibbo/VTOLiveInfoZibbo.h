#pragma once
// ZIBBO's live-information dialog: the broadcast's title (at most 100
// units), its thumbnail and who may chat, OK and Cancel. OK saves through
// the platform and closes only once the save succeeded.

#include "VTOPlatformApi/common/VTOLiveInfoBase.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

class QPushButton;
class VTOLineEdit;
class VTOPlatformBase;
class VTOPlatformZibbo;
class VTORadioButton;
class VTORadioButtonGroup;
class VTOSelectImageButton;

// TODO(VTOLiveInfoZibbo): the category search, the age, promotion and clip fields and the form's exact layout.
class VTOLiveInfoZibbo : public VTOLiveInfoBase {
	Q_OBJECT
public:
	VTOLiveInfoZibbo(VTOPlatformBase *platform, QWidget *parent = nullptr);
	~VTOLiveInfoZibbo() override;

	// The dialog of the channel's platform, run modally: 1 when accepted,
	// 0 when the channel has no platform or the dialog was cancelled.
	static int exec(const QString &channelUUID, const QVariantMap &channelMap, QWidget *parent);
	using QDialog::exec;

	// Whether the old thumbnail was deleted in this run; the save is told.
	bool deletePressed() const { return m_deletePressed; }

protected:
	void showEvent(QShowEvent *event) override;

private slots:
	void okButtonClicked();
	void cancelButtonClicked();
	void titleEdited();

private:
	void logStartResult(bool ok) const;
	void refreshUI();
	void refreshThumButton();
	void doUpdateOkState();

	QPointer<VTOPlatformZibbo> m_platform;
	VTOLineEdit *m_lineEditTitle = nullptr;
	VTOSelectImageButton *m_imageButton = nullptr;
	VTORadioButtonGroup *m_chatGroup = nullptr;
	QPushButton *m_okButton = nullptr;
	QPushButton *m_cancelButton = nullptr;
	bool m_deletePressed = false;
};
