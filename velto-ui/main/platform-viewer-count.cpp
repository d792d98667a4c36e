#include "platform-viewer-count.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "log/log-wrappers.hpp"
#include "studio-window-calls.hpp"
#include "velto-login/VTOLoginDataHandler.h"

#include <host-api/frontend-events.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/private-data.h>
#include <libwidgetkit/ChannelDefines.h>

#include <obs-frontend-api.h>
#include <obs.hpp>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <vector>

namespace {

constexpr const char *k_cloud_b2b = "TORVU Cloud B2B";

QString cloud_b2b_logo()
{
	VTOLoginDataHandler *login = VTOLoginDataHandler::instance();
	return login ? login->getZRB2BServiceConfig().value(QStringLiteral("serviceLogoWithBackgroundPath")).toString()
		     : QString();
}

std::vector<OBSSource> sources_of(const char *id)
{
	struct Walk {
		const char *id;
		std::vector<OBSSource> found;
	} walk{id, {}};
	obs_enum_sources(
		[](void *data, obs_source_t *source) {
			auto *w = static_cast<Walk *>(data);
			const char *each = obs_source_get_id(source);
			if (each && strcmp(each, w->id) == 0)
				w->found.emplace_back(source);
			return true;
		},
		&walk);
	return walk.found;
}

} // namespace

int chat_viewer_channel_kind(QString &platformName, const QVariantMap &channel)
{
	const QVariant type = channel.value(channel_data::g_data_type);
	const int dataType = type.isValid() ? type.toInt() : 3;
	if (dataType >= 3) {
		platformName = QStringLiteral("Custom RTMP");
		return 4;
	}
	if (dataType == 1) {
		const QString fixed = channel.value(QStringLiteral("fix_platform_name")).toString();
		platformName = fixed;
		return fixed == QLatin1String("GAVO") ? 2 : 1;
	}
	return 1;
}

int viewer_count_support_code(const QList<QVariantMap> &channels)
{
	int listed = 0, unsupported = 0;
	for (const QVariantMap &channel : channels) {
		QString platform;
		const int kind = chat_viewer_channel_kind(platform, channel);
		if (channels.size() == 1)
			return kind;
		if (kind == 1)
			++listed;
		else
			unsupported |= kind;
	}
	if (channels.isEmpty())
		return 0;
	return listed ? 8192 + (unsupported ? unsupported : 1) : unsupported;
}

QByteArray viewer_count_json()
{
	QJsonArray platforms;
	bool leftOut = false;
	const QMap<QString, QVariantMap> channels = VTOChannelDataAPI::instance()->getCurrentSelectedChannels(0);
	for (auto it = channels.cbegin(); it != channels.cend(); ++it) {
		if (it.value().isEmpty())
			continue;
		QString platform;
		if (chat_viewer_channel_kind(platform, it.value()) != 1) {
			leftOut = true;
			continue;
		}
		QJsonObject entry{{"platform", platform},
				  {"name", it.value().value(channel_data::g_displayLine1).toString()},
				  {"viewerCount", it.value().value(channel_data::g_viewers).toInt()}};
		if (platform == QLatin1String(k_cloud_b2b))
			entry.insert("icon", cloud_b2b_logo());
		platforms.append(entry);
	}
	const bool visible = !(platforms.isEmpty() && leftOut);
	const QJsonObject data{{"visiable", visible}, {"platforms", platforms}};
	return QJsonDocument(QJsonObject{{"type", "viewerCount"}, {"data", data}}).toJson(QJsonDocument::Indented);
}

void updatePlatformViewerCount()
{
	QPointer<QCoreApplication> app = QCoreApplication::instance();
	vto_async_call(VTOPlatformApi::instance(), [app] {
		if (app)
			update_viewer_count_sources();
	});
}

void update_viewer_count_sources()
{
	// Channels change before the engine starts and after it ends: no source to tell then.
	if (vto_get_app_exiting() || !obs_initialized())
		return;
	const QByteArray text = viewer_count_json();
	log_info(true, "ViewCount-Source", __FILE__, __LINE__, "viewerCountEvent: %s", text.constData());
	for (const OBSSource &source : sources_of("velto_viewer_count_source"))
		vto_source_update_extern_params_json(source, text.constData(), 1);
}

QByteArray chat_source_settings_json(const ChatSettingInputs &in)
{
	QJsonObject data{{"singlePlatform", in.liveStatus > 0 && in.chatChannels == 1}};
	if (in.firstSeq > 0)
		data.insert("videoSeq", QString::number(in.firstSeq));
	QJsonArray seqs;
	for (const int seq : {in.firstSeq, in.secondSeq})
		if (seq > 0)
			seqs.append(seq);
	if (!seqs.isEmpty())
		data.insert("videoSeqs", seqs);
	const bool quiet = in.loading || in.liveStatus > 0;
	if (in.v2) {
		data.insert("isShowFake", !quiet);
		if (!in.zorpServiceName.isEmpty())
			data.insert("platformIcons", QStringLiteral("zorp=") + in.zorpLogo);
	} else {
		data.insert("preview", quiet ? QStringLiteral("0") : QStringLiteral("1"));
	}
	data.insert("QUIB_SES", QString::fromUtf8(in.cookie));
	data.insert("userCode", in.userCode);
	return QJsonDocument(QJsonObject{{"type", "setting"}, {"data", data}}).toJson(QJsonDocument::Compact);
}

ChatSettingInputs current_chat_setting_inputs(bool v2)
{
	ChatSettingInputs in;
	in.v2 = v2;
	in.liveStatus = VTOPlatformApi::instance()->getLiveStatus();
	if (RUZOriravAPI *api = studio_api()) {
		in.chatChannels = api->vto_get_actived_chat_channel_count();
		api->vto_get_velto_live_seq(in.firstSeq, in.secondSeq);
		in.loading = api->vto_is_create_souce_in_loading();
		in.userCode = api->vto_get_velto_usercode();
	}
	if (VTOLoginUserInfo *user = VTOLoginUserInfo::instance())
		in.zorpServiceName = user->getZORPServiceName();
	in.zorpLogo = cloud_b2b_logo();
	in.cookie = vto_get_velto_cookie_value("QUIB_SES");
	return in;
}

bool is_chat_source(obs_source_t *source)
{
	const char *id = source ? obs_source_get_id(source) : nullptr;
	return id && (strcmp(id, "velto_chat_source") == 0 || strcmp(id, "velto_chatv2_source") == 0);
}

void send_chat_source_settings(obs_source_t *source, int code)
{
	// It carries the session cookie: only the chat sources get it, and it is never logged.
	if (!is_chat_source(source))
		return;
	const bool v2 = strcmp(obs_source_get_id(source), "velto_chatv2_source") == 0;
	const QByteArray text = chat_source_settings_json(current_chat_setting_inputs(v2));
	vto_source_update_extern_params_json(source, text.constData(), code);
}

void handle_chat_source_notify(obs_source_t *source, int code)
{
	if (!is_chat_source(source))
		return;
	switch (code) {
	case 0:
	case 1:
	case 2:
		send_chat_source_settings(source, code);
		break;
	case 3:
		if (obs_frontend_streaming_active())
			vto_source_update_extern_params_json(source, R"({"type":"liveStart"})", 3);
		break;
	case 4:
		studio_resize_chat_view();
		break;
	default:
		break;
	}
}

void dispatch_live_end_event()
{
	tell_chat_overlays_live(false);
	const QByteArray text = QJsonDocument(QJsonObject{{"type", "liveEnd"}}).toJson(QJsonDocument::Compact);
	log_info(false, "Chat-Source", __FILE__, __LINE__, "chatEvent: %s", text.constData());
	vto_frontend_call_dispatch_js_event_cb(QStringLiteral("chatEvent"), QString::fromUtf8(text));
	log_info(false, "ViewCount-Source", __FILE__, __LINE__, "viewerCountEvent: %s", text.constData());
	vto_frontend_call_dispatch_js_event_cb(QStringLiteral("viewerCountEvent"), QString::fromUtf8(text));
}

namespace {

void send_to_chat_overlays(const QByteArray &text)
{
	obs_enum_sources(
		[](void *param, obs_source_t *source) {
			if (strcmp(obs_source_get_id(source), "velto_chatv2_source") == 0)
				vto_source_update_extern_params_json(source,
								     static_cast<QByteArray *>(param)->constData(), 0);
			return true;
		},
		const_cast<QByteArray *>(&text));
}

QString first_text(const QJsonObject &line, std::initializer_list<const char *> keys)
{
	for (const char *key : keys) {
		const QString value = line.value(QLatin1String(key)).toString();
		if (!value.isEmpty())
			return value;
	}
	return {};
}

// The line's platform as the overlay's display row names it: the display
// name, a cloud service's with its prefix.
QString chat_platform_name(const QString &code)
{
	const VTOPlatformBase *platform =
		code.isEmpty() ? nullptr : VTOPlatformApi::instance()->getActivePlatformByCode(code);
	if (!platform)
		return code;
	if (platform_code(platform->getServiceType()) == QLatin1String("ZORP"))
		return QStringLiteral("ZORP_") + platform->getFixPlatformName();
	return platform_display_name(platform->getServiceType());
}

} // namespace

void feed_chat_overlays(const QJsonObject &data)
{
	QJsonArray messages;
	const QJsonArray lines = QJsonDocument::fromJson(data.value("message").toString().toUtf8()).array();
	for (const QJsonValue &value : lines) {
		const QJsonObject line = value.toObject();
		const QString text = first_text(line, {"message", "text", "content"});
		if (text.isEmpty())
			continue;
		int role = 0;
		if (line.value("isManager").toBool() || line.value("manager").toBool())
			role = 1;
		else if (line.value("isSubscriber").toBool() || line.value("subscriber").toBool())
			role = 2;
		messages.append(QJsonObject{
			{"platform", chat_platform_name(line.value("livePlatform").toString())},
			{"nickname", first_text(line, {"nickname", "nickName", "author", "userName", "name"})},
			{"message", text},
			{"role", role},
			{"level", line.value("level").toInt(line.value("userLevel").toInt())},
			{"userId", first_text(line, {"userId", "loginId", "id"})}});
	}
	if (messages.isEmpty())
		return;
	send_to_chat_overlays(
		QJsonDocument(QJsonObject{{"type", "chat"}, {"data", QJsonObject{{"messages", messages}}}})
			.toJson(QJsonDocument::Compact));
}

void tell_chat_overlays_live(bool live)
{
	send_to_chat_overlays(
		QJsonDocument(QJsonObject{{"type", "setting"}, {"data", QJsonObject{{"isShowFake", !live}}}})
			.toJson(QJsonDocument::Compact));
}
