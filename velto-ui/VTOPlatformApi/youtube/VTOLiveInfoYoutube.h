#pragma once
// YouTube's live-information dialog: a new broadcast or one of the channel's
// scheduled broadcasts, with title, privacy, category, description, latency,
// the made-for-kids answer and the thumbnail. All it shows belongs to the
// platform (the edited record is getTempSelectData); OK and Rehearsal save
// through the platform and close only once the save succeeded.

#include "VTOPlatformApi/common/VTOLiveInfoBase.h"
#include "VTOPlatformApi/common/VTOScheduleCombox.h"
#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QShowEvent;
class VTOPlatformBase;

class VTOLiveInfoYoutube : public VTOLiveInfoBase {
	Q_OBJECT
public:
	VTOLiveInfoYoutube(VTOPlatformBase *platform, QWidget *parent = nullptr);
	~VTOLiveInfoYoutube() override;

	// The stamp a broadcast started from this dialog carries in its description.
	static QString stampText();

signals:
	// Emitted once the dialog is on screen, so that hand-placed parts can be laid out.
	void shown();

protected:
	void showEvent(QShowEvent *event) override;

private slots:
	void okButtonClicked();
	void cancelButtonClicked();
	void rehearsalButtonClicked();
	void scheduleButtonClicked();
	void scheduleItemClick(const QString &selectID);
	void reloadScheduleList();
	void selectScheduleCheck();
	void titleEdited();
	void descriptionEdited();
	void refreshTitleDescri();
	void refreshCategory();
	void refreshSchedulePopButton();
	void doUpdateOkState();
	void refreshRadios();
	void setKidsRadioButtonClick(bool checked = false);
	void setNotKidsRadioButtonClick(bool checked = false);
	void refreshUltraTipLabelVisible();
	void refreshThumbnailButton();
	void onImageSelected(const QString &imageFilePath);
	VTOYoutubeLiveinfoData::Latency getUILatency();

private:
	struct Form;

	void initUI();
	void refreshUI();
	void refreshPrivacy();
	void refreshLatency();
	void saveDateWhenClickButton();
	void saveTempNormalData();
	void logStartResult(bool ok) const;

	std::unique_ptr<Form> ui;
	QPointer<VTOPlatformYoutube> m_platform;
	std::vector<VTOScheComboxItemData> m_vecItemDatas;
	bool m_isLiveStopped = false;
};
