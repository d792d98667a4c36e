#include "outside-node.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "obs-app.hpp"

namespace {

OutsideNode *g_node = nullptr;

} // namespace

OutsideNode::OutsideNode()
{
	if (auto *app = App())
		app->GetMainWindow();
	VTOPlatformApi::instance();
}

void OutsideNode::createOnce()
{
	// Without a parent it lives as long as the process.
	if (!g_node)
		g_node = new OutsideNode;
}

const OutsideNode *OutsideNode::instance()
{
	return g_node;
}
