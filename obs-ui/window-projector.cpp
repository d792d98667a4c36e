#include "window-projector.hpp"

#include "log/log-wrappers.hpp"

void OBSProjector::RefreshMultiviews()
{
	UpdateMultiviewProjectors();
}

void OBSProjector::UpdateMultiviewProjectors()
{
	// TODO(OBSProjector): refresh every open projector's Multiview (multiview/multiview.hpp) from
	// "MultiviewLayout", "MultiviewDrawNames" and "MultiviewDrawAreas" under the graphics lock
	log_info(false, "main/preview", __FILE__, __LINE__, "%s requested; not available yet",
		 "OBSProjector::UpdateMultiviewProjectors");
}
