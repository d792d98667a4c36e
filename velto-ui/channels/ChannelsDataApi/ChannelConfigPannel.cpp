#include "ChannelConfigPannel.h"

// TODO(ChannelConfigPannel): the form, the selection rules, the side menu and the more menu.
ChannelConfigPannel::ChannelConfigPannel(QWidget *parent) : QFrame(parent) {}

ChannelConfigPannel::~ChannelConfigPannel() = default;

void ChannelConfigPannel::setChannelID(const QString &uuid)
{
	m_channelID = uuid;
	updateUi();
}

void ChannelConfigPannel::updateUi() {}

void ChannelConfigPannel::updateDualOutputIcon(bool) {}

void ChannelConfigPannel::updateSpacing(bool) {}
