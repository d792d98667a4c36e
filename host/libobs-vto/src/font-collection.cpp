#include "libobs-vto/vto-obs.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace {

// Text sources on Linux find fonts through fontconfig themselves; the
// collection only has to exist and serialise those who share it.
struct FontCollection {};

// Outlives the collection: it is destroyed while entered and left afterwards.
std::recursive_mutex g_collection_mutex;
std::unique_ptr<FontCollection> g_collection;
std::atomic<bool> g_collection_exists{false};

} // namespace

void vto_init_font_collection()
{
	std::lock_guard lock(g_collection_mutex);
	if (!g_collection)
		g_collection = std::make_unique<FontCollection>();
	g_collection_exists.store(true);
}

void vto_enter_font_collection()
{
	g_collection_mutex.lock();
}

void vto_leave_font_collection()
{
	g_collection_mutex.unlock();
}

void vto_destory_font_collection()
{
	std::lock_guard lock(g_collection_mutex);
	g_collection.reset();
	g_collection_exists.store(false);
}

bool vto_font_collection_exists()
{
	return g_collection_exists.load();
}
