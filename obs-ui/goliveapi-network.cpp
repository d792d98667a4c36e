#include "goliveapi-network.hpp"

#include "goliveapi-censoredjson.hpp"
#include "locale.hpp"
#include "remote-text.hpp"
#include "system-info.hpp"

#include <libwidgetkit/VTOAlertView.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QWidget>

#include <mutex>
#include <strings.h>

using nlohmann::json;

namespace {

GoLiveCapabilities golive_capabilities()
{
	SystemCapabilities info;
	collect_system_info(info);
	return info;
}

// Asks on the parent's thread; a worker waits for the answer.
void golive_ask_continue(QObject *parent, const QString &message)
{
	auto ask = [parent, &message] {
		auto *widget = qobject_cast<QWidget *>(parent);
		return VTOAlertView::question(
			widget, lookup_text("ConfigDownload.WarningMessageTitle"),
			QStringLiteral("<qt>%1</qt>").arg(message + lookup_text("FailedToStartStream.WarningRetry")),
			QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::NoButton);
	};
	VTOAlertView::Button answer = QDialogButtonBox::NoButton;
	if (!parent || QThread::currentThread() == parent->thread())
		answer = ask();
	else
		QMetaObject::invokeMethod(
			parent, [&] { answer = ask(); }, Qt::BlockingQueuedConnection);
	if (answer == QDialogButtonBox::No)
		throw MultitrackVideoError::cancel();
}

void golive_check_status(QObject *parent, const GoLiveConfig &config, const json &response)
{
	if (!config.status || config.status->result == GoLiveStatusResult::Success)
		return;
	const GoLiveStatus &status = *config.status;
	auto message = [&] {
		return status.html_en_us ? QString::fromStdString(*status.html_en_us)
					 : lookup_text("FailedToStartStream.StatusMissingHTML");
	};
	switch (status.result) {
	case GoLiveStatusResult::Unknown: {
		const json &received = response.at("status");
		const std::string result = received.contains("result") ? received.at("result").dump() : "null";
		golive_ask_continue(
			parent,
			lookup_text("FailedToStartStream.WarningUnknownStatus").arg(QString::fromStdString(result)));
		return;
	}
	case GoLiveStatusResult::Warning:
		if (config.encoder_configurations.empty())
			throw MultitrackVideoError::warning(message());
		golive_ask_continue(parent, message());
		return;
	case GoLiveStatusResult::Error:
		throw MultitrackVideoError::critical(message());
	case GoLiveStatusResult::Success:
		return;
	}
}

} // namespace

std::optional<QString> config_url_override(const QStringList &arguments)
{
	for (qsizetype i = 0; i + 1 < arguments.size(); i++)
		if (arguments[i] == "--config-url")
			return arguments[i + 1];
	return std::nullopt;
}

QString go_live_config_url(obs_service_t *service)
{
	static std::once_flag once;
	static std::optional<QString> override;
	std::call_once(once, [] {
		if (QCoreApplication::instance())
			override = config_url_override(QCoreApplication::arguments());
	});
	QString url;
	if (override) {
		url = *override;
	} else {
		OBSDataAutoRelease settings = obs_service_get_settings(service);
		url = QString::fromUtf8(obs_data_get_string(settings, "multitrack_video_configuration_url"));
	}
	blog(LOG_INFO, "Go live URL: %s", url.toUtf8().constData());
	return url;
}

std::vector<std::string> supported_video_codecs()
{
	std::vector<std::string> codecs;
	const char *id = nullptr;
	for (size_t i = 0; obs_enum_encoder_types(i, &id); i++) {
		const char *codec = obs_get_encoder_codec(id);
		if (!codec)
			continue;
		const char *name = nullptr;
		if (strcasecmp(codec, "h264") == 0)
			name = "h264";
		else if (strcasecmp(codec, "hevc") == 0)
			name = "h265";
		else if (strcasecmp(codec, "av1") == 0)
			name = "av1";
		if (name && std::find(codecs.begin(), codecs.end(), name) == codecs.end())
			codecs.emplace_back(name);
	}
	return codecs;
}

GoLivePostData build_go_live_post_data(const QString &streamKey, std::optional<uint64_t> maximumAggregateBitrate,
				       std::optional<uint32_t> maximumVideoTracks, bool vodTrackAudio)
{
	GoLivePostData data;
	data.authentication = streamKey.toStdString();
	data.capabilities = golive_capabilities();
	data.client.version = obs_get_version_string();
	data.client.supported_codecs = supported_video_codecs();

	GoLivePreferences &preferences = data.preferences;
	preferences.maximum_aggregate_bitrate = maximumAggregateBitrate;
	preferences.maximum_video_tracks = maximumVideoTracks;
	preferences.vod_track_audio = vodTrackAudio;
	obs_video_info ovi = {};
	if (obs_get_video_info(&ovi)) {
		preferences.width = ovi.output_width;
		preferences.height = ovi.output_height;
		preferences.framerate = {ovi.fps_num, ovi.fps_den};
		preferences.canvas_width = ovi.base_width;
		preferences.canvas_height = ovi.base_height;
		preferences.composition_gpu_index = ovi.adapter;
	}
	return data;
}

GoLiveConfig download_go_live_config(QObject *parent, const QString &url, const GoLivePostData &postData,
				     const QString &multitrackVideoName)
{
	const json post = postData;
	blog(LOG_INFO, "Go live POST data: %s", censored_json_text(post).toUtf8().constData());

	if (url.isEmpty())
		throw MultitrackVideoError::critical(lookup_text("FailedToStartStream.MissingConfigURL"));

	std::string response, error;
	const std::string body = post.dump();
	const bool fetched = curl_fetch_text(url.toLocal8Bit().constData(), response, error, nullptr, "POST",
					     body.c_str(), {"Content-Type: application/json"}, 5, true);
	if (!fetched)
		throw MultitrackVideoError::warning(
			lookup_text("FailedToStartStream.ConfigRequestFailed").arg(url, QString::fromStdString(error)));

	try {
		const json answer = json::parse(response, nullptr, true, false);
		blog(LOG_INFO, "Go live response data: %s", censored_json_text(answer, true).toUtf8().constData());
		GoLiveConfig config = answer.get<GoLiveConfig>();
		golive_check_status(parent, config, answer);
		return config;
	} catch (const json::exception &e) {
		blog(LOG_INFO, "Failed to parse go live config: %s", e.what());
		throw MultitrackVideoError::warning(
			lookup_text("FailedToStartStream.FallbackToDefault").arg(multitrackVideoName));
	}
}
