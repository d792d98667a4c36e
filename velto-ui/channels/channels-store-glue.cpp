#include "channels-store-glue.hpp"

#include "ChannelsDataApi/VTOChannelDataAPI.h"

#include <obs-frontend-api.h>

#include <mutex>

namespace {

void on_frontend_event(enum obs_frontend_event event, void *)
{
	if (event == OBS_FRONTEND_EVENT_EXIT)
		VTOChannelDataAPI::instance()->exitApi();
}

} // namespace

void vto_channels_store_start()
{
	static std::once_flag once;
	std::call_once(once, [] {
		VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
		store->connectUIsignals();
		obs_frontend_add_event_callback(on_frontend_event, nullptr);
	});
}
