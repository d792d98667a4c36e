#include "frontend-callbacks.hpp"

#include "OBSFrontendCallbacks.h"

#include <host-api/frontend-callbacks.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {
std::atomic<OBSFrontendCallbacks *> g_callbacks{nullptr};
std::atomic<FrontendCallbacksFactory> g_factory{nullptr};

std::mutex g_retired_mutex;
std::vector<std::unique_ptr<OBSFrontendCallbacks>> g_retired;
} // namespace

FrontendCallbacksFactory SetFrontendCallbacksFactory(FrontendCallbacksFactory factory)
{
	return g_factory.exchange(factory);
}

OBSFrontendCallbacks *CreateFrontendCallbacks(OBSBasic *main)
{
	const FrontendCallbacksFactory factory = g_factory.load();
	OBSFrontendCallbacks *api = factory ? factory(main) : new OBSFrontendCallbacks(main);
	frontend_set_callbacks(api);
	return api;
}

void RetireFrontendCallbacks(OBSFrontendCallbacks *api)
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
	std::vector<std::unique_ptr<OBSFrontendCallbacks>> released;
	std::lock_guard lock(g_retired_mutex);
	released.swap(g_retired);
}

void frontend_set_callbacks(OBSFrontendCallbacks *api)
{
	g_callbacks.store(api);
	// Also the C front-end API's table.
	vto_frontend_set_callbacks_internal(api);
}

void frontend_clear_callbacks(OBSFrontendCallbacks *api)
{
	// A failed exchange writes the current table into its first argument.
	OBSFrontendCallbacks *expected = api;
	g_callbacks.compare_exchange_strong(expected, nullptr);
	if (vto_frontend_get_callbacks() == api)
		vto_frontend_set_callbacks_internal(nullptr);
}

OBSFrontendCallbacks *frontend_callbacks()
{
	return g_callbacks.load();
}
