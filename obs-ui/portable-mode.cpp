#include "portable-mode.hpp"

#include <atomic>

namespace {
// Atomic because the host library builds configuration paths from its own
// threads too.
std::atomic<bool> g_portable_mode{false};
} // namespace

bool is_portable_mode()
{
	return g_portable_mode.load(std::memory_order_relaxed);
}

void set_portable_mode(bool portable)
{
	g_portable_mode.store(portable, std::memory_order_relaxed);
}
