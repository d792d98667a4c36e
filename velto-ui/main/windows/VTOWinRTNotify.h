#pragma once
// Tells the window and display captures of the engine's capture module that
// the displays changed or the machine woke up, on the engine's graphics
// thread. The module ("libobs-winrt") is looked up at run time; where it
// does not exist, as on Linux, the notices do nothing.

#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstdint>

class VTOWinRTNotify : public QObject {
	Q_OBJECT
public:
	explicit VTOWinRTNotify(QObject *owner);
	~VTOWinRTNotify() override;

	// Queues the module's notice on the graphics thread unless the
	// application is exiting or the engine does not run; the notifier may
	// be null.
	static void notifyDisplayChanged(VTOWinRTNotify *notifier);
	// The owner's display change or resume: makes the notifier if there is
	// none (any more), then notifies.
	static void displayChanged(QObject *owner, QPointer<VTOWinRTNotify> &notifier);

	bool moduleLoaded() const { return module != nullptr; }
	// Stands in for the module's export.
	void setDisplayChangedFunction(void (*function)()) { displayChangedFn = function; }
	// Notices queued on the graphics thread so far, by every notifier.
	static uint64_t tasksQueued();

	void callDisplayChanged() const;

private:
	void (*displayChangedFn)() = nullptr;
	void *module = nullptr;
};

// The graphics task; its data is the notifier, which may be gone by then.
void display_changed_task(void *param);
