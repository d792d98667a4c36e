/*
 * Lets a case wait until the Qt event queue has caught up, and opens a popup by pressing again
 * when a press was lost to a change of activation. Draining posts a marker and waits for it to
 * run; settling puts a window system sync between two drains, and each press starts from that
 * settled state.
 */
#include "harness/events.h"
#include "harness/test-env.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace vto::test {

bool drainEvents(int rounds, std::chrono::milliseconds timeout)
{
	auto *application = QCoreApplication::instance();
	if (!application)
		return true;
	using clock = std::chrono::steady_clock;
	// One deadline covers all rounds: of 100 ms, a first round that took 70 leaves 30 for the
	// second.
	const auto deadline = clock::now() + timeout;
	for (int round = 0; round < rounds; ++round) {
		// Posted events of one priority run in order, so ours runs after
		// every one posted before it.
		auto reached = std::make_shared<bool>(false);
		// The flag is shared because the marker may still run after a timeout has ended this
		// function.
		QMetaObject::invokeMethod(
			application, [reached] { *reached = true; }, Qt::QueuedConnection);
		const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
		if (!waitUntil([reached] { return *reached; }, std::max(left, std::chrono::milliseconds(0))))
			return false;
	}
	return true;
}

namespace {

// What the X server sent back for what happened so far has reached the
// application: events, a round trip, events.
void settleWindowSystem()
{
	drainEvents();
	if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
		QGuiApplication::sync();
	drainEvents();
}

} // namespace

PopupPress pressUntilShown(QWidget *window, const std::function<void()> &press, const std::function<bool()> &done,
			   const std::function<bool()> &closed, std::chrono::milliseconds timeout)
{
	PopupPress seen;
	auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
	QMetaObject::Connection watch;
	if (application)
		watch = QObject::connect(application, &QGuiApplication::applicationStateChanged, application,
					 [&seen](Qt::ApplicationState state) {
						 if (state != Qt::ApplicationActive)
							 seen.leftActive = true;
					 });
	while (seen.presses < 3) {
		settleWindowSystem();
		if (window && !window->window()->isActiveWindow()) {
			window->window()->activateWindow();
			waitUntil([window] { return window->window()->isActiveWindow(); }, std::chrono::seconds(2));
		}
		// Activating the window can itself change the application's state; only changes from this
		// press on count.
		seen.leftActive = false;
		press();
		++seen.presses;
		waitUntil([&] { return done() || (seen.leftActive && closed()); }, timeout);
		seen.shown = done();
		seen.closed = closed();
		// Another press needs both signs, a popup closed and the application inactive meanwhile.
		// Lost once and then shown ends with presses at 2.
		if (seen.shown || !(seen.leftActive && seen.closed))
			break;
	}
	// The watch writes into the local seen, and the application it is tied to outlives this call.
	QObject::disconnect(watch);
	return seen;
}

std::ostream &operator<<(std::ostream &out, const PopupPress &seen)
{
	return out << std::boolalpha << "presses " << seen.presses << ", menu closed " << seen.closed
		   << ", application inactive meanwhile " << seen.leftActive;
}

} // namespace vto::test
