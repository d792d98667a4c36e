#include "host-api/frontend-events.h"
#include "host-api/frontend-callbacks.h"

#include <libjournal/journal.h>

#include <QMap>

#include <mutex>
#include <vector>

namespace {

std::mutex g_mutex;
VTOFrontendEventTable *g_table = nullptr;

struct Page {
	int id;
	VTOPageSink sink;
};
std::vector<Page> g_pages;
int g_next_page = 1;

QMap<QByteArray, QByteArray> g_cookies;

// Delivered outside the lock: a page may add or remove pages.
void deliver(const QString &event, const QString &message, bool ownOnly)
{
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

void vto_frontend_set_event_table(VTOFrontendEventTable *table)
{
	std::lock_guard lock(g_mutex);
	g_table = table;
}

void vto_frontend_clear_event_table(VTOFrontendEventTable *table)
{
	std::lock_guard lock(g_mutex);
	if (g_table == table)
		g_table = nullptr;
}

bool vto_frontend_add_event_callback(vto_frontend_event_cb callback, void *data)
{
	std::lock_guard lock(g_mutex);
	if (!g_table)
		return false;
	g_table->addHostEventCallback(callback, data);
	return true;
}

void vto_frontend_remove_event_callback(vto_frontend_event_cb callback, void *data)
{
	std::lock_guard lock(g_mutex);
	if (g_table)
		g_table->removeHostEventCallback(callback, data);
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

void vto_set_velto_cookie_value(const char *name, const QByteArray &value)
{
	if (!name)
		return;
	vto_log_add_secret(std::string_view(value.constData(), size_t(value.size())));
	std::lock_guard lock(g_mutex);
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
