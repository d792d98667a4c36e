#include "VTOChannelsArea.h"

VTOChannelsArea::VTOChannelsArea(QWidget *parent) : QFrame(parent)
{
	setObjectName(QStringLiteral("ChannelsArea"));
}

VTOChannelsArea::~VTOChannelsArea() = default;
