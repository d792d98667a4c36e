#include "ChannelCapsule.h"

#include "ChannelConfigPannel.h"

// TODO(ChannelCapsule): the form, the views by status, the texts, the counters and the hover.
ChannelCapsule::ChannelCapsule(QWidget *parent) : QFrame(parent)
{
	m_configPannel = new ChannelConfigPannel(this);
	m_configPannel->hide();
}

ChannelCapsule::~ChannelCapsule() = default;

void ChannelCapsule::setChannelID(const QString &uuid)
{
	m_channelID = uuid;
	m_configPannel->setChannelID(uuid);
}

void ChannelCapsule::updateUi(bool) {}

bool ChannelCapsule::isDisplayed() const
{
	return true;
}

bool ChannelCapsule::isSelected() const
{
	return false;
}

bool ChannelCapsule::isYoutube() const
{
	return false;
}

bool ChannelCapsule::eventFilter(QObject *watched, QEvent *event)
{
	return QFrame::eventFilter(watched, event);
}

void ChannelCapsule::changeEvent(QEvent *event)
{
	QFrame::changeEvent(event);
}

void ChannelCapsule::showConfigPannel() {}

void ChannelCapsule::hideConfigPannel() {}
