// The studio's side of the main window's outputs: its dual-output handler,
// the channels that go live and record, the platforms' and the server
// policy's answers, and the chat dock's dialog.

#include "VTOBasic.h"

#include "VTOOutputHandler.h"
#include "output-failure-reports.hpp"
#include "ui_OBSBasic.h"
#include "youtube-channel-source.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/VTOPlatformBase.h"
#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/Chat/VTOChatDialog.h"

#include <libwidgetkit/ChannelDefines.h>

#include <QElapsedTimer>
#include <QHBoxLayout>

#include <algorithm>

namespace {

// Connects the main window with the platform API, the channel store and the server policy.
// Requests mostly go straight through to one of these singletons; starting and stopping channels
// is done by emitting the store's signals or by queueing a toggle to its thread. Failures and
// aborts travel the other way, to the error dialogs and the platform's reports. This class lets
// the docks find the YouTube channel and follow its video ids without knowing the store or the
// platform, and it is registered during static initialisation, before any window exists.
class StudioYouTubeChannels final : public YouTubeChannelSource {
public:
	QVariantMap channelRecord() const override
	{
		using namespace channel_data;
		QList<QVariantMap> records = VTOChannelDataAPI::instance()->getAllChannelInfo().values();
		// Lowest display order first, with a missing order read as 0; the stable sort leaves equal
		// orders as values() gave them. With two YouTube channels at orders 3 and 1, the one at 1
		// is returned.
		std::stable_sort(records.begin(), records.end(), [](const QVariantMap &a, const QVariantMap &b) {
			return a.value(g_displayOrder, 0).toInt() < b.value(g_displayOrder, 0).toInt();
		});
		// A match needs both the name, in any letter case, and the ChannelType data type. An empty
		// map tells the caller that there is none.
		for (const QVariantMap &record : records)
			if (record.value(QStringLiteral("channel_name"))
				    .toString()
				    .contains(QLatin1String("YouTube"), Qt::CaseInsensitive) &&
			    record.value(g_data_type, int(NoType)).toInt() == ChannelType)
				return record;
		return {};
	}

	void followVideoIds(QObject *context, std::function<void(bool, const QString &)> receive) override
	{
		// The connection belongs to context: it ends when context is destroyed, and receive runs
		// in context's thread from its event loop. Without a YouTube platform nothing is
		// connected.
		if (VTOPlatformYoutube *youtube = VTOPlatformApi::instance()->getPlatformYoutube())
			QObject::connect(
				youtube, &VTOPlatformYoutube::receiveVideoId, context,
				[receive](bool isNewCreate, const QString &video) { receive(isNewCreate, video); },
				Qt::QueuedConnection);
	}
};

// Set while the studio is in the process, whichever window a dock is made for.
const struct StudioYouTubeChannelsSetter {
	StudioYouTubeChannelsSetter()
	{
		// Static because set() is given its address, which has to stay valid after this
		// constructor returns.
		static StudioYouTubeChannels channels;
		YouTubeChannelSource::set(&channels);
	}
} g_youtube_channels_setter;

VTOPlatformApi *platforms()
{
	return VTOPlatformApi::instance();
}

VTOChannelDataAPI *channel_store()
{
	return VTOChannelDataAPI::instance();
}

} // namespace

VTOOutputHandler *VTOBasic::OutputHandler() const
{
	// An unchecked cast, sound only because makeOutputHandlers() creates a VTOOutputHandler. If
	// that method returns another class, this one must change with it.
	return static_cast<VTOOutputHandler *>(OBSBasic::OutputHandler());
}

OBSOutputHandlers *VTOBasic::makeOutputHandlers()
{
	return new VTOOutputHandler();
}

void VTOBasic::followChannelOutputEvents()
{
	followOutputEvents();
}

void VTOBasic::liveEnded()
{
	platforms()->onLiveEnded();
}

void VTOBasic::reportLiveAbort(int reasonKind, int detailKind, int code, const QVariantMap &info)
{
	VTOPlatformApi *platform = platforms();
	// Both texts are built from the same info, while the code is passed on unchanged.
	const QString reason = platform->getLiveAbortReason(reasonKind, info);
	const QString detail = platform->getLiveAbortDetail(detailKind, info);
	platform->sendLiveAbortAnalog(reason, detail, code);
}

void VTOBasic::reportRecordAbort(const QString &reason, int code)
{
	platforms()->sendRecordAnalog(false, reason, code);
}

bool VTOBasic::canvasHasLive(bool vertical) const
{
	// A live sequence number of 0 or less means that this canvas has no live.
	return VTOPlatformVelto::instance()->liveSeq(vertical) > 0;
}

void VTOBasic::showStreamOutputFailure(int code, const QString &lastError, bool vertical)
{
	showStreamOutputError(this, code, lastError, vertical, this);
}

void VTOBasic::showRecordOutputFailure(int code, const QString &lastError)
{
	showRecordOutputError(this, code, lastError, this);
}

void VTOBasic::showReplayBufferFailure(int code, const QString &lastError)
{
	showReplayBufferError(this, code, lastError, this);
}

void VTOBasic::endLivesForExit()
{
	QElapsedTimer exitStop;
	// Started before the stop, so the time the stop takes comes off the wait. If the bound were
	// 5000 ms, a stop of 1200 ms would leave 3800, and one of 6000 ms would leave 0 rather than a
	// negative wait.
	exitStop.start();
	platforms()->ensureStopOutput();
	// The back end hears the live end before the network stops with the
	// process; the stop and this wait share one bound.
	VTOPlatformVelto::instance()->waitForPendingEnds(
		std::max<int>(0, VTOPlatformApi::k_exit_stop_timeout_ms - int(exitStop.elapsed())));
}

bool VTOBasic::channelsLive()
{
	return channel_store()->isLiving();
}

bool VTOBasic::channelsRecording()
{
	return channel_store()->isRecording();
}

bool VTOBasic::channelsLivingOrRecording()
{
	const VTOChannelDataAPI *store = channel_store();
	return store && store->isLivingOrRecording();
}

void VTOBasic::startChannelsLive()
{
	// Only the signal is emitted here; whatever is connected to the store's signal starts the
	// live.
	emit channel_store()->toStartBroadcast();
}

void VTOBasic::stopChannelsLive()
{
	// Names both outputs, so the stop is not limited to one canvas.
	emit channel_store()->toStopBroadcast(DualOutputBoth);
}

void VTOBasic::startChannelsRecord()
{
	emit channel_store()->toStartRecord();
}

void VTOBasic::stopChannelsRecord()
{
	emit channel_store()->toStopRecord();
}

void VTOBasic::toggleChannelsLive()
{
	// On the store's thread, after the menu that asked has closed.
	VTOChannelDataAPI *store = channel_store();
	QMetaObject::invokeMethod(
		store, [store] { store->toggleStreaming(); }, Qt::QueuedConnection);
}

void VTOBasic::toggleChannelsRecord()
{
	// Queued for the same reason as the live toggle above.
	VTOChannelDataAPI *store = channel_store();
	QMetaObject::invokeMethod(
		store, [store] { store->toggleRecording(); }, Qt::QueuedConnection);
}

bool VTOBasic::streamsToTwitchWhip() const
{
	return platforms()->isTwitchWhip();
}

bool VTOBasic::platformActiveByType(int type) const
{
	return platforms()->isPlatformActiveByType(type);
}

bool VTOBasic::singleSrtOrRistChannel() const
{
	return platforms()->isSingleSrtOrRistChannel();
}

int VTOBasic::liveStatus() const
{
	const VTOPlatformApi *platform = platforms();
	// Without a platform API the status reads as 0.
	return platform ? platform->getLiveStatus() : 0;
}

QList<OBSBasic::LivePlatform> VTOBasic::activeLivePlatforms() const
{
	QList<LivePlatform> list;
	for (const VTOPlatformBase *platform : platforms()->getActivePlatforms()) {
		// Null entries are dropped, so the list can be shorter than the one getActivePlatforms()
		// returns.
		if (!platform)
			continue;
		list.append({platform->getChannelUUID(), platform->getChannelName(), platform->getFixPlatformName(),
			     platform->getChannelType(), platform->isActive});
	}
	return list;
}

QVariantMap VTOBasic::policyStreamServices() const
{
	return VTOSyncServerManager::instance()->getStreamService();
}

QString VTOBasic::policyTwitchWhipServer() const
{
	return VTOSyncServerManager::instance()->getTwitchWhipServer();
}

std::vector<std::pair<QString, QString>> VTOBasic::twitchServers() const
{
	return getTwitchServerList();
}

QString VTOBasic::channelRtmpUrl(const QString &uuid) const
{
	return channel_store()->getChannelInfoValue<QString>(uuid, channel_data::g_channelRtmpUrl, QString());
}

void VTOBasic::setChannelRtmpUrl(const QString &uuid, const QString &url)
{
	// Writes the same key that channelRtmpUrl() reads.
	channel_store()->setChannelInfoValue(uuid, channel_data::g_channelRtmpUrl, url);
}

bool VTOBasic::watermarkEnabled() const
{
	// Without a global config the watermark counts as on. With one, config_get_bool() gives false
	// for a key that has neither a value nor a default, so the on state then depends on the
	// registered default.
	config_t *global = VTOPlatformApi::globalConfig();
	// The application's default is on.
	return !global || config_get_bool(global, "General", "Watermark");
}

QJsonObject VTOBasic::policyOutro() const
{
	return VTOSyncServerManager::instance()->getOutroObject();
}

QVariantMap VTOBasic::policyOutroResources(const QString &platform) const
{
	return VTOSyncServerManager::instance()->getOutroResLocalPathAndText(platform);
}

QJsonObject VTOBasic::policyWatermark() const
{
	return VTOSyncServerManager::instance()->getWatermarkObject();
}

QString VTOBasic::policyWatermarkPath(const QString &platform) const
{
	return VTOSyncServerManager::instance()->getWaterMarkResLocalPath(platform);
}

void VTOBasic::installChatDialog()
{
	QWidget *place = ui->chatWidget;
	auto *dialog = new VTOChatDialog(place->parentWidget());
	dialog->setObjectName(place->objectName());
	// replaceWidget() hands back the old layout item, which the caller owns, but leaves the old
	// widget alive; so the item is deleted here and the widget on the next line. The object name
	// is copied before that, while the old widget still exists.
	delete ui->horizontalLayout_31->replaceWidget(place, dialog);
	delete place;
	// The ui pointer would otherwise still point at the deleted placeholder.
	ui->chatWidget = dialog;
}
