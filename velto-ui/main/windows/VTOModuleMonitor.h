#pragma once
// The loaded-module monitor: a timer that looks at the modules the process
// has loaded. What it checks comes with the diagnostics tools.

#include <QObject>
#include <QPointer>

class QTimer;

class VTOModuleMonitor : public QObject {
	Q_OBJECT
public:
	static VTOModuleMonitor *instance();

	void start();
	// Stops and deletes the timer.
	void stop();
	bool running() const;

private:
	VTOModuleMonitor() = default;

	QPointer<QTimer> timer;
};
