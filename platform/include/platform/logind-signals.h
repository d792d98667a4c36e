#pragma once
// logind's word that the machine is about to shut down or sleep, and that it
// woke up again: the Linux counterpart of the session-end and power messages
// a Windows window receives.

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>

namespace vto::platform {

class LogindSignals : public QObject {
	Q_OBJECT
public:
	// On the system bus.
	explicit LogindSignals(QObject *parent = nullptr);
	// On any bus that carries a login manager (tests run their own).
	explicit LogindSignals(const QDBusConnection &bus, QObject *parent = nullptr);
	~LogindSignals() override;

	// False when there is no bus to listen on: nothing will arrive.
	bool isListening() const { return listening; }

	// Asks the login manager to hold shutdown and sleep back until the
	// announcement was handled ("delay" inhibitor); false when it refuses
	// or is not there. The hold ends by itself after each announcement and
	// is taken again once the machine is back.
	bool holdBack(const QString &who, const QString &why);
	bool isHoldingBack() const;

signals:
	// starting: true before the shutdown (or sleep), false when it was
	// called off (or the machine woke up).
	void prepareForShutdown(bool starting);
	void prepareForSleep(bool starting);

private slots:
	void onPrepareForShutdown(bool starting);
	void onPrepareForSleep(bool starting);

private:
	void connectSignals();
	void releaseHold();

	QDBusConnection bus;
	bool listening = false;
	QString holdWho;
	QString holdWhy;
	// The inhibitor's descriptor, -1 when none is held.
	int holdFd = -1;
};

} // namespace vto::platform
