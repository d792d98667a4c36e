// The login's readers of the back end: the update answer (versions, the
// installer's name, the release notes) and the Twitch ingest list.

#include "fuzz-support.h"

#include "../../velto-ui/velto-login/VTOUpdateInfoReply.h"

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
	const QJsonObject reply = QJsonDocument::fromJson(bytes).object();
	for (const bool korean : {false, true}) {
		const VTOUpdateInfo info = parseUpdateInfoReply(reply, korean);
		if (!info.fileVersion.isEmpty() && info.fileVersion.count(QLatin1Char('.')) != 3)
			__builtin_trap();
		for (const char *running : {"0.0.1", "4.4.3.700", ""})
			if (updateVersionIsNewer(info.version, info.fileVersion, QString::fromLatin1(running)) &&
			    !updateVersionMatchesFile(info.version, info.fileVersion))
				__builtin_trap();
	}
	// The raw bytes as a file name too: the version search sees any text.
	(void)updateVersionFromFileUrl(QString::fromUtf8(bytes));
	for (const auto &[name, url] : parseTwitchIngests(reply))
		if (url.endsWith(QLatin1Char('/')) && url.count(QLatin1Char('/')) == 1)
			__builtin_trap();
	return 0;
}
