#pragma once
// Toasts: short, non-modal notices over the main frame. They pass through one
// presenter that the main frame installs (tests install their own); with none,
// the notice goes to the log only.

#include <QString>

#include <functional>

enum vto_toast_info_type : int {
	VTO_TOAST_INFO = 0,
	VTO_TOAST_ERROR = 1,
	VTO_TOAST_SUCCESS = 2,
	VTO_TOAST_WARNING = 3,
};

// autoCloseMs 0 keeps the toast until it is cleared.
void vto_toast_message(vto_toast_info_type type, const QString &message, int autoCloseMs);
// A toast whose text holds a link: replaceStr in message is shown as a link to url.
void vto_toast_message(vto_toast_info_type type, const QString &message, const QString &url, const QString &replaceStr,
		       int autoCloseMs);
void vto_toast_clear();
// Toasts on screen now.
int vto_get_toast_message_count();

namespace vto::toasts {

struct ToastRequest {
	vto_toast_info_type type = VTO_TOAST_INFO;
	QString message;
	QString url;
	QString replaceStr;
	int autoCloseMs = 0;
};

struct Presenter {
	std::function<void(const ToastRequest &)> show;
	std::function<void()> clear;
	std::function<int()> count;
	// Who installed it, so that only its owner takes it away again.
	const void *owner = nullptr;
};

void setPresenter(Presenter presenter);
// Installs it unless a presenter is installed already; true when it did.
bool setPresenterIfNone(Presenter presenter);
void clearPresenter();
// Clears the presenter only while it is the one `owner` installed.
void clearPresenter(const void *owner);

// The presenter's own operations, what the exported functions above pass
// on to; the front end's callback table calls these, never the exports.
void show(const ToastRequest &request);
void clearAll();
int shownCount();

} // namespace vto::toasts
