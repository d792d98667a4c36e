#include "VTOIPCHandler.h"

#include <algorithm>

VTOIPCHandler *VTOIPCHandler::instance()
{
	// Never deleted: handlers may be added until the process ends.
	static VTOIPCHandler *const handler = new VTOIPCHandler();
	return handler;
}

void VTOIPCHandler::addHandler(int event, const Handler &handler)
{
	if (!handler)
		return;
	QMutexLocker locker(&mutex);
	registry.insert(event, handler);
}

QList<VTOIPCHandler::Handler> VTOIPCHandler::handlers(int event) const
{
	QMutexLocker locker(&mutex);
	// QMultiMap hands out the latest insertion first.
	QList<Handler> found = registry.values(event);
	std::reverse(found.begin(), found.end());
	return found;
}
