// The stream's video and audio encoders against the services of the selected channels.

#include "VTOBasic.h"

#include "VTOEncoderChecks.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "window-basic-main-outputs.hpp"

#include <libwidgetkit/ChannelDefines.h>

#include <QDialogButtonBox>
#include <QPointer>

#include <strings.h>

namespace {

constexpr const char *k_checks_module = "main/main-frame";

bool advanced_mode(config_t *config)
{
	const char *mode = config_get_string(config, "Output", "Mode");
	return mode && strcasecmp(mode, "Advanced") == 0;
}

bool has_mode(config_t *config)
{
	const char *mode = config ? config_get_string(config, "Output", "Mode") : nullptr;
	return mode != nullptr;
}

QString stream_audio_encoder(config_t *config)
{
	const char *encoder = advanced_mode(config) ? config_get_string(config, "AdvOut", "AudioEncoder")
						    : config_get_string(config, "SimpleOutput", "StreamAudioEncoder");
	const QString name = QString::fromUtf8(encoder ? encoder : "");
	log_info(false, k_checks_module, __FILE__, __LINE__, "get audioEncoder %s", name.toUtf8().constData());
	return name;
}

void write_audio_encoder(config_t *config, bool opus)
{
	config_set_string(config, "SimpleOutput", "StreamAudioEncoder", opus ? "opus" : "aac");
	config_set_string(config, "AdvOut", "AudioEncoder", opus ? "ffmpeg_opus" : "ffmpeg_aac");
}

void log_needed(bool opus)
{
	log_info(false, k_checks_module, __FILE__, __LINE__, "need modify audioEncoder to %s", opus ? "opus" : "aac");
}

} // namespace

bool VTOBasic::CheckCurrentEncoder(QString &codec)
{
	config_t *config = ProfileConfig();
	if (!has_mode(config))
		return false;
	std::string id;
	if (advanced_mode(config)) {
		const char *encoder = config_get_string(config, "AdvOut", "Encoder");
		id = encoder ? encoder : "";
	} else {
		const char *name = config_get_string(config, "SimpleOutput", "StreamEncoder");
		if (!name || !*name)
			return false;
		const char *mapped = simple_encoder_name_to_id(name);
		id = mapped ? mapped : "";
	}
	if (id.empty())
		return false;
	const char *named = obs_get_encoder_codec(id.c_str());
	codec = QString::fromUtf8(named ? named : "");
	return CheckSupportEncoder(codec);
}

bool VTOBasic::CheckSupportEncoder(const QString &codec)
{
	if (codec.isEmpty()) {
		log_warn(false, k_checks_module, __FILE__, __LINE__, "CheckSupportEncoder param encoderId is empty");
		return false;
	}
	log_info(false, k_checks_module, __FILE__, __LINE__, "CheckSupportEncoder param encoderId is %s",
		 codec.toUtf8().constData());
	const QMap<QString, QVariantMap> channels = VTOChannelDataAPI::instance()->getCurrentSelectedChannels(0);
	if (channels.size() != 1) {
		log_info(false, k_checks_module, __FILE__, __LINE__, "CheckSupportEncoder current channel count > 1");
		return codec == QLatin1String("h264");
	}
	const QVariantMap &record = channels.first();
	const QString platform = record.value(QStringLiteral("channel_name")).toString();
	const int dataType = codec_record_data_type(record);
	OBSDataAutoRelease data = LoadServiceData();
	OBSDataAutoRelease settings = data ? obs_data_get_obj(data, "settings") : nullptr;
	const char *service = settings ? obs_data_get_string(settings, "service") : "";
	log_info(false, k_checks_module, __FILE__, __LINE__,
		 "CheckSupportEncoder current channel is %s,LoadServiceData service is %s",
		 platform.toUtf8().constData(), service ? service : "");
	return service_accepts_codec(codec_service_key(platform, dataType, QString::fromUtf8(service ? service : "")),
				     codec);
}

bool VTOBasic::CheckAndModifyAAC()
{
	return CheckAndModifyAudio(VTOPlatformApi::instance()->isTwitchWhip());
}

bool VTOBasic::CheckAndModifyAudio(bool twitchWhip)
{
	config_t *config = ProfileConfig();
	if (!has_mode(config)) {
		log_error(false, k_checks_module, __FILE__, __LINE__, "get mode is null");
		return false;
	}
	if (audio_encoder_suits(stream_audio_encoder(config), twitchWhip))
		return true;
	log_needed(twitchWhip);
	QPointer<VTOBasic> self = this;
	QPointer<QCoreApplication> app = QCoreApplication::instance();
	QMetaObject::invokeMethod(
		this,
		[self, app, twitchWhip] {
			if (!self || !app)
				return;
			const QString text = audio_codec_question(
				lookup_text("Basic.Settings.Output.Warn.ServiceCodecCompatibility.Msg"), twitchWhip);
			const QDialogButtonBox::StandardButton answer = alert_question_with_buttons(
				self, lookup_text("Confirm"), text, QDialogButtonBox::Yes | QDialogButtonBox::No,
				QDialogButtonBox::NoButton);
			if (!self || answer != QDialogButtonBox::Yes)
				return;
			write_audio_encoder(self->ProfileConfig(), twitchWhip);
			self->ResetOutputs();
			config_save_safe(self->ProfileConfig(), "tmp", nullptr);
		},
		Qt::QueuedConnection);
	return false;
}

void VTOBasic::checkTwitchAudio()
{
	config_t *config = ProfileConfig();
	if (!has_mode(config))
		return;
	const bool whip = VTOPlatformApi::instance()->isTwitchWhip();
	if (!audio_encoder_suits(stream_audio_encoder(config), whip)) {
		write_audio_encoder(config, whip);
		log_needed(whip);
	}
	// During a live the change waits for the next start.
	if (VTOPlatformApi::instance()->getLiveStatus() < 1) {
		ResetOutputs();
		config_save_safe(config, "tmp", nullptr);
	}
}

void VTOBasic::checkTwitchAudioWithLeader(bool leader)
{
	if (leader)
		checkTwitchAudio();
}

void VTOBasic::checkTwitchAudioWithUuid(const QString &channelUuid)
{
	const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfo(channelUuid);
	if (record.isEmpty())
		return;
	if (record.value(channel_data::g_displayState, true).toBool())
		checkTwitchAudio();
}

void VTOBasic::connectLiveEndAudioCheck()
{
	VTOPlatformApi *platforms = VTOPlatformApi::instance();
	connect(platforms, &VTOPlatformApi::liveEndedForUi, this, &VTOBasic::checkTwitchAudioOnceStopped,
		Qt::QueuedConnection);
	connect(platforms, &VTOPlatformApi::platformActiveDone, this, &VTOBasic::checkTwitchAudioOnceStopped,
		Qt::QueuedConnection);
	connect(this, &VTOBasic::sigOutputActiveChanged, this, [this](bool active) {
		if (active || !twitchAudioCheckWaiting)
			return;
		twitchAudioCheckWaiting = false;
		QMetaObject::invokeMethod(this, &VTOBasic::checkTwitchAudio, Qt::QueuedConnection);
	});
}

void VTOBasic::checkTwitchAudioOnceStopped()
{
	// A live's end comes while its streams may still be stopping (both
	// canvases' with dual output): the last stop runs the check.
	if (outputActive) {
		twitchAudioCheckWaiting = true;
		return;
	}
	checkTwitchAudio();
}

void VTOBasic::lowerOutputCountAtLiveEnd(bool, bool)
{
	changeOutputCount(-1);
}
