#pragma once
// One streaming platform the user goes live on: its channel record and the
// names it is shown by.

#include <QString>
#include <QVariantMap>

#include <list>

class VTOPlatformBase {
public:
	explicit VTOPlatformBase(QVariantMap channel) : channel(std::move(channel)) {}
	virtual ~VTOPlatformBase() = default;

	// The channel record of the channel store.
	QVariantMap syncChannelInfo() const { return channel; }
	// "fix_platform_name" of the record.
	QString getFixPlatformName() const;
	// "channel_name" of the record.
	QString getChannelName() const;
	// The channel's place in the channel list.
	int displayOrder() const;

private:
	QVariantMap channel;
};

using VTOPlatformList = std::list<VTOPlatformBase *>;

// The platforms' channel names, joined with ", ".
QString platform_channel_names_text(const VTOPlatformList &platforms);
