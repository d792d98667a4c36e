#include "scene-subprocess-events.h"

#include "log/log-wrappers.hpp"

void onSceneListSubprocessEvent(int subprocess, int event, const QVariantHash &)
{
	log_info(false, "main/scene", __FILE__, __LINE__,
		 "scene list sub-process event %d of %d requested; not available yet", event, subprocess);
}
