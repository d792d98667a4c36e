#include "ChannelFoldCapsule.h"

// TODO(ChannelFoldCapsule): the form, the views by status, the name, the icon and the counters.
ChannelFoldCapsule::ChannelFoldCapsule(QWidget *parent) : QFrame(parent) {}

ChannelFoldCapsule::~ChannelFoldCapsule() = default;

void ChannelFoldCapsule::setChannelUUID(const QString &uuid)
{
	m_channelUUID = uuid;
}

void ChannelFoldCapsule::updateUi() {}

void ChannelFoldCapsule::changeEvent(QEvent *event)
{
	QFrame::changeEvent(event);
}

bool ChannelFoldCapsule::eventFilter(QObject *watched, QEvent *event)
{
	return QFrame::eventFilter(watched, event);
}
