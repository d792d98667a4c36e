/*
 * Routes toast notices to one replaceable presenter, a set of callbacks kept in a mutex-guarded
 * global. The vto_toast_* functions forward to the namespace functions, which take a copy through
 * current() and call that. Without a show callback a notice goes to the log.
 */
#include "host-api/toast.h"

#include <libjournal/journal.h>

#include <mutex>

namespace vto::toasts {

namespace {
std::mutex g_mutex;
Presenter g_presenter;

Presenter current()
{
	// The copy lets callbacks run with the mutex free; a presenter that sets or clears itself from
	// show would otherwise deadlock on this non-recursive mutex.
	std::lock_guard lock(g_mutex);
	return g_presenter;
}
} // namespace

void setPresenter(Presenter presenter)
{
	std::lock_guard lock(g_mutex);
	g_presenter = std::move(presenter);
}

void clearPresenter()
{
	std::lock_guard lock(g_mutex);
	g_presenter = {};
}

bool setPresenterIfNone(Presenter presenter)
{
	std::lock_guard lock(g_mutex);
	// Test and store share one lock, so of two competing callers only one gets true. A presenter
	// with just an owner and no callbacks counts as none.
	if (g_presenter.show || g_presenter.clear || g_presenter.count)
		return false;
	g_presenter = std::move(presenter);
	return true;
}

void clearPresenter(const void *owner)
{
	std::lock_guard lock(g_mutex);
	// A late clear from a former owner leaves its successor's presenter in place, and a null owner
	// clears nothing.
	if (owner && g_presenter.owner == owner)
		g_presenter = {};
}

void show(const ToastRequest &request)
{
	const auto presenter = current();
	if (presenter.show) {
		presenter.show(request);
		return;
	}
	// No frame to show it on (start-up, tests, tools): keep the notice.
	const QByteArray text = request.message.toUtf8();
	vto_info(false, "host-api/toast", __FILE__, __LINE__, 2, "toast (type %d): %s", int(request.type),
		 text.constData());
}

void clearAll()
{
	const auto presenter = current();
	if (presenter.clear)
		presenter.clear();
}

int shownCount()
{
	const auto presenter = current();
	return presenter.count ? presenter.count() : 0;
}

} // namespace vto::toasts

using vto::toasts::ToastRequest;

void vto_toast_message(vto_toast_info_type type, const QString &message, const QString &url, const QString &replaceStr,
		       int autoCloseMs)
{
	vto::toasts::show(ToastRequest{type, message, url, replaceStr, autoCloseMs});
}

void vto_toast_message(vto_toast_info_type type, const QString &message, int autoCloseMs)
{
	vto_toast_message(type, message, QString(), QString(), autoCloseMs);
}

void vto_toast_clear()
{
	vto::toasts::clearAll();
}

int vto_get_toast_message_count()
{
	return vto::toasts::shownCount();
}
