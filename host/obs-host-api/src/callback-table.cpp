#include "callback-table.h"

#include "obs-host-api/obs-host-api.h"

#include <atomic>

// Defined here so the table's vtable lives in this library only.
obs_host_callbacks::~obs_host_callbacks() = default;

namespace {
std::atomic<obs_host_callbacks *> g_table = nullptr;
}

namespace vto::hostapi {

obs_host_callbacks *currentTable()
{
	return g_table.load(std::memory_order_acquire);
}

} // namespace vto::hostapi

extern "C" {

void obs_host_set_callbacks(obs_host_callbacks *callbacks)
{
	g_table.store(callbacks, std::memory_order_release);
}

obs_host_callbacks *obs_host_get_callbacks(void)
{
	return vto::hostapi::currentTable();
}
}
