#include "frontend-callbacks.hpp"

#include <atomic>

namespace {
std::atomic<RUZOriravAPI *> g_callbacks{nullptr};
} // namespace

void frontend_set_callbacks(RUZOriravAPI *api)
{
	g_callbacks.store(api);
}

void frontend_clear_callbacks(RUZOriravAPI *api)
{
	g_callbacks.compare_exchange_strong(api, nullptr);
}

RUZOriravAPI *frontend_callbacks()
{
	return g_callbacks.load();
}
