#pragma once
// The time the music dock counts in: its timers and the start of a loading
// song. Tests scale it so a ten-second time-out passes in a fraction of that.

#include <QtGlobal>

#include <atomic>
#include <chrono>

namespace vto::bgm {

class Clock {
public:
	// 1 is real time; 0.1 makes every interval a tenth as long.
	static void SetScale(double scale) { scaleValue().store(scale > 0 ? scale : 1.0); }
	static double Scale() { return scaleValue().load(); }
	// A timer interval of ms dock milliseconds, in real milliseconds.
	static int Interval(int ms) { return qMax(1, static_cast<int>(ms * Scale())); }
	// Dock milliseconds since an arbitrary start.
	static qint64 NowMs()
	{
		const auto real = std::chrono::steady_clock::now().time_since_epoch();
		return static_cast<qint64>(std::chrono::duration<double, std::milli>(real).count() / Scale());
	}

private:
	static std::atomic<double> &scaleValue()
	{
		static std::atomic<double> value{1.0};
		return value;
	}
};

} // namespace vto::bgm
