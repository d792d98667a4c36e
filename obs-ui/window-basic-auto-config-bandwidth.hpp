#pragma once
// One attempt of the auto-configuration's bandwidth test: stream noise to a
// server for a bounded time and measure what got through. Runs on a worker
// thread; every wait is bounded and a cancel ends it at once.

#include "window-basic-auto-config-test-wait.hpp"

#include <QString>

#include <functional>

namespace auto_config {

struct BandwidthSetup {
	QString server;
	QString key;
	int serviceKbps = 2500;
	// The profile's network choices for the output.
	QString bindIp;
	QString ipFamily;
	// Called on the worker once the server answered.
	std::function<void()> onConnected;
};

struct BandwidthAttempt {
	bool connected = false;
	bool measured = false;
	int kbps = 0;
	int connectMs = -1;
	int droppedFrames = 0;
};

// The waits: the connection, the settling before the measure, the measure,
// and the stop (each scaled by TestWaiter's factor).
inline constexpr std::chrono::milliseconds k_connect_bound{10000};
inline constexpr std::chrono::milliseconds k_settle_wait{2500};
inline constexpr std::chrono::milliseconds k_measure_wait{10000};
inline constexpr std::chrono::milliseconds k_stop_bound{5000};

// Streams to setup.server with a custom service; libobs video and audio must
// run. The six output channels and the video settings are put back before
// it returns.
BandwidthAttempt RunBandwidthAttempt(const BandwidthSetup &setup, TestWaiter &waiter);

} // namespace auto_config
