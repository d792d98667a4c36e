#include "window-basic-main.hpp"

void OBSBasic::ResetOutputs() {}

bool OBSBasic::OutputsActive() const
{
	return false;
}
