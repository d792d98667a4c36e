#pragma once
// The front end's host events and its web pages as the host library reaches
// them. The main window's callback table registers here while it lives.

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <functional>

// The host's front-end events the studio raises or handles.
enum vto_frontend_event : int {
	VTO_FRONTEND_EVENT_LIVE_STATUS_LIVING = 6,
	VTO_FRONTEND_EVENT_LIVE_ENDED = 7,
	VTO_FRONTEND_EVENT_REHEARSAL_TO_LIVE = 8,
	VTO_FRONTEND_EVENT_STREAM_STATE = 16,
	VTO_FRONTEND_EVENT_RECORD_STATE = 17,
	VTO_FRONTEND_EVENT_LIVE_END_MESSAGE = 18,
	VTO_FRONTEND_EVENT_SCENE_COLLECTION_ABOUT_TO_SWITCH = 19,
	VTO_FRONTEND_EVENT_DUAL_OUTPUT_ON = 26,
	VTO_FRONTEND_EVENT_DUAL_OUTPUT_OFF = 27,
};

using vto_frontend_event_cb = void (*)(int event, const QVariantList &parameters, void *data);

// What the callback table offers the host library.
class VTOFrontendEventTable {
public:
	virtual ~VTOFrontendEventTable() = default;
	virtual void addHostEventCallback(vto_frontend_event_cb callback, void *data) = 0;
	virtual void removeHostEventCallback(vto_frontend_event_cb callback, void *data) = 0;
};

void vto_frontend_set_event_table(VTOFrontendEventTable *table);
// Clears the table only when it is still `table`.
void vto_frontend_clear_event_table(VTOFrontendEventTable *table);
// False when no table is registered: the callback is not kept.
bool vto_frontend_add_event_callback(vto_frontend_event_cb callback, void *data);
void vto_frontend_remove_event_callback(vto_frontend_event_cb callback, void *data);

// ---- Web pages ----
// A page that takes web-page events. The studio's own pages (chat, viewer
// count) are `own`; any other page was opened by a plug-in or a source and
// must not see what carries the user's session.
struct VTOPageSink {
	QString name;
	bool own = false;
	std::function<void(const QString &event, const QString &message)> deliver;
};
// Answers the id to remove it by.
int vto_frontend_add_page_sink(VTOPageSink sink);
void vto_frontend_remove_page_sink(int id);

using vto_frontend_dispatch_js_event_cb = void (*)(const QString &event, const QString &message);
// The dispatcher to every page, null while no page takes events.
vto_frontend_dispatch_js_event_cb vto_frontend_get_dispatch_js_event_cb();
// To every page.
void vto_frontend_call_dispatch_js_event_cb(const QString &event, const QString &message);
// To the studio's own pages only.
void vto_frontend_dispatch_own_pages(const QString &event, const QString &message);

// ---- Session cookies ----
// Kept by the sign-in; the value is masked in every log record from now on.
void vto_set_velto_cookie_value(const char *name, const QByteArray &value);
// Empty when there is none.
QByteArray vto_get_velto_cookie_value(const char *name);
