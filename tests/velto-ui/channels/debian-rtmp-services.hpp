#pragma once
// The RTMP servers Debian's rtmp-services list gives a service, read from
// the list file itself so tests do not restate what libobs loads.

#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace channel_test {

inline constexpr const char *k_services_json = "/usr/share/obs/obs-plugins/rtmp-services/services.json";

inline RtmpServerList debianServers(const QString &service)
{
	QFile file(k_services_json);
	if (!file.open(QIODevice::ReadOnly))
		return {};
	RtmpServerList servers;
	for (const QJsonValue &entry : QJsonDocument::fromJson(file.readAll()).object().value("services").toArray()) {
		if (entry["name"].toString() != service)
			continue;
		for (const QJsonValue &server : entry["servers"].toArray())
			servers.emplace_back(server["name"].toString(), server["url"].toString());
	}
	return servers;
}

} // namespace channel_test
