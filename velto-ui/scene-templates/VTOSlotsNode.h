#pragma once
// The slots node of a template's tree.

#include "VTOBaseNode.h"

// TODO(VTOSlotsNode): converts a scene's slot list both ways; the base behaviour until then.
class VTOSlotsNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;
};
