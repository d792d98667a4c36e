#pragma once
// ZIBBO's live-information dialog, as far as going live and a save need it:
// the broadcast's title, its thumbnail, OK and Cancel. OK saves through the
// platform and closes only once the save succeeded.

#include "VTOPlatformApi/common/VTOLiveInfoBase.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

class QPushButton;
class VTOLineEdit;
class VTOPlatformBase;
class VTOPlatformZibbo;
class VTOSelectImageButton;

// TODO(VTOLiveInfoZibbo): the live-information dialog with its fields
class VTOLiveInfoZibbo : public VTOLiveInfoBase {
	Q_OBJECT
public:
	VTOLiveInfoZibbo(VTOPlatformBase *platform, QWidget *parent = nullptr);
	~VTOLiveInfoZibbo() override;

	// The dialog of the channel's platform, run modally: 1 when accepted,
	// 0 when the channel has no platform or the dialog was cancelled.
	static int exec(const QString &channelUUID, const QVariantMap &channelMap, QWidget *parent);
	using QDialog::exec;

private slots:
	void okButtonClicked();
	void cancelButtonClicked();

private:
	void logStartResult(bool ok) const;

	QPointer<VTOPlatformZibbo> m_platform;
	VTOLineEdit *m_lineEditTitle = nullptr;
	VTOSelectImageButton *m_imageButton = nullptr;
	QPushButton *m_okButton = nullptr;
	QPushButton *m_cancelButton = nullptr;
	bool m_deletePressed = false;
};
