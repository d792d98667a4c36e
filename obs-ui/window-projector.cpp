#include "window-projector.hpp"

void OBSProjector::RefreshMultiviews()
{
	// TODO(OBSProjector): update every open multiview under the graphics lock
}
