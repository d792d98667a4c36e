#pragma once
// The cloud B2B live-information dialog: the channel's reserved broadcasts
// or a new one, its title, description and privacy. OK saves through the
// platform and closes only once the save succeeded.

#include "VTOPlatformApi/common/VTOLiveInfoBase.h"
#include "VTOPlatformApi/common/VTOScheduleCombox.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <vector>

class QPushButton;
class QHBoxLayout;
class VTOComboBox;
class VTOLineEdit;
class VTOLiveInfoDualWidget;
class VTOPlatformBase;
class VTOPlatformZRB2B;
class VTOTextEdit;

class VTOLiveInfoZRB2B : public VTOLiveInfoBase {
	Q_OBJECT
public:
	VTOLiveInfoZRB2B(VTOPlatformBase *platform, QWidget *parent = nullptr);
	~VTOLiveInfoZRB2B() override;

	// The dialog of the channel's platform, run modally: 1 when accepted,
	// 0 when the channel has no cloud B2B platform or the dialog was cancelled.
	static int exec(const QString &channelUUID, const QVariantMap &channelMap, QWidget *parent);
	using QDialog::exec;

protected:
	void showEvent(QShowEvent *event) override;

private slots:
	void okButtonClicked();
	void cancelButtonClicked();
	void titleEdited();
	void scheduleButtonClicked();
	void scheduleItemClick(const QString &selectID);
	void reloadScheduleList();
	void descriptionEdited();
	void refreshTitleDescri();
	void refreshSchedulePopButton();

private:
	void buildForm();
	void saveDateWhenClickButton();
	void refreshUI();
	void doUpdateOkState();
	QString chosenScope() const;

	std::vector<VTOScheComboxItemData> m_items;
	QPointer<VTOPlatformZRB2B> m_platform;
	VTOLiveInfoDualWidget *m_dualWidget = nullptr;
	QWidget *m_titleWidget = nullptr;
	VTOScheduleCombox *m_scheduleButton = nullptr;
	VTOLineEdit *m_lineEditTitle = nullptr;
	VTOComboBox *m_comboBoxPrivacy = nullptr;
	VTOTextEdit *m_textEditDescribe = nullptr;
	QHBoxLayout *m_buttonLayout = nullptr;
	QPushButton *m_okButton = nullptr;
	QPushButton *m_cancelButton = nullptr;
};
