// The usage records of lives, recordings and feature uses, as the analytics
// back end receives them.

#include "VTOPlatformApi.h"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "main/VTOOutputHandler.h"
#include "main/analytics-report.hpp"
#include "video-audio-parameters.hpp"
#include "window-basic-main-outputs.hpp"

#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/ChannelDefines.h>
#include <util/config-file.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>

#include <obs.hpp>

namespace {

constexpr const char *k_module = "PlatformService";
const QString k_live_record_path = QStringLiteral("/veltopc/liverecord");

QMutex g_reader_mutex;
VTOPlatformApi::StreamInfoReader g_stream_info_reader;

const char *colorspace_name(video_colorspace colorspace)
{
	switch (colorspace) {
	case VIDEO_CS_601:
		return "601";
	case VIDEO_CS_709:
		return "709";
	case VIDEO_CS_SRGB:
		return "sRGB";
	case VIDEO_CS_2100_PQ:
		return "2100PQ";
	case VIDEO_CS_2100_HLG:
		return "2100HLG";
	default:
		return "default";
	}
}

// rtmp_custom keeps only an address: its scheme names the protocol.
QString custom_service_protocol(const QString &server)
{
	const QString scheme = server.section(QLatin1String("://"), 0, 0).toLower();
	if (scheme == QLatin1String("rtmps"))
		return QStringLiteral("RTMPS");
	if (scheme == QLatin1String("srt"))
		return QStringLiteral("SRT");
	if (scheme == QLatin1String("rist"))
		return QStringLiteral("RIST");
	if (scheme == QLatin1String("rtmp"))
		return QStringLiteral("RTMP");
	return {};
}

// (protocol, video codec) of the main window's stream; empty when unknown.
VTOPlatformApi::StreamInfo read_stream_info()
{
	VTOPlatformApi::StreamInfo info;
	VTOBasic *main = VTOBasic::instance();
	if (!main)
		return info;
	if (obs_service_t *service = main->GetService()) {
		OBSDataAutoRelease settings = obs_service_get_settings(service);
		const char *id = obs_service_get_id(service);
		if (id && strcmp(id, "rtmp_common") == 0)
			info.protocol = common_service_protocol(obs_data_get_string(settings, "service"));
		else
			info.protocol =
				custom_service_protocol(QString::fromUtf8(obs_data_get_string(settings, "server")));
	}
	OBSOutputHandlers *handlers = main->OutputHandler();
	BasicOutputHandler *handler = handlers ? handlers->horizontalHandler() : nullptr;
	obs_output_t *output = handler ? handler->streamOutput.get() : nullptr;
	if (obs_encoder_t *encoder = output ? obs_output_get_video_encoder(output) : nullptr) {
		const char *codec = obs_encoder_get_codec(encoder);
		info.videoCodec = QString::fromUtf8(codec ? codec : "");
	}
	return info;
}

VTOPlatformApi::StreamInfo stream_info()
{
	VTOPlatformApi::StreamInfoReader reader;
	{
		QMutexLocker locker(&g_reader_mutex);
		reader = g_stream_info_reader;
	}
	return reader ? reader() : read_stream_info();
}

void add_stream_fields(QVariantMap &fields)
{
	const VTOPlatformApi::StreamInfo info = stream_info();
	if (!info.protocol.isEmpty() && !info.videoCodec.isEmpty()) {
		const bool rtmp = info.protocol == QLatin1String("RTMP") || info.protocol == QLatin1String("RTMPS");
		fields.insert("protocol", rtmp && VTOPlatformApi::isEnhancedRtmpCodec(info.videoCodec)
						  ? QStringLiteral("ERTMP")
						  : info.protocol);
		fields.insert("videoCodec", info.videoCodec);
	}
	// Who started the live is not kept past its request (the control source is reset once handled): the studio's own.
	fields.insert("liveControlType", VTOPlatformApi::getLiveControlTypeText(0));
}

// The channel's output size and colour space, for the stream information log.
std::pair<QString, QString> output_format(bool vertical)
{
	obs_video_info ovi{};
	const bool known =
		obs_initialized() && (vertical ? vto_get_vertical_video_info(&ovi) : obs_get_video_info(&ovi));
	if (!known)
		return {QString(), QString()};
	return {QStringLiteral("%1x%2").arg(ovi.output_width).arg(ovi.output_height),
		QString::fromLatin1(colorspace_name(ovi.colorspace))};
}

QString record_channel_name(const QVariantMap &record)
{
	QString name = record.value(QStringLiteral("channel_name")).toString();
	if (name == QLatin1String("afreecaTV"))
		name = lookup_text("Channels.afreeca_tv");
	// An address-entered channel of a service is told apart from its signed-in one.
	if (name != QLatin1String("Custom RTMP") && record.value(channel_data::g_data_type).toInt() > 1)
		name = QStringLiteral("%1 (C)").arg(name);
	return name;
}

void add_channel_fields(QVariantMap &fields)
{
	const bool dual = vto_is_dual_output_on();
	QStringList names;
	QJsonArray channels;
	const QMap<QString, QVariantMap> selected = VTOChannelDataAPI::instance()->getCurrentSelectedChannels(0);
	for (const QVariantMap &record : selected) {
		const QString name = record_channel_name(record);
		const bool vertical = dual && record.value(channel_data::g_channelDualOutput).toInt() == 2;
		names.append(name);
		QJsonObject channel{{"platform", name},
				    {"channelId", record.value(channel_data::g_subChannelId).toString()},
				    {"channelName", record.value(channel_data::g_nickName).toString()}};
		if (dual)
			channel.insert("output", vertical ? QStringLiteral("Vertical") : QStringLiteral("Horizontal"));
		channels.append(channel);

		if (!fields.contains("videoCodec") || !fields.contains("protocol"))
			continue;
		const auto [resolution, colorspace] = output_format(vertical);
		const QByteArray resolutionText = resolution.toUtf8();
		const QByteArray colorspaceText = colorspace.toUtf8();
		const QByteArray platform = name.toUtf8();
		const QByteArray codec = fields.value("videoCodec").toString().toUtf8();
		const QByteArray protocol = fields.value("protocol").toString().toUtf8();
		const QByteArray control = fields.value("liveControlType").toString().toUtf8();
		log_ex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__,
		       {{"resolutionType", resolutionText.constData()},
			{"colorspace", colorspaceText.constData()},
			{"livePlatform", platform.constData()},
			{"videoCodec", codec.constData()},
			{"protocol", protocol.constData()},
			{"liveControlType", control.constData()}},
		       "Live stream info: \n\tresolutionType: %s\n\tcolorspace: %s\n\tplatform: %s\n\tvideoCodec: "
		       "%s\n\tprotocol: %s\n\tliveControlType: %s",
		       resolutionText.constData(), colorspaceText.constData(), platform.constData(), codec.constData(),
		       protocol.constData(), control.constData());
	}
	fields.insert("platform", names);
	fields.insert("channelIds", channels);
}

void add_video_fields(QVariantMap &fields)
{
	uint32_t width = 0, height = 0, num = 0, den = 0;
	VTOBasic *main = VTOBasic::instance();
	if (config_t *profile = main ? main->ProfileConfig() : nullptr) {
		width = uint32_t(config_get_uint(profile, "Video", "OutputCX"));
		height = uint32_t(config_get_uint(profile, "Video", "OutputCY"));
		// As GetConfiguredFPS, from the profile the window answers with.
		configured_fps(profile, num, den);
	} else if (obs_video_info ovi{}; obs_initialized() && obs_get_video_info(&ovi)) {
		// Without a main window the running video stands in for the profile.
		width = ovi.output_width;
		height = ovi.output_height;
		num = ovi.fps_num;
		den = ovi.fps_den;
	}
	fields.insert("resolution", QStringLiteral("%1x%2").arg(width).arg(height));
	fields.insert("fps", den ? int(num / den) : 0);

	int scenes = 0, sources = 0;
	// libobs' walks and video info read the engine without checking that it runs.
	if (obs_initialized()) {
		obs_enum_scenes(
			[](void *count, obs_source_t *) {
				++*static_cast<int *>(count);
				return true;
			},
			&scenes);
		obs_enum_sources(
			[](void *count, obs_source_t *) {
				++*static_cast<int *>(count);
				return true;
			},
			&sources);
	}
	fields.insert("sceneCount", scenes);
	fields.insert("sourceCount", sources);
}

void add_outcome_fields(QVariantMap &fields, bool isSuccess, const QString &failReason, int failCode)
{
	fields.insert("isSuccess", isSuccess);
	if (!failReason.isEmpty())
		fields.insert("failReason", failReason);
	if (failCode != 0)
		fields.insert("failCode", failCode);
}

} // namespace

void VTOPlatformApi::setStreamInfoReaderForTesting(StreamInfoReader reader)
{
	QMutexLocker locker(&g_reader_mutex);
	g_stream_info_reader = std::move(reader);
}

QVariantMap VTOPlatformApi::buildLiveRecord(bool live, bool isSuccess, const QString &failReason, int failCode) const
{
	QVariantMap fields;
	if (live)
		add_stream_fields(fields);
	fields.insert("isDualOutput", vto_is_dual_output_on());
	add_channel_fields(fields);
	add_video_fields(fields);
	fields.insert("live", live);
	add_outcome_fields(fields, isSuccess, failReason, failCode);
	if (live)
		fields.insert("liveDirect", !relayLive);
	return fields;
}

void VTOPlatformApi::sendLiveAnalog(bool isSuccess, const QString &failReason, int failCode)
{
	send_analytics(k_live_record_path, buildLiveRecord(true, isSuccess, failReason, failCode), false);
}

void VTOPlatformApi::sendRecordAnalog(bool isSuccess, const QString &failReason, int failCode)
{
	send_analytics(k_live_record_path, buildLiveRecord(false, isSuccess, failReason, failCode), false);
}

void VTOPlatformApi::sendActionStatistics(int type, const QVariantMap &fields)
{
	static const char *const paths[] = {
		nullptr,
		"/veltopc/effect/virtualbg",
		"/veltopc/effect/beauty",
		"/veltopc/behavior/drawpen",
		"/veltopc/source",
		"/veltopc/filter",
		"/veltopc/veltosource/music",
		"/veltopc/virtualcam",
		"/veltopc/behavior/platformoutputguide",
		"/veltopc/b2buserlogin",
		"/veltopc/errorcode",
	};
	if (type <= 0 || type >= int(std::size(paths)))
		return;
	send_analytics(QString::fromLatin1(paths[type]), fields, false);
}
