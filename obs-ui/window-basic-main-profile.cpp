#include "window-basic-main.hpp"

int OBSBasic::ProfileFilePath(char *, size_t, const char *) const
{
	return -1;
}
