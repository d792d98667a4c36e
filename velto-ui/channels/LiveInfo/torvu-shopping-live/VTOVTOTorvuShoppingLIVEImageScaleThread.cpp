/*
 * Turns queued picture paths into rounded copies on a worker thread. addTask queues, processLoop
 * takes one task at a time, and the processor records a copy with the platform once it is saved.
 */
#include "VTOVTOTorvuShoppingLIVEImageScaleThread.h"

#include "VTOPlatformApi/torvu-shopping-live/VTOPlatformTorvuShoppingLIVE.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

void VTOTorvuShoppingImageScaleProcessor::process(VTOPlatformTorvuShoppingLIVE *platform, const QString &path,
						  const QSize &size)
{
	if (!platform || size.isEmpty())
		return;
	QString known;
	// A picture that already has a copy is not scaled again, so queuing it twice costs little.
	if (platform->getScheduleImagePath(known, path))
		return;
	const QImage source(path);
	if (source.isNull())
		return;
	const QImage scaled = source.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
	QImage rounded(scaled.size(), QImage::Format_ARGB32_Premultiplied);
	rounded.fill(Qt::transparent);
	{
		// The scope ends the painter before the image is saved, so that all drawing is finished by
		// then.
		QPainter painter(&rounded);
		painter.setRenderHint(QPainter::Antialiasing);
		painter.setRenderHint(QPainter::SmoothPixmapTransform);
		QPainterPath clip;
		clip.addRoundedRect(QRectF(rounded.rect()), 4, 4, Qt::AbsoluteSize);
		painter.setClipPath(clip);
		painter.drawImage(rounded.rect(), scaled);
	}
	const QString target = VTOPlatformTorvuShoppingLIVE::getScaledImagePath(path);
	if (!rounded.save(target))
		return;
	// Reached only after a successful save, so a failed one leaves no record and a later task can
	// try again.
	platform->setScheduleImagePath(path, target);
}

VTOVTOTorvuShoppingLIVEImageScaleThread::~VTOVTOTorvuShoppingLIVEImageScaleThread()
{
	// The base would wait too, but only after this object's members are gone.
	requestStop();
	wait();
}

void VTOVTOTorvuShoppingLIVEImageScaleThread::addTask(const QSize &size, const QString &path,
						      VTOPlatformTorvuShoppingLIVE *platform, double scaleFactor)
{
	push({platform, path, size, scaleFactor});
}

void VTOVTOTorvuShoppingLIVEImageScaleThread::setTaskTakenForTesting(
	std::function<void(const VTOTorvuShoppingImageScaleTask &)> hook)
{
	QMutexLocker lock(&mutex);
	m_taskTaken = std::move(hook);
}

void VTOVTOTorvuShoppingLIVEImageScaleThread::processLoop()
{
	while (running.load()) {
		// Waits at most a second, so the running flag is looked at regularly even when no task
		// arrives.
		if (!semaphore.tryAcquire(1, 1000))
			continue;
		if (!running.load())
			break;
		std::optional<VTOTorvuShoppingImageScaleTask> task = takeFirst();
		if (!task)
			continue;
		if (!running.load())
			break;
		std::function<void(const VTOTorvuShoppingImageScaleTask &)> hook;
		{
			// Copied under the lock but called outside it, so a slow hook doesn't hold up threads
			// that need the mutex.
			QMutexLocker lock(&mutex);
			hook = m_taskTaken;
		}
		if (hook)
			hook(*task);
		processor->process(task->platform, task->path, task->size);
	}
}
