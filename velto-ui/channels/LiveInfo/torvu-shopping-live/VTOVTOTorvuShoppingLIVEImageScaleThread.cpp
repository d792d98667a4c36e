#include "VTOVTOTorvuShoppingLIVEImageScaleThread.h"

VTOVTOTorvuShoppingLIVEImageScaleThread::VTOVTOTorvuShoppingLIVEImageScaleThread(QObject *parent) : QThread(parent) {}

VTOVTOTorvuShoppingLIVEImageScaleThread::~VTOVTOTorvuShoppingLIVEImageScaleThread()
{
	m_stop = true;
	m_semaphore.release();
	wait();
}

void VTOVTOTorvuShoppingLIVEImageScaleThread::addTask(const QSize &size, const QString &path,
						      VTOPlatformTorvuShoppingLIVE *platform)
{
	{
		QMutexLocker locker(&m_mutex);
		m_tasks.enqueue({size, path, platform});
	}
	m_semaphore.release();
}

void VTOVTOTorvuShoppingLIVEImageScaleThread::run()
{
	while (true) {
		m_semaphore.acquire();
		if (m_stop)
			return;
		QMutexLocker locker(&m_mutex);
		if (m_tasks.isEmpty())
			continue;
		m_tasks.dequeue();
		locker.unlock();
		// TODO(VTOVTOTorvuShoppingLIVEImageScaleThread): scale the picture into the platform's table; until then the original file is shown.
		++m_taken;
	}
}
