#include "window-projector.hpp"

#include "log/log-wrappers.hpp"

void OBSProjector::RefreshMultiviews()
{
	UpdateMultiviewProjectors();
}

void OBSProjector::UpdateMultiviewProjectors()
{
	// TODO(OBSProjector): update every open multiview under the graphics lock
	log_info(false, "main/preview", __FILE__, __LINE__, "%s requested; not available yet",
		 "OBSProjector::UpdateMultiviewProjectors");
}
