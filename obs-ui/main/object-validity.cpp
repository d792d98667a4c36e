#include "object-validity.hpp"

#include <QObject>

#include <atomic>
#include <mutex>
#include <unordered_set>

namespace {

std::mutex g_mutex;
std::unordered_set<const QObject *> g_invalid;
// notify asks for every event: the set is looked at only when not empty.
std::atomic<size_t> g_invalid_count{0};

void forget(const QObject *object)
{
	std::lock_guard lock(g_mutex);
	g_invalid.erase(object);
	g_invalid_count = g_invalid.size();
}

} // namespace

bool vto_object_is_valid(QObject *object)
{
	if (!object)
		return false;
	if (g_invalid_count.load(std::memory_order_relaxed) == 0)
		return true;
	std::lock_guard lock(g_mutex);
	return g_invalid.find(object) == g_invalid.end();
}

void vto_mark_object_invalid(QObject *object)
{
	if (!object)
		return;
	{
		std::lock_guard lock(g_mutex);
		if (!g_invalid.insert(object).second)
			return;
		g_invalid_count = g_invalid.size();
	}
	// A later object at the same address starts out valid.
	QObject::connect(object, &QObject::destroyed, [object]() { forget(object); });
}

void vto_mark_object_valid(QObject *object)
{
	forget(object);
}
