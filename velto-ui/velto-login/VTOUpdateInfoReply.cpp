/*
 * Reads the update answer into a plain record and compares versions. The installer's own version
 * comes from its file name, since the answer's version may have fewer parts. An update counts as
 * newer only when both versions agree and the file's exceeds the running one. The Twitch list is
 * read separately and shares nothing with this.
 */
#include "VTOUpdateInfoReply.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>
#include <QUrl>
#include <QVersionNumber>

VTOUpdateInfo parseUpdateInfoReply(const QJsonObject &reply, bool korean)
{
	VTOUpdateInfo info;
	if (reply.isEmpty())
		return info;
	// Only the one language's entry is read; without it the address stays empty rather than taking
	// the other language's.
	info.infoUrl = reply.value(QLatin1String("updateInfoUrlList"))
			       .toObject()
			       .value(QLatin1String(korean ? "kr" : "en"))
			       .toString();
	info.version = reply.value(QLatin1String("version")).toString();
	info.fileUrl = reply.value(QLatin1String("fileUrl")).toString();
	info.fileVersion = updateVersionFromFileUrl(info.fileUrl);
	// An exact, case-sensitive match; an absent type means the update is not forced.
	info.force = reply.value(QLatin1String("updateType")).toString() == QLatin1String("FORCE");
	return info;
}

QString updateVersionFromFileUrl(const QString &url)
{
	static const QRegularExpression four_parts(QStringLiteral("\\d+\\.\\d+\\.\\d+\\.\\d+"));
	const QRegularExpressionMatch match = four_parts.match(QUrl(url).fileName(QUrl::FullyDecoded));
	return match.hasMatch() ? match.captured() : QString();
}

bool updateVersionMatchesFile(const QString &apiVersion, const QString &fileVersion)
{
	const QVersionNumber api = QVersionNumber::fromString(apiVersion);
	const QVersionNumber file = QVersionNumber::fromString(fileVersion);
	bool prefix = !api.isNull() && api.segmentCount() <= file.segmentCount();
	for (int i = 0; prefix && i < api.segmentCount(); ++i)
		prefix = api.segmentAt(i) == file.segmentAt(i);
	return prefix;
}

bool updateVersionIsNewer(const QString &apiVersion, const QString &fileVersion, const QString &running)
{
	return updateVersionMatchesFile(apiVersion, fileVersion) &&
	       QVersionNumber::fromString(running) < QVersionNumber::fromString(fileVersion);
}

QList<std::pair<QString, QString>> parseTwitchIngests(const QJsonObject &reply)
{
	QList<std::pair<QString, QString>> list;
	for (const QJsonValue &value : reply.value(QLatin1String("ingests")).toArray()) {
		const QJsonObject ingest = value.toObject();
		const QString url = ingest.value(QLatin1String("url_template")).toString();
		const qsizetype slash = url.lastIndexOf(QLatin1Char('/'));
		list.append({ingest.value(QLatin1String("name")).toString(), slash < 0 ? url : url.left(slash)});
	}
	return list;
}
