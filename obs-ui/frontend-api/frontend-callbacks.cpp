#include "frontend-callbacks.hpp"

#include "RUZOriravAPI.h"

#include <host-api/frontend-callbacks.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {
std::atomic<RUZOriravAPI *> g_callbacks{nullptr};

std::mutex g_retired_mutex;
std::vector<std::unique_ptr<RUZOriravAPI>> g_retired;
} // namespace

RUZOriravAPI *CreateFrontendCallbacks(OBSBasic *main)
{
	auto *api = new RUZOriravAPI(main);
	frontend_set_callbacks(api);
	return api;
}

void RetireFrontendCallbacks(RUZOriravAPI *api)
{
	if (!api)
		return;
	api->detachWindow();
	// A newer window's table must survive an older window's destruction.
	frontend_clear_callbacks(api);
	std::lock_guard lock(g_retired_mutex);
	g_retired.emplace_back(api);
}

void ReleaseRetiredFrontendCallbacks()
{
	// Deleted after the lock is let go.
	std::vector<std::unique_ptr<RUZOriravAPI>> released;
	std::lock_guard lock(g_retired_mutex);
	released.swap(g_retired);
}

void frontend_set_callbacks(RUZOriravAPI *api)
{
	g_callbacks.store(api);
	// Also the C front-end API's table.
	vto_frontend_set_callbacks_internal(api);
}

void frontend_clear_callbacks(RUZOriravAPI *api)
{
	// A failed exchange writes the current table into its first argument.
	RUZOriravAPI *expected = api;
	g_callbacks.compare_exchange_strong(expected, nullptr);
	if (vto_frontend_get_callbacks() == api)
		vto_frontend_set_callbacks_internal(nullptr);
}

RUZOriravAPI *frontend_callbacks()
{
	return g_callbacks.load();
}
