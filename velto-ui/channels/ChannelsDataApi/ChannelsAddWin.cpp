#include "ChannelsAddWin.h"

ChannelsAddWin::ChannelsAddWin(QWidget *parent) : VTODialogView(parent)
{
	setObjectName(QStringLiteral("ChannelsAddWin"));
}

ChannelsAddWin::~ChannelsAddWin() = default;
