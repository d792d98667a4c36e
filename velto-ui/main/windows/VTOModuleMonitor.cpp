#include "VTOModuleMonitor.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

constexpr int k_check_interval_ms = 60000;

} // namespace

VTOModuleMonitor *VTOModuleMonitor::instance()
{
	static QPointer<VTOModuleMonitor> monitor;
	if (!monitor) {
		monitor = new VTOModuleMonitor();
		if (QCoreApplication *app = QCoreApplication::instance())
			monitor->setParent(app);
	}
	return monitor;
}

void VTOModuleMonitor::start()
{
	if (timer)
		return;
	timer = new QTimer(this);
	// TODO(VTOModuleMonitor checks): compare the loaded modules with the block list on each tick
	timer->start(k_check_interval_ms);
}

void VTOModuleMonitor::stop()
{
	delete timer.data();
}

bool VTOModuleMonitor::running() const
{
	return timer && timer->isActive();
}
