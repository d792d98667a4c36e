#pragma once
// The studio's frameless main frame: caption with the menu, logo and window
// buttons; the channels area, the main window's content area and the status
// bar; the right column with the side bar. It keeps the toast messages and
// its own place in "BasicWindow"/"geometry".

#include <host-api/frontend-types.h>
#include <host-api/toast.h>
#include <libwidgetkit/VTOToplevelView.h>

#include "window-main-frame.hpp"

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCloseEvent;
class QDialog;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class VTOBasicStatusBar;
class VTOLivingMsgView;
class VTORemoteControlConfigView;
class VTOToastMsgPopup;
class VTOWinRTNotify;
struct VTOMainViewForm;
namespace vto::platform {
class DisplayChanges;
class LogindSignals;
} // namespace vto::platform

class VTOMainView : public VTOToplevelView<QFrame>, public OBSMainFrame {
	Q_OBJECT
	Q_PROPERTY(int captionHeight READ captionHeight WRITE setCaptionHeight)
	Q_PROPERTY(int captionButtonSize READ captionButtonSize WRITE setCaptionButtonSize)
	Q_PROPERTY(int captionButtonMargin READ captionButtonMargin WRITE setCaptionButtonMargin)
	Q_PROPERTY(int logoMarginLeft READ logoMarginLeft WRITE setLogoMarginLeft)
	Q_PROPERTY(int menuButtonMarginLeft READ menuButtonMarginLeft WRITE setMenuButtonMarginLeft)
	Q_PROPERTY(QSize menuButtonSize READ menuButtonSize WRITE setMenuButtonSize)
	Q_PROPERTY(int closeButtonMarginRight READ closeButtonMarginRight WRITE setCloseButtonMarginRight)
	Q_PROPERTY(int rightAreaWidth READ rightAreaWidth WRITE setRightAreaWidth)
	Q_PROPERTY(int bottomAreaHeight READ bottomAreaHeight WRITE setBottomAreaHeight)
	Q_PROPERTY(int channelsAreaHeight READ channelsAreaHeight WRITE setChannelsAreaHeight)
	Q_PROPERTY(bool maxState READ maxState)
	Q_PROPERTY(bool fullScreenState READ fullScreenState)
	Q_PROPERTY(QColor titleBarBkgColor READ titleBarBkgColor WRITE setTitleBarBkgColor)

public:
	using CloseEventCallback = std::function<void(QCloseEvent *event)>;

	explicit VTOMainView(QWidget *parent = nullptr);
	~VTOMainView() override;

	// The host of the main window.
	QWidget *getContent() const;
	QWidget *content() const override { return getContent(); }
	// "bottomArea", under the content.
	VTOBasicStatusBar *getStatusBar() const;
	VTOBasicStatusBar *bottomStatusBar() const { return getStatusBar(); }
	OBSFrameStatusBar *frameStatusBar() const override;
	QWidget *getChannelsArea() const;
	QPushButton *getMenuButton() const;

	// Replaces the frame's own close handling (frameCloseEvent) for every
	// close request once the Alt+F4 rule let it through; it may ignore the
	// event to keep the frame open.
	void setCloseEventCallback(CloseEventCallback callback) override;
	// The frame's own close step: saves the geometry once the frame was
	// shown; then, while the event is still accepted, closes when every
	// close check agrees (listeners hear it) and ignores it otherwise.
	void frameCloseEvent(QCloseEvent *event) override;
	// True until the frame is shown for the first time.
	bool isFirstShow() const override { return firstShow; }
	void onFrameShown(QObject *context, std::function<void(bool shown)> shown) override;
	void connectSideBarClicks(QObject *context, std::function<void(int id)> clicked) override;
	int showCount() const { return shows; }

	bool isSettingsEnabled() const;
	void setSettingsChecked(bool checked);
	void setResolutionBtnChecked(bool checked);
	void setStudioModeDimmed(bool dimmed);
	void setLogoUpdateVisible(bool visible);
	void setUserButtonIcon(const QIcon &icon);
	void setAlertListVisible(bool visible);
	void setRemoteControlViewVisible(bool visible);
	void toggleRemoteControlView();
	VTORemoteControlConfigView *remoteControlConfigView() const;
	// Stored toast messages; any thread may ask.
	int getToastCount() const { return toastCount.load(); }
	VTOLivingMsgView *alertListView() const;
	VTOToastMsgPopup *toastPopupView() const { return toastPopup; }

	// ---- Side bar (VTOMainView-sidebar.cpp) ----
	// The off icons (normal, hover, pressed, disabled), then the on ones.
	struct SideBarButtonInfo {
		QStringList icons;
		QString toolTip;
		QSize minimumSize;
		QSize maximumSize;
	};
	struct SideBarEntry {
		QString toolTip;
		int id = 0;
		bool shown = false;
	};
	void initSideBar();
	void initHelpMenu();
	void addSideBarButton(int id, const SideBarButtonInfo &info, bool fixedArea);
	void addSideBarSeparator(bool fixedArea);
	static QString buildSideBarButtonStyle(const QString &name, const SideBarButtonInfo &info);
	// The widget of the side bar's fixed part of that name (any case), or null.
	QWidget *findFixedAreaWidget(const QString &name) const;
	// Shows or hides the main window's chat dock; the first time, and after
	// a dock reset, it floats the dock over the frame and shows it.
	// `isOnlyInit` only records the request once the dock has been placed.
	void showChatView(bool isOnlyShow = false, bool isOnlyInit = false) override;
	// A feature's window was shown or hidden: its icons follow, and plug-ins hear it.
	void updateSideBarButtonShowMode(int id, bool shown) override;
	bool sideBarButtonShowMode(int id) const;
	// Asks the controller to toggle the feature unless it is in that state already.
	bool requestSideBarButtonState(int id, bool shown);
	bool setSideBarButtonEnabled(int id, bool enabled);
	bool setSideBarButtonVisible(int id, bool visible);
	void setSideBarButtonToolTip(int id, const QString &text);
	// The side-bar button of a feature id, null when there is none.
	QAbstractButton *sideBarButton(int id) const;
	QList<SideBarEntry> getSideBarEntries() const { return sideBarEntries; }
	// Every side-bar button in the order it was added.
	QList<vto_side_bar_button_info> sideBarButtonEntries() const;
	// The help menu is made when first opened or asked for.
	QMenu *helpMenuView();
	// Tests close the passing tips sooner; 0 restores the default.
	static void setTipCloseDelayMs(int ms);
	QListWidget *helpList();

	// ---- Session end (VTOMainView-session-end.cpp) ----
	void checkPreviousPcState();
	void runNewDetect();

	int captionHeight() const { return m_captionHeight; }
	void setCaptionHeight(int height);
	int captionButtonSize() const { return m_captionButtonSize; }
	void setCaptionButtonSize(int size);
	int captionButtonMargin() const { return m_captionButtonMargin; }
	void setCaptionButtonMargin(int margin);
	int logoMarginLeft() const { return m_logoMarginLeft; }
	void setLogoMarginLeft(int margin) { m_logoMarginLeft = margin; }
	int menuButtonMarginLeft() const { return m_menuButtonMarginLeft; }
	void setMenuButtonMarginLeft(int margin);
	QSize menuButtonSize() const { return m_menuButtonSize; }
	void setMenuButtonSize(const QSize &size);
	int closeButtonMarginRight() const { return m_closeButtonMarginRight; }
	void setCloseButtonMarginRight(int margin);
	int rightAreaWidth() const { return m_rightAreaWidth; }
	void setRightAreaWidth(int width);
	int bottomAreaHeight() const { return m_bottomAreaHeight; }
	void setBottomAreaHeight(int height);
	int channelsAreaHeight() const { return m_channelsAreaHeight; }
	void setChannelsAreaHeight(int height);
	bool maxState() const;
	bool fullScreenState() const;
	QColor titleBarBkgColor() const { return m_titleBarBkgColor; }
	void setTitleBarBkgColor(const QColor &color) { m_titleBarBkgColor = color; }

	// VTOToplevelWidget
	int titleBarHeight() const override { return m_captionHeight; }

signals:
	void popupSettingView(const QString &tab, const QString &group);
	void sideBarButtonClicked(int id);
	void studioModeChanged();
	void isshowSignal(bool shown);
	void mainViewUIChanged();
	void onGolivePending(bool bPending);

public slots:
	void onSideBarButtonClicked(int buttonId);
	void updateTipsEnableChanged(bool isEnable);
	void updateAppView();
	void on_alert_clicked();
	bool alert_message_visible() const;
	int alert_message_count() const;
	void on_ResolutionBtn_clicked();
	void on_chat_clicked();
	void on_settings_clicked();
	void on_help_clicked();
	void on_listWidget_itemClicked(const QListWidgetItem *item);
	void helpMenuAboutToHide();
	void on_user_clicked();
	void showResolutionTips(const QString &platform);
	void showVirtualCameraTips(const QString &tips = QString()) override;
	void showStudioModeTips(const QString &tips = QString()) override;
	void setStudioModeChecked(bool checked) override;
	void closeMobileDialog();
	void on_discordBtn_clicked();
	void toastMessage(vto_toast_info_type type, const QString &message, int autoClose);
	void toastMessage(vto_toast_info_type type, const QString &message, const QString &url,
			  const QString &replaceStr, int autoClose);
	void toastClear();

protected:
	bool event(QEvent *event) override;
	bool eventFilter(QObject *watched, QEvent *event) override;
	void closeEvent(QCloseEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;

	// VTOToplevelWidget
	void windowStateChanged(QWindowStateChangeEvent *event) override;
	void onRestoreGeometry() override;

private:
	void saveMainViewGeometry();
	// Centred, within the screen's room when the frame's size is larger.
	void placeByDefault();
	void endModalViews();
	void adjustSideBarMenu();
	void placeToastPopup();
	void updateToastBadge();
	void refreshDisplayColorSpaces();
	void displayChanged();
	void sessionEnding(bool starting);
	void powerChanged(bool suspending);
	void installToastPresenter();

	std::unique_ptr<VTOMainViewForm> ui;
	int m_captionHeight = 40;
	int m_captionButtonSize = 0;
	int m_captionButtonMargin = 0;
	int m_logoMarginLeft = 8;
	int m_menuButtonMarginLeft = 16;
	QSize m_menuButtonSize{34, 26};
	int m_closeButtonMarginRight = 8;
	int m_rightAreaWidth = 30;
	int m_bottomAreaHeight = 30;
	int m_channelsAreaHeight = 70;
	CloseEventCallback closeEventCallback;
	QButtonGroup *sideBarButtons = nullptr;
	QPointer<VTOLivingMsgView> alertList;
	QPointer<VTORemoteControlConfigView> remoteControlView;
	VTOToastMsgPopup *toastPopup = nullptr;
	std::map<qint64, QString> toastMessages;
	std::atomic<int> toastCount{0};
	QMenu *helpMenu = nullptr;
	QListWidget *helpListWidget = nullptr;
	int shows = 0;
	bool updateCheckRunning = false;
	QColor m_titleBarBkgColor;
	QPointer<QDialog> mobileDialogs[2];
	bool firstShow = true;
	vto::platform::DisplayChanges *displayChanges = nullptr;
	// logind's shutdown and sleep announcements, the session-end and power
	// messages of a desktop window.
	vto::platform::LogindSignals *sessionSignals = nullptr;
	QPointer<VTOWinRTNotify> winrtNotify;
	QList<SideBarEntry> sideBarEntries;
	QPointer<QAbstractButton> virtualCameraButton;
};
