/*
 * Polls on a timer whether a named process runs and emits a signal only when the answer differs
 * from the last known one.
 */
#include "CheckCamProcessWorker.h"

#include <libbasekit/basekit-process.h>

#include <atomic>

namespace {
constexpr int k_cam_poll_default_ms = 2000;
std::atomic<int> g_cam_poll_ms{k_cam_poll_default_ms};
} // namespace

CheckCamProcessWorker::~CheckCamProcessWorker()
{
	if (checkTimer) {
		checkTimer->stop();
		delete checkTimer.data();
	}
}

void CheckCamProcessWorker::setPollIntervalMs(int ms)
{
	g_cam_poll_ms = ms > 0 ? ms : k_cam_poll_default_ms;
}

int CheckCamProcessWorker::pollIntervalMs()
{
	return g_cam_poll_ms;
}

void CheckCamProcessWorker::CheckCamProcessIsExisted(const QString &name)
{
	processName = name;
	if (checkTimer)
		return;
	// Made in the slot, not the constructor, so the timer lives on the thread that runs the slot.
	auto *timer = new QTimer(this);
	checkTimer = timer;
	connect(timer, &QTimer::timeout, this, &CheckCamProcessWorker::Check);
	timer->start(pollIntervalMs());
}

void CheckCamProcessWorker::TakeAsRunning()
{
	isExisted = true;
}

void CheckCamProcessWorker::Check()
{
	int pid = 0;
	const bool running = vto_is_process_running(processName.toStdWString(), pid);
	// isExisted starts false, so a process absent at the first poll emits nothing.
	if (running != isExisted)
		emit checkFinished(running);
	isExisted = running;
}
