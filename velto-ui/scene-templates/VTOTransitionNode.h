#pragma once
// The transition node of a template's tree.

#include "VTOBaseNode.h"

// TODO(VTOTransitionNode): converts the current transition; the base behaviour until then.
class VTOTransitionNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;
};
