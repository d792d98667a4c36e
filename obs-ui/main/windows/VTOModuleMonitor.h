#pragma once
// Keeps "crashDump/modules.json" under the product's data folder up to date
// with the modules loaded into the process, so that a later crash dump can be
// matched with the address ranges of the run's modules and its log session.

#include <QByteArray>
#include <QJsonArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <string>

class QTimer;

class VTOModuleMonitor : public QObject {
	Q_OBJECT
public:
	static VTOModuleMonitor *instance();
	~VTOModuleMonitor() override;

	// The first list is written one interval after the start.
	void StartMonitor();
	// A write already running finishes on its own.
	void StopMonitor();
	bool running() const { return timer != nullptr; }

	void setIntervalMs(int ms) { intervalMs = ms; }
	// Writes that ran to their end (written or found unchanged).
	static uint64_t writesFinished();

private:
	VTOModuleMonitor() = default;

	QTimer *timer = nullptr;
	int intervalMs = 5000;
};

// One object per module mapped into the process, in load order.
QJsonArray loaded_module_objects();
// Where the list lives.
QString module_list_path();
// Takes the list and writes the file unless it holds the same bytes. One
// write at a time: a tick that finds one running leaves the file to it.
void write_module_list();
// Replaces the file as a whole; false when it could not.
bool write_bytes_to_file(const QByteArray &bytes, const QString &path);
