#include "DefaultPlatformsAddList.h"

DefaultPlatformsAddList::DefaultPlatformsAddList(QWidget *parent) : QFrame(parent)
{
	setObjectName(QStringLiteral("DefaultPlatformsAddList"));
}

DefaultPlatformsAddList::~DefaultPlatformsAddList() = default;

void DefaultPlatformsAddList::runBtnCMD() {}
