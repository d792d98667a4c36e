#pragma once
// One attempt of the auto-configuration's bandwidth test: stream noise to a
// server for a bounded time and measure what got through. Runs on a worker
// thread; every wait is bounded and a cancel ends it at once.

#include "window-basic-auto-config-test-wait.hpp"

#include <QString>

#include <obs.h>

#include <string>

#include <functional>

namespace auto_config {

struct BandwidthSetup {
	QString server;
	QString key;
	int serviceKbps = 2500;
	// "rtmp_custom", or "rtmp_common" with the service's display name.
	QString serviceType = QStringLiteral("rtmp_custom");
	QString serviceName;
	// A go-live configuration chose the rate: the service does not change it.
	bool keepServiceKbps = false;
	// The profile's network choices for the output.
	QString bindIp;
	QString ipFamily;
	// Called on the worker once the server answered.
	std::function<void()> onConnected;
};

struct BandwidthAttempt {
	// No output type serves the service's protocol.
	bool noOutput = false;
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

// The output type the bandwidth test streams the service with: the type it
// asks for, else one for its protocol; empty when there is none.
std::string BandwidthOutputType(obs_service_t *service);

// Streams to setup.server with the setup's service; libobs video and audio
// must run. The six output channels and the video settings are put back before
// it returns.
BandwidthAttempt RunBandwidthAttempt(const BandwidthSetup &setup, TestWaiter &waiter);

} // namespace auto_config
