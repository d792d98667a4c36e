#pragma once
// The host library's front-end callback table: the operations of the C
// front-end API (obs_host_callbacks) and the host's own after them, in a
// fixed order. The main window registers one table for the whole process;
// every host front-end function forwards to it. Each operation has a default
// that answers empty, so a test fake overrides only what it serves.

#include "host-api/frontend-events.h"

#include <obs-host-api/host-callbacks.h>

#include <QList>
#include <QVariant>

class vto_frontend_callbacks : public obs_host_callbacks {
public:
	~vto_frontend_callbacks() override = 0;

	// ---- Host operations before the event registry ----

	// ---- Host event registry ----
	// Both take effect at the next delivery, never at once. The same pair
	// added twice is called twice; a removal ends every registration of it.
	virtual void vto_frontend_add_event_callback(vto_frontend_event_cb callback, void *data) {}
	virtual void vto_frontend_remove_event_callback(vto_frontend_event_cb callback, void *data) {}
	// Calls every callback in the order of registration before it returns.
	virtual void vto_on_frontend_event(vto_frontend_event event, const QList<QVariant> &parameters) {}

	// ---- Host operations after the event registry ----
};

// Registers the table for the whole process, also as the C front-end API's
// table; both libraries forward to it from then on. Null takes it out of
// service in both; the caller keeps it alive while another thread may still
// be inside it.
void vto_frontend_set_callbacks_internal(vto_frontend_callbacks *callbacks);
// The registered table; null before the main window made it.
vto_frontend_callbacks *vto_frontend_get_callbacks();
