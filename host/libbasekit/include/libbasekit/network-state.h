#pragma once
// Whether the network is reachable, as the system's network service reports
// it. Without such a service the network counts as available: a false
// "offline" would block every request for nothing.

#include <QObject>
#include <QUrl>

#include <atomic>

namespace vto {

class NetworkState : public QObject {
	Q_OBJECT

public:
	// Made on first use, in the thread of that use; lives until the process ends.
	static NetworkState *instance();

	bool isAvailable() const { return available.load(); }

	// Whether url names this machine (localhost, 127.0.0.0/8, ::1): what
	// answers there answers whatever the system says of the network.
	static bool isThisMachine(const QUrl &url);

	// Takes a new availability as the system service would report it; emits
	// stateChanged, in the calling thread, only when it changes. Tests report
	// their own states through it.
	void reportAvailability(bool available);

signals:
	void stateChanged(bool available);

private:
	NetworkState();

	std::atomic<bool> available{true};
};

} // namespace vto
