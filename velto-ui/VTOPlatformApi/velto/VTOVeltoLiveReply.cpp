#include "VTOVeltoLiveReply.h"

#include <QJsonArray>
#include <QString>

int veltoReplyInt(const QJsonValue &value)
{
	if (value.isDouble())
		return value.toInt();
	if (value.isString()) {
		bool ok = false;
		const int number = value.toString().trimmed().toInt(&ok);
		return ok ? number : 0;
	}
	return 0;
}

VeltoLiveStart parseVeltoLiveStart(const QJsonObject &object)
{
	VeltoLiveStart start;
	start.errorCode = veltoReplyInt(object.value(QLatin1String("error_code")));
	start.videoSeq = veltoReplyInt(object.value(QLatin1String("videoSeq")));
	start.simulcastSeq = veltoReplyInt(object.value(QLatin1String("simulcastSeq")));
	start.publishUrl = object.value(QLatin1String("publishUrl")).toString().toStdString();
	const QJsonArray list = object.value(QLatin1String("livePlatformList")).toArray();
	start.destinations.reserve(size_t(list.size()));
	for (const QJsonValue &value : list) {
		const QJsonObject element = value.toObject();
		start.destinations.push_back({element.value(QLatin1String("streamUrl")).toString().toStdString(),
					      element.value(QLatin1String("streamKey")).toString().toStdString(),
					      veltoReplyInt(element.value(QLatin1String("simulcastSeq")))});
	}
	return start;
}

void veltoMoveQuery(std::string &server, std::string &key)
{
	const size_t at = server.rfind('?');
	if (at == std::string::npos)
		return;
	const std::string query = server.substr(at + 1);
	key += (key.find('?') != std::string::npos ? "&" : "?") + query;
	server.erase(at);
}

bool veltoDestinationMatches(const VeltoLiveDestination &destination, std::string server, std::string key)
{
	// An answer without an address names no destination: every server
	// would start with it.
	if (destination.streamUrl.empty())
		return false;
	veltoMoveQuery(server, key);
	return server.rfind(destination.streamUrl, 0) == 0 && key == destination.streamKey;
}

std::pair<std::string, std::string> veltoSplitPublishUrl(const std::string &publish)
{
	const size_t slash = publish.rfind('/');
	if (slash == std::string::npos)
		return {};
	return {publish.substr(0, slash), publish.substr(slash + 1)};
}
