// The login's readers of the back end: the update answer (versions, the
// installer's name, the release notes), the Twitch ingest list and the
// global configuration document of the app-init answer. One input feeds all.

#include "fuzz-support.h"

#include "../../velto-ui/frontend-api/VTOGpopDocument.h"
#include "../../velto-ui/velto-login/VTOUpdateInfoReply.h"

#include <QJsonDocument>
#include <QUrl>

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
		(void)QUrl(url).host();
	const VTOGpopDocument gpop = parseGpopDocument(bytes);
	for (auto it = gpop.snsCallbackUrls.cbegin(); it != gpop.snsCallbackUrls.cend(); ++it)
		if (it.value().name != it.key())
			__builtin_trap();
	return 0;
}
