#include "frontend-resources.hpp"

#include <QtGlobal>

#include <mutex>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void init_frontend_resources_once()
{
	Q_INIT_RESOURCE(veltocast_base);
}

void vto_init_frontend_resources()
{
	static std::once_flag once;
	std::call_once(once, init_frontend_resources_once);
}
