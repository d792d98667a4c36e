#pragma once
// A dbus-daemon of the test's own standing in for the system bus, and a fake
// logind on it that sends PrepareForShutdown when told.

#include <QString>

class QProcess;

namespace vto::test {

class PrivateSystemBus {
public:
	// Starts the bus and points this process's DBUS_SYSTEM_BUS_ADDRESS
	// (so also its children's) at it; put back at the end.
	PrivateSystemBus();
	~PrivateSystemBus();
	PrivateSystemBus(const PrivateSystemBus &) = delete;
	PrivateSystemBus &operator=(const PrivateSystemBus &) = delete;

	bool started() const { return !address_.isEmpty(); }
	QString address() const { return address_; }

private:
	QProcess *daemon_ = nullptr;
	QString address_;
	QByteArray previous_;
	bool hadPrevious_ = false;
};

class FakeLogin1 {
public:
	// Owns org.freedesktop.login1 on the bus at address.
	explicit FakeLogin1(const QString &address);
	~FakeLogin1();
	FakeLogin1(const FakeLogin1 &) = delete;
	FakeLogin1 &operator=(const FakeLogin1 &) = delete;

	bool registered() const { return registered_; }
	void prepareForShutdown(bool starting);
	// Whether the process pid listens for PrepareForShutdown by now.
	bool listenedToBy(qint64 pid);

private:
	QString name_;
	bool registered_ = false;
};

} // namespace vto::test
