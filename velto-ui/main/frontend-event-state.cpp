#include "frontend-event-state.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/Chat/VTOChatHelper.h"
#include "locale.hpp"

#include <obs.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr const char *k_cookie_key = "QUIB_SES";

template<typename Match> bool any_source(Match match)
{
	bool found = false;
	auto state = std::make_pair(&match, &found);
	obs_enum_sources(
		[](void *data, obs_source_t *source) {
			auto *s = static_cast<decltype(state) *>(data);
			if ((*s->first)(source)) {
				*s->second = true;
				return false;
			}
			return true;
		},
		&state);
	return found;
}

} // namespace

QString stream_state_name(int state)
{
	static const char *const names[] = {"readyState",    "broadcastGo",     "canBroadcastState", "streamStarting",
					    "streamStarted", "stopBroadcastGo", "canBroadcastStop",  "streamStopping",
					    "streamStopped", "streamEnd"};
	return state >= 0 && state < int(std::size(names)) ? QString::fromLatin1(names[state]) : QString();
}

QString record_state_name(int state)
{
	static const char *const names[] = {"recordReady",  "canRecord",      "recordStarting", "recordStarted",
					    "recordStopGo", "recordStopping", "recordStopped"};
	return state >= 0 && state < int(std::size(names)) ? QString::fromLatin1(names[state]) : QString();
}

QStringList chatPlatformNames()
{
	std::vector<VTOPlatformBase *> platforms;
	for (VTOPlatformBase *platform : VTOPlatformApi::instance()->getActivePlatforms())
		if (platform)
			platforms.push_back(platform);
	std::stable_sort(platforms.begin(), platforms.end(), [](const VTOPlatformBase *a, const VTOPlatformBase *b) {
		return a->getDisplayOrder() < b->getDisplayOrder();
	});
	QStringList names;
	VTOChatHelper *chat = VTOChatHelper::instance();
	for (const VTOPlatformBase *platform : platforms) {
		// Custom RTMP and services we do not know have no chat.
		if (!VTOChatHelper::hasChatPage(chat->getChatIndex(platform->getChannelInfo())))
			continue;
		const QString name = platform->getFixPlatformName();
		names << (name == QLatin1String("Torvu Shopping LIVE") ? lookup_text("torvushopping.liveinfo.title")
								       : name);
	}
	return names;
}

int chatPlatformCount()
{
	return int(chatPlatformNames().size());
}

bool hasChatPlatform()
{
	return chatPlatformCount() > 0;
}

bool hasChatSource()
{
	return any_source([](obs_source_t *source) {
		const char *id = obs_source_get_id(source);
		return id && (strcmp(id, "velto_chat_source") == 0 || strcmp(id, "velto_chatv2_source") == 0);
	});
}

bool hasMonitoredAudioSource()
{
	return any_source([](obs_source_t *source) {
		return (obs_source_get_output_flags(source) & OBS_SOURCE_AUDIO) != 0 &&
		       obs_source_get_monitoring_type(source) != OBS_MONITORING_TYPE_NONE;
	});
}

QByteArray chat_setting_message(bool singlePlatform, int liveSeq, int verticalLiveSeq, const QByteArray &cookie)
{
	QJsonArray seqs{liveSeq};
	if (verticalLiveSeq > 0)
		seqs.append(verticalLiveSeq);
	const QJsonObject data{{"singlePlatform", singlePlatform},
			       {"videoSeq", liveSeq},
			       {"videoSeqs", seqs},
			       {k_cookie_key, QString::fromUtf8(cookie)}};
	return QJsonDocument(QJsonObject{{"type", "setting"}, {"data", data}}).toJson(QJsonDocument::Indented);
}

QByteArray chat_setting_message_for_log(const QByteArray &message)
{
	QJsonObject root = QJsonDocument::fromJson(message).object();
	QJsonObject data = root.value("data").toObject();
	if (data.contains(k_cookie_key))
		data.insert(k_cookie_key, QStringLiteral("****"));
	root.insert("data", data);
	return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QByteArray live_start_message()
{
	return QJsonDocument(QJsonObject{{"type", "liveStart"}}).toJson(QJsonDocument::Indented);
}
