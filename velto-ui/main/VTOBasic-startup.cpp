#include "VTOBasic.h"

#include "log/log-wrappers.hpp"

void VTOBasic::loadProfile(const char *savePath, const char *, bool)
{
	// A collection handed over at launch is opened by collection management.
	Load(savePath);
}
