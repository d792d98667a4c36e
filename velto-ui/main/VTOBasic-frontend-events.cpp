// The controller's reactions to libobs' and the host's front-end events,
// the state names it sends to the host, and the diagnostics workers.

#include "VTOBasic.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "app-access.hpp"
#include "scene/VTOSceneListView.h"

#include "scene-collection/VTOSceneitemMapManager.h"

#include "VTOInfoCollector.h"
#include "VTOOutputHandler.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "analytics-report.hpp"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/RUZOriravAPI.h"
#include "frontend-event-state.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "platform-viewer-count.hpp"

#include <host-api/frontend-events.h>
#include <host-api/toast.h>
#include <libobs-vto/vertical-canvas.h>
#include <obs-frontend-api.h>

#include <QCoreApplication>

namespace {

constexpr int k_toast_ms = 5000;

bool mixer_hidden(obs_source_t *source)
{
	OBSDataAutoRelease priv = obs_source_get_private_settings(source);
	return obs_data_get_bool(priv, "mixer_hidden");
}

void show_hidden_audio_toast(bool forStream)
{
	config_t *global = global_config();
	if (forStream && global && config_get_bool(global, "BasicWindow", "RecordWhenStreaming"))
		return;
	bool hidden = false;
	obs_enum_sources(
		[](void *data, obs_source_t *source) {
			log_info(false, "audio-mixer", __FILE__, __LINE__, "SourceMixerHidden");
			if (!mixer_hidden(source))
				return true;
			*static_cast<bool *>(data) = true;
			return false;
		},
		&hidden);
	if (!hidden)
		return;
	vto_toast_message(VTO_TOAST_WARNING, lookup_text("hide.audio.toast"), k_toast_ms);
	log_info(false, "main/notice", __FILE__, __LINE__, "The Audio Mixer has an audio project set to 'Hide'.");
}

void stream_starting_notices()
{
	const QStringList names = chatPlatformNames();
	if (!names.isEmpty()) {
		QStringList shown = names;
		shown.removeAll(QStringLiteral("TORVU Cloud B2B"));
		if (!hasChatSource() && !shown.isEmpty())
			vto_toast_message(VTO_TOAST_WARNING,
					  lookup_text("Chat.Toast.NoChatSource.WhenStreaming").arg(shown.join(",")),
					  k_toast_ms);
	} else if (hasChatSource()) {
		vto_toast_message(VTO_TOAST_WARNING,
				  lookup_text("Chat.Toast.ChatSource.NoSupportChannel.WhenStreaming"), k_toast_ms);
	}

	if (!vto_frontend_get_dispatch_js_event_cb())
		return;
	VTOPlatformVelto *velto = VTOPlatformVelto::instance();
	const QByteArray setting = chat_setting_message(chatPlatformCount() == 1, velto->liveSeq(false),
							velto->liveSeq(true), vto_get_velto_cookie_value("QUIB_SES"));
	const QByteArray logged = chat_setting_message_for_log(setting);
	log_info(false, "Chat-Source", __FILE__, __LINE__, "chatEvent: %s", logged.constData());
	// It carries the session cookie: no page of a plug-in or a source gets it.
	vto_frontend_dispatch_own_pages(QStringLiteral("chatEvent"), QString::fromUtf8(setting));

	const QByteArray liveStart = live_start_message();
	log_info(false, "Chat-Source", __FILE__, __LINE__, "chatEvent: %s", liveStart.constData());
	vto_frontend_call_dispatch_js_event_cb(QStringLiteral("chatEvent"), QString::fromUtf8(liveStart));
	log_info(false, "ViewCount-Source", __FILE__, __LINE__, "viewerCountEvent: %s", liveStart.constData());
	vto_frontend_call_dispatch_js_event_cb(QStringLiteral("viewerCountEvent"), QString::fromUtf8(liveStart));
}

void dispatch_state(VTOBasic *main, int event, const QString &name)
{
	if (RUZOriravAPI *api = main->getApi())
		api->dispatchHostEvent(event, {name});
}

} // namespace

void VTOBasic::registerFrontendEvents()
{
	obs_frontend_add_event_callback(frontendEventHandler, this);
	vto_frontend_add_event_callback(hostFrontendEventHandler, this);
	vto_frontend_add_event_callback(onStudioModeHostEvent, this);
	VTOSceneitemMapManager::instance()->registerFrontendEvents();
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	connect(store, &VTOChannelDataAPI::liveStateChanged, this,
		[this](int state) { dispatch_state(this, VTO_FRONTEND_EVENT_STREAM_STATE, stream_state_name(state)); });
	connect(store, &VTOChannelDataAPI::recordingChanged, this,
		[this](int state) { dispatch_state(this, VTO_FRONTEND_EVENT_RECORD_STATE, record_state_name(state)); });
	connect(VTOPlatformApi::instance(), &VTOPlatformApi::sendWebChatDataJsonObject, this, &feed_chat_overlays);
}

void VTOBasic::unregisterFrontendEvents()
{
	obs_frontend_remove_event_callback(frontendEventHandler, this);
	vto_frontend_remove_event_callback(hostFrontendEventHandler, this);
	vto_frontend_remove_event_callback(onStudioModeHostEvent, this);
}

void VTOBasic::frontendEventHandler(enum obs_frontend_event event, void *data)
{
	auto *main = static_cast<VTOBasic *>(data);
	const auto now = std::chrono::steady_clock::now();
	switch (event) {
	case OBS_FRONTEND_EVENT_STREAMING_STARTING:
		stream_starting_notices();
		break;
	case OBS_FRONTEND_EVENT_STREAMING_STARTED:
		tell_chat_overlays_live(true);
		show_hidden_audio_toast(true);
		report_runtime_stats(3, now);
		emit main->outputStateChanged();
		main->startDiagnostics("Start Streaming");
		break;
	case OBS_FRONTEND_EVENT_STREAMING_STOPPED:
		report_runtime_stats(4, now);
		dispatch_live_end_event();
		emit main->outputStateChanged();
		main->startDiagnostics("Stop Streaming");
		break;
	case OBS_FRONTEND_EVENT_RECORDING_STARTED:
		show_hidden_audio_toast(false);
		report_runtime_stats(5, now);
		if (!main->monitorToastShown && hasMonitoredAudioSource()) {
			main->monitorToastShown = true;
			vto_toast_message(VTO_TOAST_WARNING, lookup_text("living.rec.has.monitor"), k_toast_ms);
		}
		emit main->outputStateChanged();
		main->startDiagnostics("Start Recording");
		break;
	case OBS_FRONTEND_EVENT_RECORDING_STOPPED:
		report_runtime_stats(6, now);
		emit main->outputStateChanged();
		main->startDiagnostics("Stop Recording");
		break;
	case OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED:
		main->CheckStickerSource();
		updatePlatformViewerCount();
		main->startDiagnostics("Scene Collection Changed");
		if (config_t *global = App() ? App()->GlobalConfig() : nullptr)
			config_save_safe(global, "tmp", nullptr);
		VTOSceneitemMapManager::instance()->refreshAllScenesMapping();
		VTOSceneitemMapManager::instance()->updateMappedScenes();
		main->showPendingSceneDisplayTip();
		break;
	case OBS_FRONTEND_EVENT_SCENE_CHANGED:
		VTOSceneitemMapManager::instance()->refreshCurrentSceneMapping();
		main->refreshDualOutputVisIcons();
		// The strips take the new scene's order once the change is through.
		QMetaObject::invokeMethod(main, &VTOBasic::ReorderAudioMixer, Qt::QueuedConnection);
		break;
	case OBS_FRONTEND_EVENT_REPLAY_BUFFER_STARTED:
	case OBS_FRONTEND_EVENT_REPLAY_BUFFER_STOPPED:
	case OBS_FRONTEND_EVENT_VIRTUALCAM_STARTED:
	case OBS_FRONTEND_EVENT_VIRTUALCAM_STOPPED:
		emit main->outputStateChanged();
		break;
	case OBS_FRONTEND_EVENT_FINISHED_LOADING:
		main->CheckStickerSource();
		// Overlays loaded with the collection were told to wait while it loaded.
		tell_chat_overlays_live(obs_frontend_streaming_active());
		break;
	case OBS_FRONTEND_EVENT_PROFILE_CHANGED:
		if (VTOSceneListView *list = qobject_cast<VTOSceneListView *>(main->SceneList()))
			list->RefreshSceneThumbnail();
		break;
	default:
		break;
	}
}

void VTOBasic::hostFrontendEventHandler(int event, const QVariantList &, void *data)
{
	auto *main = static_cast<VTOBasic *>(data);
	VTOOutputHandler *outputs = main->OutputHandler();
	const bool replayActive = outputs && outputs->horizontalHandler() && outputs->replayBufferActiveFlag();
	switch (event) {
	case VTO_FRONTEND_EVENT_LIVE_STATUS_LIVING:
		if (!replayActive)
			log_info(false, "main/hotkeys", __FILE__, __LINE__,
				 "Auto start replay buffer on stream or record started");
		break;
	case VTO_FRONTEND_EVENT_LIVE_ENDED: {
		main->monitorToastShown = false;
		VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
		if (!store->isLiving() && !store->isRecording() && replayActive) {
			log_info(false, "main/hotkeys", __FILE__, __LINE__,
				 "Auto save replay buffer on stream or record stopped");
			QMetaObject::invokeMethod(main, "StopReplayBuffer", Qt::DirectConnection);
		}
		break;
	}
	case VTO_FRONTEND_EVENT_REHEARSAL_TO_LIVE:
		main->enterLiveUiState();
		VTOPlatformApi::instance()->startMaxLiveTimers();
		break;
	case VTO_FRONTEND_EVENT_LIVE_END_MESSAGE:
		dispatch_live_end_event();
		break;
	case VTO_FRONTEND_EVENT_SCENE_COLLECTION_ABOUT_TO_SWITCH:
		main->hideOtherInteractions(nullptr);
		break;
	case VTO_FRONTEND_EVENT_DUAL_OUTPUT_ON:
		main->refreshDualOutputVisIcons();
		break;
	case VTO_FRONTEND_EVENT_DUAL_OUTPUT_OFF: {
		main->refreshDualOutputVisIcons();
		// The groups' bounds are those of their horizontal items again.
		obs_enum_scenes(
			[](void *, obs_source_t *source) {
				vto_scene_enum_items_all(
					obs_scene_from_source(source),
					[](obs_scene_t *, obs_sceneitem_t *item, void *) {
						if (obs_sceneitem_is_group(item)) {
							obs_sceneitem_defer_group_resize_begin(item);
							obs_sceneitem_defer_group_resize_end(item);
						}
						return true;
					},
					nullptr);
				return true;
			},
			nullptr);
		break;
	}
	default:
		break;
	}
}

void VTOBasic::showPendingSceneDisplayTip()
{
	// Before the first show the frame's own duties show it.
	if (!sceneDisplayTipPending || !isVisible())
		return;
	sceneDisplayTipPending = false;
	message_box_information(this, lookup_text("Alert.Title"), lookup_text("Scene.Realtime.Limit.Tips"));
}

QString VTOBasic::currentStreamStateName() const
{
	return stream_state_name(VTOChannelDataAPI::instance()->currentBroadcastState());
}

QString VTOBasic::currentRecordStateName() const
{
	return record_state_name(VTOChannelDataAPI::instance()->currentRecordState());
}

// ---- diagnostics workers ----

void VTOBasic::startDiagnostics(const char *caption)
{
	std::shared_ptr<DiagnosticsState> state = diagnostics;
	if (state->stopping)
		return;
	// Finished workers are joined here, so the list stays short.
	std::erase_if(diagnosticsWorkers, [](DiagnosticsWorker &worker) {
		if (!worker.done->load())
			return false;
		worker.thread.join();
		return true;
	});
	{
		std::lock_guard lock(state->mutex);
		state->running++;
	}
	auto done = std::make_shared<std::atomic<bool>>(false);
	// The scenes are read here: the window's state is not the worker's to ask.
	VTOInfoScenes scenes;
	{
		OBSSourceAutoRelease live = obs_frontend_get_current_scene();
		scenes.live = OBSGetWeakRef(live);
		OBSSceneAutoRelease edit = GetCurrentScene();
		scenes.edit = OBSGetWeakRef(obs_scene_get_source(edit));
	}
	std::thread thread([state, done, scenes, message = std::string(caption)] {
		VTOInfoCollector::dump(message, scenes, nullptr, &state->stopping);
		std::lock_guard lock(state->mutex);
		state->running--;
		done->store(true);
		state->changed.notify_all();
	});
	diagnosticsWorkers.push_back({std::move(thread), done});
}

bool VTOBasic::awaitDiagnostics(std::chrono::milliseconds timeout)
{
	std::shared_ptr<DiagnosticsState> state = diagnostics;
	state->stopping = true;
	bool finished;
	{
		std::unique_lock lock(state->mutex);
		finished = state->changed.wait_for(lock, timeout, [&] { return state->running == 0; });
	}
	// A worker past the bound keeps its own state and reads no more of
	// the engine once it sees the stop.
	for (DiagnosticsWorker &worker : diagnosticsWorkers) {
		if (worker.done->load())
			worker.thread.join();
		else
			worker.thread.detach();
	}
	diagnosticsWorkers.clear();
	if (!finished)
		log_warn(false, "main/main-frame", __FILE__, __LINE__,
			 "diagnostics still running at close; left to finish on their own");
	return finished;
}
