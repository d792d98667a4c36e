/*
 * Scales waits by a shared speed factor and answers the time from the system or from a function
 * put in its place.
 */
#include "VTOClock.h"

#include <QDateTime>
#include <QMutex>

#include <atomic>
#include <cmath>

namespace {

std::atomic<double> g_speed{1.0};
// Read from worker threads too (token checks).
QMutex g_now_mutex;
std::function<qint64()> g_now;

} // namespace

namespace vto::clock {

int interval(int ms)
{
	if (ms <= 0)
		return ms;
	const double speed = g_speed.load();
	if (speed <= 1.0)
		return ms;
	// At speed 4, 1000 ms become 250; at speed 10, 3 ms round to 0 and are raised to 1.
	return std::max(1, int(std::lround(ms / speed)));
}

qint64 nowSecs()
{
	{
		QMutexLocker locker(&g_now_mutex);
		// Called with the mutex held, so the function must not set the clock itself.
		if (g_now)
			return g_now();
	}
	return QDateTime::currentSecsSinceEpoch();
}

void setSpeedForTesting(double factor)
{
	g_speed.store(factor > 1.0 ? factor : 1.0);
}

double speed()
{
	return g_speed.load();
}

void setNowForTesting(std::function<qint64()> secsSinceEpoch)
{
	QMutexLocker locker(&g_now_mutex);
	g_now = std::move(secsSinceEpoch);
}

void resetForTesting()
{
	setSpeedForTesting(1.0);
	setNowForTesting({});
}

} // namespace vto::clock
