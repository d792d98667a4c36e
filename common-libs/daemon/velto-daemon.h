#pragma once
// Watches the studio and starts it again after an unexpected end, at most
// twice, unless it had begun its orderly exit.

#include <QString>
#include <QStringList>

#include <libbasekit/basekit.h>

#include <atomic>
#include <chrono>
#include <cstdint>

class VeltoDaemon {
public:
	explicit VeltoDaemon(const QStringList &args);

	// The whole life of the daemon; always 0.
	int run(std::chrono::steady_clock::time_point start);

private:
	void watch();
	// True when it started the studio again (the watched pid is then its id).
	bool relaunchAfter(unsigned code);
	bool relaunch(const QString &reason);

	int argumentCount = 0;
	uint32_t watchedPid = 0xFFFFFFFFu;
	std::atomic<int> budget{2};
	bool debugger = false;
	bool attached = true;
	QString session;
	QString subSession;
	QString relaunchSubSession;
	QString version;
	QString gcc;
	vto_process_t *relaunched = nullptr;
};
