#include "VTOGetPropertiesThread.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

QPointer<VTOGetPropertiesThread> g_thread;

} // namespace

VTOGetPropertiesThread *VTOGetPropertiesThread::instance()
{
	QPointer<VTOGetPropertiesThread> &thread = g_thread;
	if (!thread) {
		thread = new VTOGetPropertiesThread();
		thread->setObjectName(QStringLiteral("VTOGetPropertiesThread"));
		if (QCoreApplication *app = QCoreApplication::instance())
			thread->setParent(app);
		thread->start();
	}
	return thread;
}

void VTOGetPropertiesThread::stop()
{
	quit();
	wait();
}

void VTOGetPropertiesThread::shutdown()
{
	if (g_thread)
		g_thread->stop();
}
