/*
 * Connects the channel store to the main window's strip, the output events, the host's own events
 * and the channel messages of sub-processes. initChannelUI builds the strip and registers the
 * callbacks; the host's start event later queues initChannelsData onto the store, which registers
 * the service handlers, loads the cached channels and asks for a refresh. Output events travel as
 * queued signals that the store turns into its live and record states. The version question and
 * the settings dialogs read the same store.
 */
#include "ChannelStartup.h"
#include "app-access.hpp"

#include "ChannelCommands.h"
#include "ChannelCommonFunctions.h"
#include "VTOChannelDataAPI.h"
#include "VTOChannelsArea.h"
#include "VTOIPCHandler.h"
#include "channels/ChannelsSetting/ChannelsSettingsWidget.h"
#include "log/log-wrappers.hpp"
#include "main/VTOApp.h"
#include "main/VTOMainView.h"
#include "main/studio-window-calls.hpp"
#include "obs-app.hpp"
#include "scene/scene-subprocess-events.h"
#include "window-basic-main-handle.hpp"

#include <host-api/frontend-events.h>
#include <host-api/host-api.h>
#include <libmsgbus/message-server.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOAlertView.h>
#include <obs-frontend-api.h>

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLayout>
#include <QScopeGuard>

#include <algorithm>
#include <mutex>

using namespace channel_data;

namespace {

constexpr const char *k_module = "Channels";
// host-api's front-end events.
constexpr int k_host_event_sign_out = 1;
constexpr int k_host_event_started = 5;
// libmsgbus's sub-process event of a channel message.
constexpr int k_subprocess_channel_event = 8;

void on_obs_event(enum obs_frontend_event event, void *data)
{
	onObsFrontendEvent(int(event), data);
}

// A test window: the store follows its outputs, but the process keeps its
// store when the window goes, so the exit is not passed on.
void on_obs_event_without_exit(enum obs_frontend_event event, void *data)
{
	if (event != OBS_FRONTEND_EVENT_EXIT)
		onObsFrontendEvent(int(event), data);
}

// The message may arrive as a JSON object or as a variant map, so both forms are brought to one
// object here. A missing "msg" gives an empty object and a missing "type" gives 0.
void pass_channel_message(int, int, const QVariantHash &parameters)
{
	const QVariant msg = parameters.value(QStringLiteral("msg"));
	const QJsonObject object = msg.metaType() == QMetaType::fromType<QJsonObject>()
					   ? msg.toJsonObject()
					   : QJsonObject::fromVariantMap(msg.toMap());
	handleIpcChannelEvent(parameters.value(QStringLiteral("type")).toInt(), object);
}

QString text_of(const char *key)
{
	return QString::fromUtf8(vto_translate(key));
}

} // namespace

QWidget *getMainWindow()
{
	return main_window_widget(main_window());
}

bool initChannelUI()
{
	VTOMainView *view = VTOApp::getMainView();
	QWidget *host = view ? view->getChannelsArea() : nullptr;
	if (!host)
		return false;
	// A frame holds one strip, however often its start-up work runs.
	if (host->findChild<VTOChannelsArea *>())
		return true;
	// The store's wiring is made once (a reset of the store undoes it); its
	// callbacks live as long as the process; a later main window (a test's)
	// only gets its own strip and host events.
	VTOChannelDataAPI::instance()->connectUIsignals();
	// Later main windows come through here too; without the flag each would add the launcher
	// handler again.
	static std::once_flag once;
	std::call_once(once, [] {
		registerLauncherMessageHandler();
		// This may already have run before there was a strip; its own flag then makes the call do
		// nothing.
		followOutputEvents();
	});
	auto *layout = new QHBoxLayout(host);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	// Made in its host: moving the built strip there would restyle all of it.
	layout->addWidget(new VTOChannelsArea(host));
	// A failure is only logged: the strip is already in place, so the result stays true.
	if (!vto_frontend_add_event_callback(onHostFrontendEvent, nullptr))
		log_warn(false, k_module, __FILE__, __LINE__, "no front-end table: sign-out and start-up go unheard");
	return true;
}

void registerLauncherMessageHandler()
{
	// The same function receives what pass_channel_message forwards, so both message routes end in
	// one place.
	vto::ipc::mainServer()->addHandler(handleIpcChannelEvent);
}

void followOutputEvents()
{
	static std::once_flag once;
	std::call_once(once, [] {
		VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
		// Queued, so the state is set from the store's own event loop and not inside the output's
		// callback. Unique, because followOutputEventsWhile makes the same two connections, and a
		// doubled one would set each state twice.
		const auto unique = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
		QObject::connect(store, &VTOChannelDataAPI::sigTrySetBroadcastState, store,
				 &VTOChannelDataAPI::setBroadcastState, unique);
		QObject::connect(store, &VTOChannelDataAPI::sigTrySetRecordState, store,
				 &VTOChannelDataAPI::setRecordState, unique);
		obs_frontend_add_event_callback(on_obs_event, nullptr);
	});
}

void followOutputEventsWhile(QObject *context)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const auto unique = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
	QObject::connect(store, &VTOChannelDataAPI::sigTrySetBroadcastState, store,
			 &VTOChannelDataAPI::setBroadcastState, unique);
	QObject::connect(store, &VTOChannelDataAPI::sigTrySetRecordState, store, &VTOChannelDataAPI::setRecordState,
			 unique);
	obs_frontend_add_event_callback(on_obs_event_without_exit, context);
	// Removal must name the same function and data pointer as the registration. The context is
	// already being destroyed at this point, so its pointer serves only as that key and is not
	// dereferenced. The two store connections stay.
	QObject::connect(context, &QObject::destroyed,
			 [context] { obs_frontend_remove_event_callback(on_obs_event_without_exit, context); });
}

void onObsFrontendEvent(int event, void *)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	// Only events with a case here change a state; STREAMING_STARTING, for one, falls to the
	// default and leaves the live state alone.
	switch (event) {
	case OBS_FRONTEND_EVENT_STREAMING_STARTED:
		emit store->sigTrySetBroadcastState(LiveBroadcasting);
		break;
	case OBS_FRONTEND_EVENT_STREAMING_STOPPING:
		emit store->sigTrySetBroadcastState(LiveStopping);
		break;
	case OBS_FRONTEND_EVENT_STREAMING_STOPPED:
		emit store->sigTrySetBroadcastState(LiveStopped);
		break;
	case OBS_FRONTEND_EVENT_RECORDING_STARTING:
		emit store->sigTrySetRecordState(RecordStarting);
		break;
	case OBS_FRONTEND_EVENT_RECORDING_STARTED:
		emit store->sigTrySetRecordState(RecordStarted);
		break;
	case OBS_FRONTEND_EVENT_RECORDING_STOPPING:
		emit store->sigTrySetRecordState(RecordStopping);
		break;
	case OBS_FRONTEND_EVENT_RECORDING_STOPPED:
		emit store->sigTrySetRecordState(RecordStopped);
		break;
	case OBS_FRONTEND_EVENT_EXIT:
		// Directly: the store's thread may be busy, and exitApi bounds its waits.
		store->exitApi();
		break;
	default:
		break;
	}
}

void onHostFrontendEvent(int event, const QList<QVariant> &, void *)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	switch (event) {
	case k_host_event_sign_out:
		// The order matters: saving after clearing writes the emptied store, so the signed-out
		// user's channels are not kept.
		store->clearAll();
		store->saveData();
		break;
	case k_host_event_started:
		// Queued with the store as context, because initChannelsData has to run on the store's
		// thread, whichever thread reports the start.
		QMetaObject::invokeMethod(store, &initChannelsData, Qt::QueuedConnection);
		break;
	default:
		break;
	}
}

void initChannelsData()
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	emit store->holdOnChannelArea(true);
	// Lifts the hold on any way out of the function, after the refresh signal below has been
	// emitted.
	const auto release = qScopeGuard([store] { emit store->holdOnChannelArea(false); });

	store->registerPlatformHandlers();

	static std::once_flag registered;
	// The start event can come more than once in a process, while these handlers must be added a
	// single time.
	std::call_once(registered, [] {
		VTOIPCHandler *registry = VTOIPCHandler::instance();
		// The scene list starts no sub-process of its own here, so it only logs their events.
		registry->addHandler(k_subprocess_channel_event, onSceneListSubprocessEvent);
		registry->addHandler(k_subprocess_channel_event, pass_channel_message);
		registry->addHandler(k_subprocess_channel_event, ipc_message_debug_log);
	});

	store->loadCachedChannels();
	// While this is false, syncRtmpChannel sends nothing to the back end.
	store->setInitialized(false);
	store->prepareDefaultPlatforms();
	emit store->sigRefreshAllChannels();
}

bool checkPlatformVersionAndAlert(const QStringList &platforms, QWidget *parent)
{
	if (platforms.isEmpty())
		return true;
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	// One platform that must be updated makes the whole question a forced one. With two outdated
	// platforms and one of them forced, Cancel returns false and going live stops; with neither
	// forced, Cancel returns true. Yes returns false in both cases, since the update takes over.
	bool forced = false;
	QStringList outdated;
	// Every answer first: naming a platform may reload the whole policy.
	for (const QString &platform : platforms) {
		const auto [needForceUpdate, supported] = store->checkPlatformVersion(platform);
		if (supported)
			continue;
		outdated.append(platform);
		forced = forced || needForceUpdate;
	}
	if (outdated.isEmpty())
		return true;

	// A platform not among the defaults sorts first.
	const QStringList defaults = getDefaultPlatforms();
	// With defaults A, B and outdated B, X, A the indexes are 1, -1 and 0, which gives X, A, B.
	// Being stable, the sort leaves several unlisted platforms in the order they were asked for.
	std::stable_sort(outdated.begin(), outdated.end(), [&defaults](const QString &a, const QString &b) {
		return defaults.indexOf(a) < defaults.indexOf(b);
	});
	QStringList names;
	for (const QString &platform : outdated)
		names.append(translatePlatformName(platform));

	const QString text =
		text_of(forced ? "Channels.needUpdate" : "Channels.suggestUpdate").arg(names.join(QLatin1Char(',')));
	const auto answer =
		VTOAlertView::question(parent, text_of("Alert.Title"), text,
				       QDialogButtonBox::Yes | QDialogButtonBox::Cancel, QDialogButtonBox::NoButton);
	if (answer == QDialogButtonBox::Yes) {
		studio_update_app(forced);
		return false;
	}
	return !forced;
}

void showChannelsSetting(int filterIndex)
{
	ChannelsSettingsWidget dialog(getMainWindow());
	dialog.setChannelsInfo(VTOChannelDataAPI::instance()->getAllChannelInfo(), filterIndex);
	// Runs its own event loop, so the call returns only once the dialog is closed.
	dialog.exec();
}

void showChannelsSetting(const QString &platformName)
{
	ChannelsSettingsWidget dialog(getMainWindow());
	dialog.setChannelsInfo(VTOChannelDataAPI::instance()->getAllChannelInfo(), platformName);
	dialog.exec();
}
