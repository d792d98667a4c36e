#pragma once
// ZIBBO's live-information dialog: the broadcast's title (at most 100
// units), category, thumbnail, age limit, paid promotion, who may chat and
// whether clips are allowed. OK saves through the platform and closes only
// once the save succeeded.

#include "VTOPlatformApi/common/VTOLiveInfoBase.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

class QCheckBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class VTOLineEdit;
class VTOLiveInfoDualWidget;
class VTOSearchCombobox;
class VTOPlatformBase;
class VTOPlatformZibbo;
class VTORadioButton;
class VTORadioButtonGroup;
class VTOSelectImageButton;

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

signals:
	// After each show, once the form has its size: the help icons take their places.
	void shown();

protected:
	void showEvent(QShowEvent *event) override;

private slots:
	void okButtonClicked();
	void cancelButtonClicked();
	void titleEdited();

private:
	void buildForm();
	void setupFields();
	void setupGuideButton();
	void logStartResult(bool ok) const;
	void refreshUI();
	void refreshThumButton();
	void doUpdateOkState();

	QPointer<VTOPlatformZibbo> m_platform;
	VTOLiveInfoDualWidget *m_dualWidget = nullptr;
	QHBoxLayout *m_titleLayout = nullptr;
	QFormLayout *m_formLayout = nullptr;
	QHBoxLayout *m_buttonLayout = nullptr;
	QLabel *m_liveTitleLabel = nullptr;
	QLabel *m_categoryLabel = nullptr;
	QLabel *m_ageLabel = nullptr;
	QLabel *m_moneyLabel = nullptr;
	QLabel *m_thumDetailLabel = nullptr;
	VTOLineEdit *m_lineEditTitle = nullptr;
	VTOSearchCombobox *m_lineEditCategory = nullptr;
	QCheckBox *m_ageCheckBox = nullptr;
	QCheckBox *m_moneyCheckBox = nullptr;
	QPushButton *m_ageButton = nullptr;
	VTORadioButton *m_clipAllow = nullptr;
	VTORadioButton *m_clipNotAllow = nullptr;
	QWidget *m_chatWidget = nullptr;
	VTOSelectImageButton *m_imageButton = nullptr;
	VTORadioButtonGroup *m_chatGroup = nullptr;
	QPushButton *m_okButton = nullptr;
	QPushButton *m_cancelButton = nullptr;
	bool m_deletePressed = false;
};
