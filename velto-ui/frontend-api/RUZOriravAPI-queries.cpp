// What the host library asks about broadcasting, recording and the channels
// taking part, and its start and stop requests. Three sources answer and may
// disagree for a moment: the platform core's live status, the channel
// store's states and the main window's outputs.

#include "frontend-api/RUZOriravAPI-window.h"
#include "frontend-api/RUZOriravAPI.h"

#include "frontend-api/VTOLoginUserInfo.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "main/VTOOutputHandler.h"
#include "main/frontend-event-state.hpp"
#include "window-basic-main-outputs.hpp"

#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>
#include <libobs-vto/vto-obs.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

using namespace channel_data;

namespace {

constexpr const char *k_module = "main/host-api";

using vto::frontend_api::studio_window;

struct LiveSeqs {
	int first = 0;
	int second = 0;
};

LiveSeqs live_seqs()
{
	const VTOPlatformVelto *velto = VTOPlatformVelto::instance();
	return {velto->liveSeq(false), velto->liveSeq(true)};
}

bool is_video_service_channel(const QString &name)
{
	return name == QLatin1String("K MOVA") || name == QLatin1String("TORVU TV") ||
	       name == QLatin1String("Torvu Shopping LIVE");
}

} // namespace

bool RUZOriravAPI::vto_is_living_or_recording()
{
	return vto::frontend_api::answerOnMainThread<bool>("vto_is_living_or_recording", [] {
		const VTOPlatformApi *core = VTOPlatformApi::instance();
		return core->getLiveStatus() != VTOPlatformApi::Normal || core->isRecordingActive();
	});
}

bool RUZOriravAPI::vto_is_output_actived()
{
	return vto::frontend_api::answerOnMainThread<bool>("vto_is_output_actived", [this] {
		OBSBasic *window = mainWindow();
		if (!window)
			return false;
		const VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
		return store->isLiving() || store->isRecording() || window->VirtualCamActive() ||
		       vto_get_active_output_count() > 0;
	});
}

bool RUZOriravAPI::vto_is_without_third_output_actived()
{
	return vto::frontend_api::answerOnMainThread<bool>("vto_is_without_third_output_actived", [this] {
		const VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
		if (store->isLiving() || store->isRecording())
			return true;
		OBSBasic *window = mainWindow();
		return window && window->VirtualCamActive();
	});
}

// The store's receivers decide by their connections where these run.
void RUZOriravAPI::vto_request_broadcast(bool start)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	if (start)
		emit store->toStartBroadcast();
	else
		emit store->toStopBroadcast(DualOutputBoth);
}

void RUZOriravAPI::vto_request_broadcast_in_info_view(bool start)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	if (start)
		emit store->toStartBroadcastInInfoView();
	else
		emit store->toStopBroadcast(DualOutputBoth);
}

void RUZOriravAPI::vto_request_rehearsal(bool start)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	if (start)
		emit store->toStartRehearsal();
	else
		emit store->toStopRehearsal();
}

void RUZOriravAPI::vto_request_record(bool start)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	if (start)
		emit store->toStartRecord();
	else
		emit store->toStopRecord();
}

int RUZOriravAPI::vto_get_actived_chat_channel_count()
{
	return vto::frontend_api::answerOnMainThread<int>("vto_get_actived_chat_channel_count",
							  [] { return chatPlatformCount(); });
}

void RUZOriravAPI::vto_get_velto_live_seq(int &first, int &second)
{
	const LiveSeqs seqs =
		vto::frontend_api::answerOnMainThread<LiveSeqs>("vto_get_velto_live_seq", [] { return live_seqs(); });
	first = seqs.first;
	second = seqs.second;
}

bool RUZOriravAPI::vto_is_create_souce_in_loading()
{
	return vto::frontend_api::answerOnMainThread<bool>("vto_is_create_souce_in_loading", [this] {
		VTOBasic *window = studio_window(mainWindow());
		return window && !window->isLoaded();
	});
}

QString RUZOriravAPI::vto_get_broadcast_state_name()
{
	return LiveStatesMap.value(VTOChannelDataAPI::instance()->currentBroadcastState());
}

QString RUZOriravAPI::vto_get_record_state_name()
{
	return RecordStatesMap.value(VTOChannelDataAPI::instance()->currentRecordState());
}

int RUZOriravAPI::vto_get_record_elapsed_seconds()
{
	return vto::frontend_api::answerOnMainThread<int>("vto_get_record_elapsed_seconds", [this] {
		VTOBasic *window = studio_window(mainWindow());
		return window ? window->getRecordSeconds() : 0;
	});
}

qint64 RUZOriravAPI::vto_get_live_start_timestamp()
{
	return vto::frontend_api::answerOnMainThread<qint64>("vto_get_live_start_timestamp", [this] {
		VTOBasic *window = studio_window(mainWindow());
		return window ? window->getStartTimeStamp() : qint64(0);
	});
}

QList<QPair<QString, QString>> RUZOriravAPI::vto_get_active_channel_share_urls()
{
	using Entries = QList<QPair<QString, QString>>;
	return vto::frontend_api::answerOnMainThread<Entries>("vto_get_active_channel_share_urls", [] {
		const VTOPlatformList active = VTOPlatformApi::instance()->getActivePlatforms();
		std::vector<const VTOPlatformBase *> platforms(active.begin(), active.end());
		std::stable_sort(platforms.begin(), platforms.end(),
				 [](const VTOPlatformBase *a, const VTOPlatformBase *b) {
					 return a->getDisplayOrder() < b->getDisplayOrder();
				 });
		Entries entries;
		for (const VTOPlatformBase *platform : platforms) {
			const QVariantMap &record = platform->getChannelInfo();
			const int type = record.value(g_data_type, int(RTMPType)).toInt();
			QString name;
			if (type >= RTMPType)
				name = QStringLiteral("Custom RTMP");
			else if (type == ChannelType)
				name = record.value(QStringLiteral("channel_name")).toString();
			QString link = record.value(g_shareUrlTemp).toString();
			if (link.isEmpty())
				link = record.value(g_shareUrl).toString();
			entries.append({link, name});
		}
		return entries;
	});
}

bool RUZOriravAPI::vto_is_torvu_channel_going_live()
{
	const QMap<QString, QVariantMap> selected =
		VTOChannelDataAPI::instance()->getCurrentSelectedChannels(ChannelType);
	const bool going = vto_get_broadcast_state_name() == QLatin1String("broadcastGo");
	return going && std::any_of(selected.cbegin(), selected.cend(), [](const QVariantMap &record) {
		       return is_video_service_channel(record.value(QStringLiteral("channel_name")).toString());
	       });
}

bool RUZOriravAPI::vto_is_rehearsal()
{
	return VTOChannelDataAPI::instance()->isRehearsal();
}

bool RUZOriravAPI::vto_get_chat_session_info(QString &liveSeqText, int &first, int &second, QString &cookie,
					     bool &singleChatChannel)
{
	struct Session {
		bool valid = false;
		int channels = 0;
		LiveSeqs seqs;
	};
	// One hop: the count and the numbers come from the same moment.
	const Session session = vto::frontend_api::answerOnMainThread<Session>("vto_get_chat_session_info", [] {
		Session s;
		s.channels = chatPlatformCount();
		s.seqs = live_seqs();
		s.valid = true;
		return s;
	});
	if (!session.valid || session.channels < 1)
		return false;
	// The signed-in record's session cookie, as the table's own cookie getter reads it.
	const QString cookieText = QString::fromUtf8(VTOLoginUserInfo::instance()->getSessionCookie());
	if (cookieText.isEmpty())
		return false;
	first = session.seqs.first;
	second = session.seqs.second;
	liveSeqText = QString::number(first);
	cookie = cookieText;
	singleChatChannel = session.channels == 1;
	return true;
}

int RUZOriravAPI::vto_get_selected_channel_count()
{
	return VTOChannelDataAPI::instance()->currentSelectedChannelsCount();
}

bool RUZOriravAPI::vto_get_output_stream_dealy_active()
{
	return vto::frontend_api::answerOnMainThread<bool>("vto_get_output_stream_dealy_active", [this] {
		OBSBasic *window = mainWindow();
		OBSOutputHandlers *outputs = window ? window->OutputHandler() : nullptr;
		if (!outputs || !*outputs)
			return false;
		return outputs->horizontalHandler()->delayActive.load();
	});
}

bool RUZOriravAPI::vto_is_zibbo_checked(bool horizontal)
{
	return vto::frontend_api::answerOnMainThread<bool>("vto_is_zibbo_checked", [horizontal] {
		const bool dual = vto_is_dual_output_on();
		if (!dual && !horizontal)
			return false;
		const VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
		for (const VTOPlatformBase *platform : VTOPlatformApi::instance()->getActivePlatforms()) {
			if (platform->getServiceType() != 10 && platform->getChannelName() != QLatin1String("ZIBBO"))
				continue;
			if (!dual)
				return true;
			const bool onHorizontal =
				store->getChannelInfoValue<int>(platform->getChannelUUID(), g_channelDualOutput,
								NoSet) == HorizontalOutput;
			if (onHorizontal == horizontal)
				return true;
		}
		return false;
	});
}

obs_output_t *RUZOriravAPI::vto_frontend_get_streaming_output_v()
{
	if (!vto_is_dual_output_on())
		return nullptr;
	return vertical_output_set().Get(OutputSlot::Stream);
}
