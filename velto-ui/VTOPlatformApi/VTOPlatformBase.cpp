#include "VTOPlatformBase.h"

#include <QStringList>

QString VTOPlatformBase::getFixPlatformName() const
{
	return channel.value(QStringLiteral("fix_platform_name")).toString();
}

QString VTOPlatformBase::getChannelName() const
{
	return channel.value(QStringLiteral("channel_name")).toString();
}

int VTOPlatformBase::displayOrder() const
{
	return channel.value(QStringLiteral("display_order")).toInt();
}

QString platform_channel_names_text(const VTOPlatformList &platforms)
{
	QStringList names;
	for (const VTOPlatformBase *platform : platforms)
		if (platform)
			names << platform->getChannelName();
	return names.join(QStringLiteral(", "));
}
