#pragma once
// The one clock of the waits that stand for a person or a device: countdowns,
// menu ticks, spinners, settle delays and frame checks. A test speeds them all
// up by one factor, and sets the wall clock the screen shows, so that their
// order stays what a user sees.

#include <QtGlobal>

#include <functional>

namespace vto::clock {

// ms at the current speed, at least 1 for any positive ms.
int interval(int ms);
// Seconds since the epoch: the wall clock, or the one a test set.
qint64 nowSecs();

// Tests: waits take 1/factor of their time; 1 (or less) is real time.
void setSpeedForTesting(double factor);
double speed();
// Tests: the clock behind nowSecs; empty restores the real one.
void setNowForTesting(std::function<qint64()> secsSinceEpoch);
// Real time and the real clock.
void resetForTesting();

} // namespace vto::clock
