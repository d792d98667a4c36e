/*
 * Declares the dialog class whose widgets live in a separate Ui struct and whose values live in
 * PrepareLiveInfo copies. User input reaches the private slots and handlers, which update
 * m_prepareInfo and the button state. Preparing and starting a broadcast is passed on through
 * PrepareCallback, which carries success and the raw response data.
 */
#pragma once
// The live-information dialog of a shopping-live channel: one broadcast at a
// time, a new one or one of the broadcasts scheduled on the service, with
// its title, summary, start, thumbnail, products and options. OK and
// Rehearsal write the form back into the platform and create, update or
// start the broadcast.

#include "VTOPlatformApi/common/VTOLiveInfoBase.h"
#include "VTOPlatformApi/common/VTOScheduleCombox.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOPlatformTorvuShoppingLIVE.h"

#include <QByteArray>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;
class VTOVTOTorvuShoppingLIVEImageScaleThread;

namespace Ui {
struct VTOLiveInfoTorvuShoppingLIVE;
}

class VTOLiveInfoTorvuShoppingLIVE : public VTOLiveInfoBase {
	Q_OBJECT

public:
	using PrepareLiveInfo = VTOPlatformTorvuShoppingLIVE::PrepareLiveInfo;
	using ScheduleInfo = VTOPlatformTorvuShoppingLIVE::ScheduleInfo;
	using ProductInfo = VTOPlatformTorvuShoppingLIVE::ProductInfo;
	using PrepareCallback = std::function<void(bool ok, const QByteArray &data)>;

	// The kinds of request the dialog can be preparing; the current one is kept in
	// m_prepareLivingType, which starts as OkPrepareRequest.
	enum PrepareLivingType {
		GoLivePrepareRequest = 0,
		OkPrepareRequest = 1,
		UpdateLivingPrepareRequest = 2,
		RehearsalPrepareRequest = 3,
		SwitchSchedulePrepareRequest = 4,
	};

	// The platform should be a VTOPlatformTorvuShoppingLIVE; with another type the dialog is still
	// built, but with a null platform(). info is not read.
	VTOLiveInfoTorvuShoppingLIVE(VTOPlatformBase *platform, const QVariantMap &info, QWidget *parent = nullptr);
	~VTOLiveInfoTorvuShoppingLIVE() override;

	// Can be null, see the constructor.
	VTOPlatformTorvuShoppingLIVE *platform() const { return m_platform; }
	Ui::VTOLiveInfoTorvuShoppingLIVE *form() const { return ui; }
	// A reference to the working copy, not a snapshot: it changes as the user picks a time.
	const PrepareLiveInfo &prepareInfo() const { return m_prepareInfo; }
	const std::vector<VTOScheComboxItemData> &scheduleItems() const { return m_scheduleItems; }
	// Null when no toast is on screen.
	QLabel *toastLabel() const { return m_toastLabel.data(); }
	VTOVTOTorvuShoppingLIVEImageScaleThread *imageScaleThread() const { return m_imageScaleThread; }

	// Cuts text to at most max code points; true when it cut.
	static bool truncateToLength(QString &text, int max);

protected:
	// Adjusts the content margin as the scroll bar comes and goes, then leaves the event to the
	// base class.
	bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
	// The on_... slots are connected by name at run time. Renaming a slot or its widget's object
	// name breaks the connection without a compile error.
	void on_cancelButton_clicked();
	// Also runs when the channel data store asks for the broadcast to start, so it must not assume
	// a click.
	void on_okButton_clicked();
	void on_rehearsalButton_clicked();
	void on_linkButton_clicked();
	void scheduleButtonClicked();
	void scheduleItemClick(const QString &selectID);

private:
	// ---- Set-up ----
	void loadPrepareInfo();
	void setupGuideButton();
	void setupLabels();
	void setupThumbnailButton();
	void setupScheduleCombox();
	void setupDateTimeButtons();
	void setupRadioButtons();
	void setupProductList();
	void setupSignals();
	void requestInitialInfo();
	// Shows one toast at a time; a new text replaces the one on screen and restarts its time.
	void showToast(const QString &text);

	// ---- Fields ----
	void refreshTitle();
	void refreshThumbnail();
	void refreshSummary();
	void refreshScheduleGuide();
	void refreshDateAndCombo();
	void refreshSearchOption();
	void refreshNotifyOption();
	void refreshAllFields();
	void savePrepareInfoToPlatform();
	void onTitleEdited();
	void onSummaryEdited();
	void onDateClicked(const QDate &date);
	// Returns -1 for a text it does not know; callers must test for that before storing the index.
	int amPmIndexOf(const QString &text) const;

	// ---- Schedules ----
	void checkSwitchNewScheduleItem(const VTOScheComboxItemData &item);
	void switchNewScheduleItem(VTOScheComboxItemType type, const QString &id);
	void updateSelectedScheduleItenInfo(const QList<ScheduleInfo> &list);
	void fillPrepareInfoFromSchedule(PrepareLiveInfo &info, const ScheduleInfo &schedule) const;
	void applyPlatformPrepareInfo(bool afterRequest);
	bool isScheduleInfoChanged(const PrepareLiveInfo &loaded) const;
	bool isProductsChanged(const QList<ProductInfo> &loaded) const;
	void showScheduleList(const QList<ScheduleInfo> &list);

	// ---- Buttons and requests ----
	void prepareLiving(const PrepareCallback &callback);
	bool isRequiredInfoFilled() const;
	void updateButtonState();
	void startLiving(const PrepareCallback &callback);
	void createLivingRequest(const PrepareCallback &callback);
	void updateScheduleLiveInfoRequest(const PrepareCallback &callback);
	void updateRequest();
	void logStartLiveFailed(const QByteArray &body, const QString &text) const;
	void logStep(const char *text) const;

	// Created in the constructor and deleted in the destructor.
	Ui::VTOLiveInfoTorvuShoppingLIVE *ui = nullptr;
	// Not owned, and null if the constructor was given another type of platform.
	VTOPlatformTorvuShoppingLIVE *m_platform = nullptr;
	std::vector<VTOScheComboxItemData> m_scheduleItems;
	// Belongs to the form's scroll area; kept to recognise its events in eventFilter.
	QScrollBar *m_scrollBar = nullptr;
	// Guarded, because the label deletes itself on timeout or close.
	QPointer<QLabel> m_toastLabel;
	// A child of the toast label and deleted with it, so it is valid only while m_toastLabel is
	// not null.
	QPushButton *m_toastCloseButton = nullptr;
	// The values being edited; the pickers write straight into it.
	PrepareLiveInfo m_prepareInfo;
	PrepareLiveInfo m_newLiveInfo;
	PrepareLiveInfo m_scheduleOriginInfo;
	// Owned by the dialog: started in the constructor, deleted in the destructor.
	VTOVTOTorvuShoppingLIVEImageScaleThread *m_imageScaleThread = nullptr;
	// Set in loadPrepareInfo and describes the moment the dialog was opened.
	bool m_newLiveAtOpen = false;
	int m_prepareLivingType = OkPrepareRequest;
	// Single-shot and shared by successive toasts, while the labels come and go.
	QTimer *m_toastTimer = nullptr;
	quint64 m_scheduleRequestId = 0;
};
