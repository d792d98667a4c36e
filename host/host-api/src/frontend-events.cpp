/*
 * Connects plug-ins, the front end and the web pages. Calls for the front end go through one
 * table, published with release and read with acquire, and do nothing or report failure while it
 * is null. Pages register a sink and get events from a copy of the page list; a page's own calls
 * travel the other way through one callback. The pages, that callback and the cookies share one
 * mutex, and sinks and callbacks run only after it is released.
 */
#include "host-api/frontend-events.h"
#include "host-api/frontend-callbacks.h"

#include <libjournal/journal.h>
#include <obs-host-api/obs-host-api.h>

#include <QMap>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

std::mutex g_mutex;
// Plug-in threads read it at any time; a table taken out of service stays
// alive until the engine is down, so a reader never holds a freed one.
std::atomic<vto_frontend_callbacks *> g_callbacks = nullptr;

struct Page {
	int id;
	VTOPageSink sink;
};
std::vector<Page> g_pages;
// Ids start at 1 and are not handed out again after a page is removed, so a late removal cannot
// hit a newer page.
int g_next_page = 1;

QMap<QByteArray, QByteArray> g_cookies;
vto_frontend_web_invoked_cb g_web_invoked;

// Delivered outside the lock: a page may add or remove pages.
void deliver(const QString &event, const QString &message, bool ownOnly)
{
	// The copy fixes who gets this event: a page added by a sink during the loop waits for the
	// next one, and a page removed meanwhile may still be called.
	std::vector<Page> pages;
	{
		std::lock_guard lock(g_mutex);
		pages = g_pages;
	}
	for (const Page &page : pages)
		if ((page.sink.own || !ownOnly) && page.sink.deliver)
			page.sink.deliver(event, message);
}

} // namespace

void vto_frontend_set_callbacks_internal(vto_frontend_callbacks *callbacks)
{
	g_callbacks.store(callbacks, std::memory_order_release);
	// One table: the C front-end API forwards to the same object.
	obs_host_set_callbacks(callbacks);
}

vto_frontend_callbacks *vto_frontend_get_callbacks()
{
	return g_callbacks.load(std::memory_order_acquire);
}

bool vto_frontend_add_event_callback(vto_frontend_event_cb callback, void *data)
{
	vto_frontend_callbacks *table = vto_frontend_get_callbacks();
	if (!table)
		return false;
	table->vto_frontend_add_event_callback(callback, data);
	return true;
}

void vto_frontend_remove_event_callback(vto_frontend_event_cb callback, void *data)
{
	if (vto_frontend_callbacks *table = vto_frontend_get_callbacks())
		table->vto_frontend_remove_event_callback(callback, data);
}

void vto_on_frontend_event(vto_frontend_event event, const QList<QVariant> &parameters)
{
	if (vto_frontend_callbacks *table = vto_frontend_get_callbacks())
		table->vto_on_frontend_event(event, parameters);
}

int vto_frontend_add_page_sink(VTOPageSink sink)
{
	std::lock_guard lock(g_mutex);
	const int id = g_next_page++;
	g_pages.push_back({id, std::move(sink)});
	return id;
}

void vto_frontend_remove_page_sink(int id)
{
	std::lock_guard lock(g_mutex);
	std::erase_if(g_pages, [id](const Page &page) { return page.id == id; });
}

// Null tells the caller that no page listens, so it can skip building a message.
vto_frontend_dispatch_js_event_cb vto_frontend_get_dispatch_js_event_cb()
{
	std::lock_guard lock(g_mutex);
	return g_pages.empty() ? nullptr : &vto_frontend_call_dispatch_js_event_cb;
}

void vto_frontend_call_dispatch_js_event_cb(const QString &event, const QString &message)
{
	deliver(event, message, false);
}

void vto_frontend_dispatch_own_pages(const QString &event, const QString &message)
{
	deliver(event, message, true);
}

void vto_frontend_set_web_invoked_cb(vto_frontend_web_invoked_cb callback)
{
	std::lock_guard lock(g_mutex);
	g_web_invoked = std::move(callback);
}

QString vto_frontend_web_invoke(int pageId, const QString &text)
{
	// For an id that is not in the list the callback still runs, with an empty name and own as
	// false.
	VTOWebPage page{pageId, {}, false};
	vto_frontend_web_invoked_cb callback;
	{
		std::lock_guard lock(g_mutex);
		callback = g_web_invoked;
		for (const Page &each : g_pages)
			if (each.id == pageId) {
				page.name = each.sink.name;
				page.own = each.sink.own;
			}
	}
	return callback ? callback(text, page) : QString();
}

void vto_set_velto_cookie_value(const char *name, const QByteArray &value)
{
	if (!name)
		return;
	// The log learns the value as a secret before it is stored, so no reader can get it and log it
	// earlier.
	vto_log_add_secret(std::string_view(value.constData(), size_t(value.size())));
	std::lock_guard lock(g_mutex);
	// An empty value deletes the cookie; reading it afterwards gives the same empty array as a
	// cookie never set.
	if (value.isEmpty())
		g_cookies.remove(name);
	else
		g_cookies.insert(name, value);
}

QByteArray vto_get_velto_cookie_value(const char *name)
{
	std::lock_guard lock(g_mutex);
	return name ? g_cookies.value(name) : QByteArray();
}

vto_frontend_callbacks::~vto_frontend_callbacks() = default;
