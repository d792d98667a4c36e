#pragma once
// The front end's host events and its web pages as the host library reaches
// them. Host events reach the callback table the main window registers.

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <functional>

// The host's front-end events. The values are the host library's; those
// missing here (1, 2, 11, 21, 22) are left to the host library and modules.
enum vto_frontend_event : int {
	// [new duration in milliseconds]
	VTO_FRONTEND_EVENT_TRANSITION_DURATION_CHANGED = 0,
	// A source's monitoring type changed in the advanced audio properties.
	VTO_FRONTEND_EVENT_AUDIO_MONITORING_TYPE_CHANGED = 3,
	// Monitoring switched from a mixer strip.
	VTO_FRONTEND_EVENT_AUDIO_MONITORING_SWITCHED = 4,
	// The engine and the main window are initialised.
	VTO_FRONTEND_EVENT_APP_INITIALIZED = 5,
	// Live status 3 reached, or a recording started.
	VTO_FRONTEND_EVENT_LIVE_STATUS_LIVING = 6,
	// Neither a broadcast nor a recording runs any more.
	VTO_FRONTEND_EVENT_LIVE_ENDED = 7,
	VTO_FRONTEND_EVENT_REHEARSAL_TO_LIVE = 8,
	// [new state]
	VTO_FRONTEND_EVENT_MUTE_ALL_CHANGED = 9,
	// [button id, shown]
	VTO_FRONTEND_EVENT_SIDE_BAR_BUTTON_STATE = 10,
	// Each [VeltoStatus].
	VTO_FRONTEND_EVENT_STATUS_CPU = 12,
	VTO_FRONTEND_EVENT_STATUS_DROPPED_FRAMES = 13,
	VTO_FRONTEND_EVENT_STATUS_BITRATE = 14,
	// [number of stored toast messages]
	VTO_FRONTEND_EVENT_TOAST_COUNT = 15,
	// [state name], e.g. "broadcastGo", "streamStarted".
	VTO_FRONTEND_EVENT_STREAM_STATE = 16,
	// [state name], e.g. "recordStarting", "recordStopped".
	VTO_FRONTEND_EVENT_RECORD_STATE = 17,
	VTO_FRONTEND_EVENT_LIVE_END_MESSAGE = 18,
	// Just before OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGING.
	VTO_FRONTEND_EVENT_SCENE_COLLECTION_ABOUT_TO_SWITCH = 19,
	// A remote-control page reported a user action.
	VTO_FRONTEND_EVENT_REMOTE_CONTROL_ACTION = 20,
	// The preview title's live or rehearsal timer started.
	VTO_FRONTEND_EVENT_LIVE_TIMER_STARTED = 23,
	VTO_FRONTEND_EVENT_VIDEO_RESET = 24,
	VTO_FRONTEND_EVENT_MAIN_WINDOW_CLOSING = 25,
	VTO_FRONTEND_EVENT_DUAL_OUTPUT_ON = 26,
	VTO_FRONTEND_EVENT_DUAL_OUTPUT_OFF = 27,
};

// The event comes as its number: modules may raise values the enumeration
// does not name.
using vto_frontend_event_cb = void (*)(int event, const QVariantList &parameters, void *data);

// Through the registered callback table; the pair takes effect at the table's
// next event delivery. False when no table is registered: the callback is not
// kept.
bool vto_frontend_add_event_callback(vto_frontend_event_cb callback, void *data);
// Every registration of the pair ends at the next delivery; one never made
// does nothing.
void vto_frontend_remove_event_callback(vto_frontend_event_cb callback, void *data);
// Delivers `event` to the table's host event callbacks before it returns;
// nothing without a table.
void vto_on_frontend_event(vto_frontend_event event, const QList<QVariant> &parameters);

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

// ---- Web page requests ----
// The page a request came from, as its sink was registered: a page cannot
// name itself one of the studio's own.
struct VTOWebPage {
	int id = 0;
	QString name;
	bool own = false;
};
// Gets every page's request text; its answer goes back to the page. Any thread.
using vto_frontend_web_invoked_cb = std::function<QString(const QString &text, const VTOWebPage &page)>;
void vto_frontend_set_web_invoked_cb(vto_frontend_web_invoked_cb callback);
// From a page's bridge: the request of the page whose sink has the id (an
// id of no sink is a page of no one's). Empty without a callback.
QString vto_frontend_web_invoke(int pageId, const QString &text);

// ---- Session cookies ----
// Kept by the sign-in; the value is masked in every log record from now on.
void vto_set_velto_cookie_value(const char *name, const QByteArray &value);
// Empty when there is none.
QByteArray vto_get_velto_cookie_value(const char *name);
