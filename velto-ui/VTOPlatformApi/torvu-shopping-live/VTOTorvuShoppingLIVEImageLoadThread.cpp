#include "VTOTorvuShoppingLIVEImageLoadThread.h"

#include "VTOTorvuShoppingLIVEDataManager.h"

void VTOVTOTorvuShoppingLIVEImageLoadProcessor::process(VTOTorvuShoppingLIVEDataManager *manager,
							const VTOTorvuShoppingLIVEImageRequest &request)
{
	VTOTorvuShoppingLIVEImages images;
	const bool ok = manager->processImage(request, images);
	// The receiver may be gone by the time this runs: the manager checks on its own thread.
	QMetaObject::invokeMethod(
		manager, [manager, request, ok, images] { manager->deliverProcessedImages(request, ok, images); },
		Qt::QueuedConnection);
}

VTOVTOTorvuShoppingLIVEImageLoadThread::VTOVTOTorvuShoppingLIVEImageLoadThread(VTOTorvuShoppingLIVEDataManager *manager)
	: manager(manager)
{
}

VTOVTOTorvuShoppingLIVEImageLoadThread::~VTOVTOTorvuShoppingLIVEImageLoadThread()
{
	// The loop reads this class's members: it must end before they go.
	requestStop();
	wait();
}

void VTOVTOTorvuShoppingLIVEImageLoadThread::setItemTakenForTesting(
	std::function<void(const VTOTorvuShoppingLIVEImageRequest &)> hook)
{
	QMutexLocker lock(&mutex);
	itemTaken = std::move(hook);
}

void VTOVTOTorvuShoppingLIVEImageLoadThread::processLoop()
{
	while (running.load()) {
		if (!semaphore.tryAcquire(1, 1000))
			continue;
		if (!running.load())
			break;
		std::optional<VTOTorvuShoppingLIVEImageRequest> item = takeFirst();
		if (!item)
			continue;
		std::function<void(const VTOTorvuShoppingLIVEImageRequest &)> hook;
		{
			QMutexLocker lock(&mutex);
			hook = itemTaken;
		}
		if (hook)
			hook(*item);
		if (running.load())
			processor->process(manager, *item);
	}
}
