// The live-information dialogs' own reads: the messages Twitch's page posts
// to its dialog. The bytes as the page's message, and as its object.

#include "fuzz-support.h"

#include "VTOPlatformApi/twitch/VTOLiveInfoTwitchPage.h"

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
	using twitch_page::Event;
	const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
	const twitch_page::Message read = twitch_page::readMessage(body);
	// An event or a reason, never both and never neither.
	if ((read.event == Event::None) == read.reason.isEmpty())
		__builtin_trap();
	// The page's own steps are five words; nothing else starts anything.
	const QJsonObject object = QJsonDocument::fromJson(body).object();
	const QString step = object.value(QLatin1String("data")).toString();
	const bool known = step == QLatin1String("pageShow") || step == QLatin1String("clickStart") ||
			   step == QLatin1String("clickEnd") || step == QLatin1String("saveSuccess") ||
			   step == QLatin1String("isErrorInput");
	if (known != (read.event != Event::None))
		__builtin_trap();
	if (twitch_page::readMessage(object).event != read.event)
		__builtin_trap();
	return 0;
}
