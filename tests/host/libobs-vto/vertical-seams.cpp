/*
 * Defines several libobs functions in the test program, so that calls to them arrive here first
 * and reach the real ones through dlsym. A test arms a hook, a key or a block address, and the
 * replacements act on that state and otherwise forward. bfree and bmalloc work as a pair: one
 * holds back an armed block, the other hands it out again at the same address. g_mutex guards the
 * hook, the key and the size maps.
 */
#include "vertical-seams.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace vto::test::seams {
namespace {

// RTLD_NEXT skips this program's own definition. An ordinary lookup could find the replacement
// again and recurse.
template<typename Fn> Fn next(const char *name)
{
	return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

std::mutex g_mutex;

obs_source_t *g_removed_source = nullptr;
std::thread::id g_removed_asker;
std::function<void()> g_removed_hook;

std::string g_bool_key;
std::vector<std::thread::id> g_bool_writers;

std::atomic<void *> g_reuse{nullptr};
std::atomic<void *> g_kept{nullptr};
// Word-aligned: two one-byte thread locals put the program's read-only-after-
// relocation range two bytes ahead of its data, and with some build paths
// across a page the loader cannot protect.
alignas(8) thread_local bool t_making_handler = false;
// What libobs asked for while making signal handlers: its blocks do not start
// where malloc's do, so their sizes are kept here.
std::unordered_map<void *, size_t> g_handler_blocks;

alignas(8) thread_local bool t_recording = false;
std::unordered_map<void *, size_t> g_recorded_blocks;
std::atomic<void *> g_reuse_sized{nullptr};
void *g_kept_sized = nullptr;
size_t g_kept_size = 0;

} // namespace

void onceWhenAskedIfRemoved(obs_source_t *source, std::thread::id asker, std::function<void()> hook)
{
	std::lock_guard lock(g_mutex);
	g_removed_source = source;
	g_removed_asker = asker;
	g_removed_hook = std::move(hook);
}

void watchBoolWrites(const std::string &key)
{
	std::lock_guard lock(g_mutex);
	g_bool_key = key;
	g_bool_writers.clear();
}

std::vector<std::thread::id> boolWriters()
{
	std::lock_guard lock(g_mutex);
	return g_bool_writers;
}

void reuseForNextSignalHandler(void *ptr)
{
	// Drops any block kept earlier before arming the new address.
	g_kept = nullptr;
	g_reuse = ptr;
}

// Thread local, so only allocations made by the calling thread are recorded.
void recordBlocks(bool on)
{
	t_recording = on;
}

void reuseForNextOfItsSize(void *ptr)
{
	std::lock_guard lock(g_mutex);
	g_kept_sized = nullptr;
	g_kept_size = 0;
	// An address never recorded has no known size, so it disarms the seam instead.
	g_reuse_sized = g_recorded_blocks.count(ptr) ? ptr : nullptr;
}

} // namespace vto::test::seams

using namespace vto::test::seams;

extern "C" {

bool obs_source_removed(const obs_source_t *source)
{
	static const auto real = next<bool (*)(const obs_source_t *)>("obs_source_removed");
	std::function<void()> hook;
	{
		std::lock_guard lock(g_mutex);
		// Taking the hook out under the lock makes it run once, even if it asks the same question
		// itself.
		if (g_removed_hook && source == g_removed_source && std::this_thread::get_id() == g_removed_asker)
			hook = std::exchange(g_removed_hook, nullptr);
	}
	// Runs after the lock is released, because the hook may call functions here that take the same
	// non-recursive mutex.
	if (hook)
		hook();
	return real(source);
}

void obs_data_set_bool(obs_data_t *data, const char *name, bool val)
{
	static const auto real = next<void (*)(obs_data_t *, const char *, bool)>("obs_data_set_bool");
	{
		std::lock_guard lock(g_mutex);
		if (name && !g_bool_key.empty() && g_bool_key == name)
			g_bool_writers.push_back(std::this_thread::get_id());
	}
	real(data, name, val);
}

void bfree(void *ptr)
{
	static const auto real = next<void (*)(void *)>("bfree");
	void *wanted = ptr;
	// The exchange writes to its first argument on failure, so wanted is a copy and is reset
	// before the second try.
	if (ptr && g_reuse.compare_exchange_strong(wanted, nullptr)) {
		g_kept = ptr;
		return;
	}
	wanted = ptr;
	if (ptr && g_reuse_sized.compare_exchange_strong(wanted, nullptr)) {
		std::lock_guard lock(g_mutex);
		g_kept_sized = ptr;
		g_kept_size = g_recorded_blocks[ptr];
		return;
	}
	real(ptr);
}

void *bmalloc(size_t size)
{
	static const auto real = next<void *(*)(size_t)>("bmalloc");
	if (t_recording) {
		std::lock_guard lock(g_mutex);
		// Needs the exact size, unlike the handler path below.
		if (g_kept_sized && size == g_kept_size)
			return std::exchange(g_kept_sized, nullptr);
		void *block = real(size);
		g_recorded_blocks[block] = size;
		return block;
	}
	if (!t_making_handler)
		return real(size);
	std::lock_guard lock(g_mutex);
	void *kept = g_kept.load();
	// A smaller request fits too: a kept block of 64 bytes serves one for 48.
	if (kept && g_handler_blocks.count(kept) && size <= g_handler_blocks[kept]) {
		g_kept = nullptr;
		return kept;
	}
	void *block = real(size);
	g_handler_blocks[block] = size;
	return block;
}

signal_handler_t *signal_handler_create(void)
{
	static const auto real = next<signal_handler_t *(*)()>("signal_handler_create");
	// Marks this thread's allocations as the handler's until the real call returns.
	t_making_handler = true;
	signal_handler_t *handler = real();
	t_making_handler = false;
	return handler;
}

} // extern "C"
