#pragma once
// The scenes node of a template's tree.

#include "VTOBaseNode.h"

// TODO(VTOScenesNode): converts the scene list, sources and groups; the base behaviour until then.
class VTOScenesNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;
};
