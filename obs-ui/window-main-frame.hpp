#pragma once
// The frame the main window is laid out in, as the base drives it. The
// studio's frame and its status bar implement these; a window without such
// a frame skips every step that needs one.

#include <obs.h>

#include <QString>
#include <QWidget>

#include <functional>

class QCloseEvent;
class QObject;

class OBSFrameStatusBar {
public:
	virtual ~OBSFrameStatusBar() = default;

	virtual QWidget *statusWidget() = 0;
	virtual void StreamStarted(obs_output_t *output) = 0;
	virtual void StreamStopped() = 0;
	virtual void setRecordPaused(bool paused) = 0;
	virtual void showMessage(const QString &text, int timeoutMs) = 0;
	virtual void clearMessage() = 0;
	virtual void UpdateCPUUsage() = 0;
};

class OBSMainFrame {
public:
	using CloseEventCallback = std::function<void(QCloseEvent *event)>;

	virtual ~OBSMainFrame() = default;

	// Where the main window sits.
	virtual QWidget *content() const = 0;
	// Null when the frame has none.
	virtual OBSFrameStatusBar *frameStatusBar() const = 0;
	virtual bool isFirstShow() const = 0;
	// Calls shown with each show or hide of the frame while context lives.
	virtual void onFrameShown(QObject *context, std::function<void(bool shown)> shown) = 0;
	virtual void setCloseEventCallback(CloseEventCallback callback) = 0;
	// Calls clicked with each side-bar button's id while context lives.
	virtual void connectSideBarClicks(QObject *context, std::function<void(int id)> clicked) = 0;
	virtual void frameCloseEvent(QCloseEvent *event) = 0;
	virtual void showChatView(bool isOnlyShow, bool isOnlyInit) = 0;
	virtual void updateSideBarButtonShowMode(int id, bool shown) = 0;
	virtual void showVirtualCameraTips(const QString &tips) = 0;
	virtual void showStudioModeTips(const QString &tips) = 0;
	virtual void setStudioModeChecked(bool checked) = 0;
};

// The frame's interface, or null for a widget that is not such a frame.
inline OBSMainFrame *main_frame_of(QWidget *widget)
{
	return dynamic_cast<OBSMainFrame *>(widget);
}
