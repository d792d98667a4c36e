#include "VTOBlockDump.h"

#include "log/log-wrappers.hpp"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

namespace {

constexpr const char *k_module = "main/block-dump";
constexpr int k_beat_ms = 1000;

} // namespace

VTOBlockDump *VTOBlockDump::instance()
{
	// Lives with the application object, so no timer outlives the loop.
	static QPointer<VTOBlockDump> dump;
	if (!dump) {
		dump = new VTOBlockDump();
		if (QCoreApplication *app = QCoreApplication::instance())
			dump->setParent(app);
	}
	return dump;
}

void VTOBlockDump::start()
{
	if (heartbeat || exitEvent)
		return;
	heartbeat = new QTimer(this);
	connect(heartbeat, &QTimer::timeout, this, [this] { lastBeat = QDateTime::currentMSecsSinceEpoch(); });
	heartbeat->start(k_beat_ms);
	lastBeat = QDateTime::currentMSecsSinceEpoch();
	// TODO(VTOBlockDump watcher): the thread that dumps the UI thread when the beats stop
}

void VTOBlockDump::notifyExit()
{
	exitEvent = true;
	log_info(false, k_module, __FILE__, __LINE__, "[VTOBlockDump] Notify to exit block thread");
}

void VTOBlockDump::stop()
{
	delete heartbeat.data();
	exitEvent = true;
	// No watcher thread runs yet, so none is waited for or terminated.
}

bool VTOBlockDump::heartbeatRunning() const
{
	return heartbeat && heartbeat->isActive();
}
