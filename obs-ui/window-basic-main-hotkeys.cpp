#include "window-basic-main.hpp"

void OBSBasic::InitHotkeys() {}

void OBSBasic::CreateHotkeys() {}
