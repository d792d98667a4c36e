#pragma once
// The root node of a template's tree.

#include "VTOBaseNode.h"

// TODO(VTORootNode): converts the whole config.json and its scene collection; the base behaviour until then.
class VTORootNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;
};
