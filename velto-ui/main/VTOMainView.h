#pragma once
// The studio's frameless main frame; the main window lives in its content
// area.

#include <libwidgetkit/VTOWidgetCloseHook.h>

#include <QWidget>

#include <functional>
#include <map>

class QCloseEvent;
class QLabel;
class VTOBasicStatusBar;

class VTOMainView : public VTOWidgetCloseHookQt<QWidget> {
	Q_OBJECT
public:
	using CloseEventCallback = std::function<void(QCloseEvent *event)>;

	explicit VTOMainView(QWidget *parent = nullptr);
	~VTOMainView() override;

	QWidget *content() const { return contentArea; }
	// Called with every close event the close checks let through; it may
	// ignore the event to keep the frame open.
	void setCloseEventCallback(CloseEventCallback callback);
	// True until the frame is shown for the first time.
	bool isFirstShow() const { return firstShow; }
	// "bottomArea", under the content.
	VTOBasicStatusBar *bottomStatusBar() const { return statusBar; }

	// Shows or hides the main window's chat dock; the first time, and after
	// a dock reset, it floats the dock over the frame and shows it.
	// `isOnlyInit` only records the request once the dock has been placed.
	void showChatView(bool isOnlyShow = false, bool isOnlyInit = false);

	// The show mode of a side-bar button (9: the virtual camera). The side
	// bar comes later; the modes are kept so that it starts in step.
	void updateSideBarButtonShowMode(int id, bool shown);
	bool sideBarButtonShowMode(int id) const;
	// Shows the virtual-camera guide tip with the text; an empty text hides it.
	void showVirtualCameraTips(const QString &text);

signals:
	void sideBarButtonClicked(int id);
	void isshowSignal(bool shown);
	void popupSettingView(const QString &tab, const QString &group);

protected:
	void closeEvent(QCloseEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;

private:
	void endModalViews();

	QWidget *contentArea = nullptr;
	VTOBasicStatusBar *statusBar = nullptr;
	CloseEventCallback closeEventCallback;
	bool firstShow = true;
	std::map<int, bool> sideBarShowModes;
	QLabel *virtualCameraTips = nullptr;
};
