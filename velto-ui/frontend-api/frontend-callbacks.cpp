/*
 * Registers one table in two places, the host API and an atomic pointer here, and on destruction
 * withdraws it only where it is still current before deleting it.
 */
#include "frontend-callbacks.hpp"

#include "RUZOriravAPI.h"

#include <obs-host-api/obs-host-api.h>

#include <atomic>

namespace {
std::atomic<RUZOriravAPI *> g_callbacks{nullptr};
} // namespace

RUZOriravAPI *CreateFrontendCallbacks(OBSBasic *main)
{
	auto *api = new RUZOriravAPI(main);
	frontend_set_callbacks(api);
	obs_host_set_callbacks(api);
	return api;
}

void DestroyFrontendCallbacks(RUZOriravAPI *api)
{
	if (!api)
		return;
	// A newer window's table must survive an older window's destruction.
	if (obs_host_get_callbacks() == api)
		obs_host_set_callbacks(nullptr);
	frontend_clear_callbacks(api);
	delete api;
}

void frontend_set_callbacks(RUZOriravAPI *api)
{
	g_callbacks.store(api);
}

void frontend_clear_callbacks(RUZOriravAPI *api)
{
	// Compare and clear are one atomic step, so a table stored in between is not wiped.
	g_callbacks.compare_exchange_strong(api, nullptr);
}

RUZOriravAPI *frontend_callbacks()
{
	return g_callbacks.load();
}
