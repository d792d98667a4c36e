#include "libbasekit/basekit.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace {

// Kept beside the objects, never in them: an engine thread may ask about an
// object of the UI thread, and a check may come after the object is gone.
struct Identity {
	quint64 id = 0;
	QPointer<QObject> alive;
};

std::mutex g_mutex;
std::unordered_map<const QObject *, Identity> g_identities;
quint64 g_next_id = 1;
size_t g_sweep_at = 64;

// Entries of dead objects are dropped once the table has doubled, so it
// stays in proportion to the objects that live.
void sweep_dead()
{
	if (g_identities.size() < g_sweep_at)
		return;
	std::erase_if(g_identities, [](const auto &entry) { return entry.second.alive.isNull(); });
	g_sweep_at = std::max<size_t>(64, g_identities.size() * 2);
}

} // namespace

quint64 vto_get_qobject_id(QObject *object)
{
	if (!object)
		return 0;
	std::lock_guard lock(g_mutex);
	auto found = g_identities.find(object);
	if (found != g_identities.end() && !found->second.alive.isNull())
		return found->second.id;
	// An entry left here belonged to an earlier object at this address.
	sweep_dead();
	const quint64 id = g_next_id++;
	g_identities[object] = Identity{id, QPointer<QObject>(object)};
	return id;
}

bool vto_check_qobject_id(QObject *object, quint64 id)
{
	if (!object || id == 0)
		return false;
	std::lock_guard lock(g_mutex);
	auto found = g_identities.find(object);
	if (found == g_identities.end())
		return false;
	if (found->second.alive.isNull()) {
		g_identities.erase(found);
		return false;
	}
	return found->second.id == id;
}
