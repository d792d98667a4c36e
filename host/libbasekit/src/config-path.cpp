/*
 * Turns a name into a full configuration path through a builder function registered at run time;
 * until one is set, every path is empty.
 */
#include "libbasekit/basekit.h"

#include <atomic>
#include <vector>

namespace {
std::atomic<vto_config_path_builder_t> g_builder{nullptr};
constexpr size_t k_path_buffer_size = 512;
} // namespace

void vto_set_config_path_builder(vto_config_path_builder_t builder)
{
	g_builder.store(builder);
}

QString vto_config_path(const char *name)
{
	// Loaded once, so the pointer tested is the pointer called even if another thread replaces it.
	const vto_config_path_builder_t builder = g_builder.load();
	if (!builder || !name)
		return {};

	char buffer[k_path_buffer_size] = {};
	const int len = builder(buffer, sizeof(buffer), name);
	if (len <= 0)
		return {};
	if (static_cast<size_t>(len) < sizeof(buffer))
		return QString::fromUtf8(buffer, len);

	// The builder reports the full length even when it had to cut the path.
	std::vector<char> large(static_cast<size_t>(len) + 1, '\0');
	// A reported length of 600 gets 601 bytes, the last for the terminator. A second answer that
	// no longer fits gives an empty path, not a cut one.
	const int again = builder(large.data(), large.size(), name);
	if (again <= 0 || static_cast<size_t>(again) >= large.size())
		return {};
	return QString::fromUtf8(large.data(), again);
}
