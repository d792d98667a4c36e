#pragma once
// Facebook's live-information dialog: where the broadcast goes (timeline,
// group or page, then privacy or page), its title and description. The
// choice lives in the platform's record; OK writes it back and, by the
// moment it is pressed, starts the live video, updates the running one, or
// fetches the destination's name and picture for the channel list.

#include "VTOPlatformApi/common/VTOLiveInfoBase.h"

#include <host-api/host-api.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QListWidget;
class QListWidgetItem;
class QShowEvent;
class VTOPlatformBase;
class VTOPlatformFacebook;

namespace Ui {
class VTOLiveInfoFacebook;
}

class VTOLiveInfoFacebook : public VTOLiveInfoBase {
	Q_OBJECT

public:
	VTOLiveInfoFacebook(VTOPlatformBase *platform, QWidget *parent = nullptr);
	~VTOLiveInfoFacebook() override;

protected:
	void showEvent(QShowEvent *event) override;

private slots:
	void on_cancelButton_clicked();
	void on_okButton_clicked();

private:
	using RetData = VTOErrorHandler::RetData;

	void getLivingTitleDescRequest();
	void getLivingTimelinePrivacy();
	void getTimelineOrGroupOrPageInfoRequest();
	void startLivingRequest();
	void updateLivingRequest();
	void onClickPageComboBox();
	void searchGameKeyword(const QString &keyword);
	void updateOkButtonState();
	void initComboBoxes();
	void initTextFields();
	void setPlaceholderColor(QWidget *widget);
	void saveInputToPlatform();
	void refreshPageComboBox();
	void refreshGameList();
	void showGameList();
	void hideGameList();
	void setGameListMask();
	void showRequestError(const RetData &data);
	// The answer of a request the dialog waits on: dropped once the dialog
	// is gone, a failure shown, else then.
	std::function<void(const RetData &)> answered(bool stopLoading, std::function<void()> then);
	void handleInvalidToken(const RetData &data);

	void onFirstItemClicked(int index);
	void onSecondButtonPressed();
	void onSecondItemClicked(int index);
	void onTitleEdited();
	void onGameItemClicked(QListWidgetItem *item);
	void onFocusChanged(QWidget *old, QWidget *now);
	void placeGameList(int rows);

	std::unique_ptr<Ui::VTOLiveInfoFacebook> ui;
	VTOPlatformFacebook *m_platform = nullptr;
	QListWidget *m_gameListWidget = nullptr;
	QStringList m_startFailedIds;
	bool m_isHandlingInvalidToken = false;
};
