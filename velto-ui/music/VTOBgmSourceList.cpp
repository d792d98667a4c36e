/*
 * Registers the element pair as well as the list itself.
 */
#include "VTOBgmSourceList.h"

void RegisterBgmSourceListType()
{
	qRegisterMetaType<std::pair<QString, qulonglong>>("std::pair<QString,qulonglong>");
	qRegisterMetaType<BgmSourceVecType>("BgmSourceVecType");
}
