#pragma once
// The TORVU TV live-information dialog: a new live (its title, at most 75
// units, and its thumbnail) or one of the channel's scheduled lives, whose
// title and thumbnail the service fixes; while going live with this channel
// alone, also a rehearsal. The platform commits the choice.

#include "VTOPlatformApi/common/VTOLiveInfoBase.h"
#include "VTOPlatformApi/common/VTOScheduleCombox.h"
#include "VTOPlatformApi/torvutv/VTOPlatformTorvuTV.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class VTOSelectImageButton;

class VTOLiveInfoTorvuTV : public VTOLiveInfoBase {
	Q_OBJECT
public:
	VTOLiveInfoTorvuTV(VTOPlatformBase *platform, const QVariantMap &channel = {}, QWidget *parent = nullptr);
	~VTOLiveInfoTorvuTV() override;

	// Runs the dialog modally: 1 when OK's update succeeded, else 0.
	static int exec(VTOPlatformTorvuTV *platform, QWidget *parent);
	using VTOLiveInfoBase::exec;

	void onOk(bool isRehearsal);

	QLineEdit *titleEdit() const;
	QPushButton *rehearsalButton() const;
	QPushButton *okButton() const;
	QPushButton *cancelButton() const;
	VTOScheduleCombox *scheduleCombox() const;
	VTOSelectImageButton *thumbnailButton() const;
	QLabel *guideLabel() const;
	const std::vector<VTOScheComboxItemData> &menuItems() const { return m_menuItems; }
	int selectedId() const { return m_selectedId; }

protected:
	void showEvent(QShowEvent *event) override;

private slots:
	void okButtonClicked();
	void cancelButtonClicked();
	void rehearsalButtonClicked();
	void scheduleButtonClicked();
	void scheduleItemClick(const QString &selectID);
	void titleEdited();
	void doUpdateOkState();
	void onImageSelected(const QString &imageFilePath);
	void onApiRequestFailed(bool tokenExpired);

private:
	struct Form;

	void onOpeningSchedules(bool ok, const QList<VTOPlatformTorvuTV::LiveInfo> &list);
	void onMenuSchedules(bool ok, const QList<VTOPlatformTorvuTV::LiveInfo> &list);
	void showSchedule(const VTOPlatformTorvuTV::LiveInfo &schedule);
	// Back to a new live with what the user had for it.
	void showNewLive();
	void commit(bool isRehearsal, const QString &failName);

	std::unique_ptr<Form> ui;
	VTOPlatformTorvuTV *m_platform = nullptr;
	std::vector<VTOScheComboxItemData> m_menuItems;
	int m_selectedId = -1;
	QList<VTOPlatformTorvuTV::LiveInfo> m_schedules;
	QString m_savedTitle;
	QString m_savedImagePath;
	bool m_waitingForSchedules = false;
};
