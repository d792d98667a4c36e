/*
 * Maps a selected channel to the codecs its service takes, using plain string tests and one
 * constant table. A caller gets the data type from the channel record, builds a table key from it
 * with the platform and saved service, then asks whether that key lists a codec. The audio
 * functions do not use the table; they work from a single Opus-or-AAC flag.
 */
#include "VTOEncoderChecks.h"

#include <libwidgetkit/ChannelDefines.h>

#include <QMap>

namespace {

const QMap<QString, QStringList> &codec_table()
{
	static const QMap<QString, QStringList> table = {
		{QStringLiteral("YouTube - RTMPS"), {"h264", "hevc", "av1"}},
		{QStringLiteral("YouTube - HLS"), {"h264", "hevc"}},
		{QStringLiteral("Twitch"), {"h264"}},
		{QStringLiteral("WHIP"), {"h264"}},
		{QStringLiteral("AfreecaTV"), {"h264"}},
		{QStringLiteral("Facebook Live"), {"h264"}},
		{QStringLiteral("Torvu Shopping LIVE"), {"h264", "hevc"}},
		{QStringLiteral("GAVO"), {"h264"}},
		{QStringLiteral("TORVU TV"), {"h264"}},
		{QStringLiteral("ZIBBO"), {"h264"}},
		{QStringLiteral("Custom RTMP"), {"h264", "hevc"}},
		// Spelled as the peers spell it.
		{QStringLiteral("DEFALUT"), {"h264"}},
	};
	return table;
}

} // namespace

QString codec_service_key(const QString &platform, int dataType, const QString &service)
{
	// The platform decides here and the saved service only picks a variant: YouTube with anything
	// but "YouTube - HLS" becomes "YouTube - RTMPS".
	if (dataType == 1) {
		if (platform == QLatin1String("YouTube"))
			return service == QLatin1String("YouTube - HLS") ? service : QStringLiteral("YouTube - RTMPS");
		if (platform == QLatin1String("Twitch"))
			return service.contains(QLatin1String("Twitch")) ? QStringLiteral("Twitch")
									 : QStringLiteral("WHIP");
		if (platform == QLatin1String("Torvu Shopping LIVE") || platform == QLatin1String("GAVO") ||
		    platform == QLatin1String("TORVU TV") || platform == QLatin1String("ZIBBO"))
			return platform;
		if (platform == QLatin1String("Facebook"))
			return QStringLiteral("Facebook Live");
		if (platform == QLatin1String("afreecaTV"))
			return QStringLiteral("AfreecaTV");
		// This key is in the table, so an unlisted platform still gets h264.
		return QStringLiteral("DEFALUT");
	}
	if (dataType > 2)
		return QStringLiteral("Custom RTMP");
	// Types 2 and below, other than 1, use the saved service as the key, so it must match a table
	// entry exactly or no codec is accepted.
	return service;
}

int codec_record_data_type(const QVariantMap &record)
{
	return record.value(channel_data::g_data_type, 3).toInt();
}

bool service_accepts_codec(const QString &key, const QString &codec)
{
	auto it = codec_table().constFind(key);
	return it != codec_table().constEnd() && it->contains(codec);
}

bool audio_encoder_suits(const QString &encoder, bool twitchWhip)
{
	return encoder.contains(twitchWhip ? QLatin1String("opus") : QLatin1String("aac"));
}

QString audio_codec_question(const QString &templateText, bool needOpus)
{
	const QString opus = QStringLiteral("Opus");
	const QString aac = QStringLiteral("AAC");
	// The empty first argument leaves a pair of quotes for remove() to take out: '"%1" needs %2,
	// not %3' with needOpus set becomes '"" needs AAC, not Opus', then 'needs AAC, not Opus'.
	QString text = templateText.arg(QString(), needOpus ? aac : opus, needOpus ? opus : aac);
	return text.remove(QStringLiteral("\"\" "));
}
