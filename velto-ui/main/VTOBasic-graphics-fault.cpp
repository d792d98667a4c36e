/*
 * Turns a graphics fault reported by the engine into at most one warning while outputs stay on.
 * The listener only queues a call on the window, and that call decides whether the user is told.
 * The mark of having told is cleared when the outputs stop, so the next run can warn again.
 */
#include "VTOBasic.h"

#include "locale.hpp"
#include "log/engine-log-handlers.hpp"
#include "log/log-wrappers.hpp"

#include <libwidgetkit/VTOAlertView.h>

#include <QMetaObject>

namespace {

constexpr const char *k_fault_module = "main/output";

} // namespace

void VTOBasic::connectGraphicsFaultNotice()
{
	set_graphics_fault_listener(&VTOBasic::reportGraphicsFault);
	connect(this, &VTOBasic::sigOutputActiveChanged, this, [this](bool active) {
		if (!active)
			graphicsFaultTold = false;
	});
}

void VTOBasic::reportGraphicsFault()
{
	withInstance([](VTOBasic &window) {
		// exchange sets the flag and reads it in one step, so a burst of reports queues a single
		// call until onGraphicsFault clears the flag.
		if (window.graphicsFaultQueued.exchange(true))
			return;
		VTOBasic *self = &window;
		QMetaObject::invokeMethod(
			self, [self] { self->onGraphicsFault(); }, Qt::QueuedConnection);
	});
}

void VTOBasic::onGraphicsFault()
{
	graphicsFaultQueued = false;
	// Without an output nothing goes out: the engine's line is all there is.
	if (!outputActive || graphicsFaultTold)
		return;
	graphicsFaultTold = true;
	log_warn(false, k_fault_module, __FILE__, __LINE__,
		 "the engine reported a graphics fault while outputs run; the user is told");
	VTOAlertView::warning(this, lookup_text("obs.graphics.error.title"), lookup_text("obs.graphics.error.content"));
}
