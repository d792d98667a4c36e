/*
 * Turns OBS front-end events into state requests on the channel store and ends the store when the
 * studio exits. An output event emits a sigTrySet signal, and a queued connection later hands its
 * value to the matching setter. Output events that come before vto_channels_store_connect_requests
 * has run are not seen.
 */
#include "channels-store-glue.hpp"

#include "ChannelsDataApi/ChannelCommands.h"
#include "ChannelsDataApi/VTOChannelDataAPI.h"

#include <libmsgbus/message-server.h>
#include <obs-frontend-api.h>

#include <mutex>

using namespace channel_data;

namespace {

void on_exit_event(enum obs_frontend_event event, void *)
{
	if (event == OBS_FRONTEND_EVENT_EXIT)
		VTOChannelDataAPI::instance()->exitApi();
}

void on_output_event(enum obs_frontend_event event, void *)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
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
	// Other events, a starting stream included, request no state.
	default:
		break;
	}
}

} // namespace

void vto_channels_store_connect_requests(QObject *context)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	// Queued, the setters run from the event loop of the store's thread, after the callback has
	// returned. Unique, a repeated connect adds no second delivery; Qt can check this for member
	// function slots but not for lambdas.
	const auto unique = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
	QObject::connect(store, &VTOChannelDataAPI::sigTrySetBroadcastState, store,
			 &VTOChannelDataAPI::setBroadcastState, unique);
	QObject::connect(store, &VTOChannelDataAPI::sigTrySetRecordState, store, &VTOChannelDataAPI::setRecordState,
			 unique);
	obs_frontend_add_event_callback(on_output_event, context);
	// OBS matches both callback and data pointer on removal, so context serves as a key here and
	// is not dereferenced.
	QObject::connect(context, &QObject::destroyed,
			 [context] { obs_frontend_remove_event_callback(on_output_event, context); });
}

void vto_channels_store_start()
{
	// Later calls do nothing, so the exit callback is added once.
	static std::once_flag once;
	std::call_once(once, [] {
		VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
		store->connectUIsignals();
		vto_channels_register_ipc_handler();
		obs_frontend_add_event_callback(on_exit_event, nullptr);
	});
}

void vto_channels_register_ipc_handler()
{
	vto::ipc::mainServer()->addHandler(handleIpcChannelEvent);
}
