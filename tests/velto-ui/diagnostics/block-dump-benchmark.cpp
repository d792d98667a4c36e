// Run by hand (QT_QPA_PLATFORM=offscreen): 1,000,000 posted events
// dispatched through the studio's application object with the hang watchdog
// running, against the same before the watchdog was ever started (floor) and
// after it was stopped.

#include "main/VTOApp.h"
#include "main/windows/VTOBlockDump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <cstdio>

namespace {

constexpr int k_events = 1000000;

class Counter : public QObject {
public:
	int seen = 0;
	bool event(QEvent *e) override
	{
		if (e->type() == QEvent::User) {
			++seen;
			return true;
		}
		return QObject::event(e);
	}
};

// Nanoseconds to post and dispatch the events.
qint64 dispatch(Counter &receiver)
{
	receiver.seen = 0;
	QElapsedTimer clock;
	clock.start();
	for (int i = 0; i < k_events; ++i)
		QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
	QCoreApplication::sendPostedEvents(&receiver, QEvent::User);
	const qint64 ns = clock.nsecsElapsed();
	if (receiver.seen != k_events)
		std::fprintf(stderr, "only %d of %d events arrived\n", receiver.seen, k_events);
	return ns;
}

} // namespace

int main(int argc, char **argv)
{
	VTOApp app(argc, argv, nullptr);
	Counter receiver;
	dispatch(receiver); // warm-up

	const qint64 floorNs = dispatch(receiver);
	VTOBlockDump *dump = VTOBlockDump::instance();
	dump->start();
	const qint64 runningNs = dispatch(receiver);
	dump->stop();
	const qint64 stoppedNs = dispatch(receiver);

	std::printf("%d posted events\nwatchdog never started (floor): %.1f ms\nwatchdog running: %.1f ms\n"
		    "watchdog stopped: %.1f ms\nratio running/floor: %.3f\n",
		    k_events, floorNs / 1e6, runningNs / 1e6, stoppedNs / 1e6, double(runningNs) / double(floorNs));
	return 0;
}
