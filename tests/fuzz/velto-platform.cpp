// The back end's answer to a live start: any bytes give a session or none,
// and every destination it names is matched against a few channels as the
// platform object does.

#include "fuzz-support.h"

#include "../../velto-ui/VTOPlatformApi/velto/VTOVeltoLiveReply.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	vto::fuzz::quiet();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
	const VeltoLiveStart start = parseVeltoLiveStart(QJsonDocument::fromJson(bytes).object());
	if (start.started() && (start.errorCode != 0 || start.videoSeq == 0))
		__builtin_trap();
	const std::pair<std::string, std::string> channels[] = {
		{"rtmp://a.example/live", "key"}, {"rtmp://a.example/live?x=1", "k?y=2"}, {"", ""}, {"?", "?"}};
	for (const VeltoLiveDestination &destination : start.destinations)
		for (const auto &[server, key] : channels)
			if (veltoDestinationMatches(destination, server, key) && destination.streamUrl.empty())
				__builtin_trap();
	const auto [server, key] = veltoSplitPublishUrl(start.publishUrl);
	if (server.size() + key.size() > start.publishUrl.size())
		__builtin_trap();
	return 0;
}
