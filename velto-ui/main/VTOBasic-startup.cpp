#include "VTOBasic.h"

bool VTOBasic::runStartupWork()
{
	return true;
}

void VTOBasic::loadProfile(const char *savePath, const char *, bool)
{
	Load(savePath);
}

void VTOBasic::VTOInit() {}
