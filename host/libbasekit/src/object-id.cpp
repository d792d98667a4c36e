#include "libbasekit/basekit.h"

#include <QVariant>

#include <mutex>

namespace {

constexpr const char *k_object_id_property = "_vto_object_id";
std::mutex g_object_id_mutex;
quint64 g_next_object_id = 1;

} // namespace

quint64 vto_qobject_id(QObject *object)
{
	if (!object)
		return 0;
	// Two threads asking at once must not hand out two ids.
	std::lock_guard lock(g_object_id_mutex);
	const QVariant existing = object->property(k_object_id_property);
	if (existing.isValid())
		return existing.toULongLong();
	const quint64 id = g_next_object_id++;
	object->setProperty(k_object_id_property, QVariant::fromValue(id));
	return id;
}

bool vto_check_qobject_id(QObject *object, quint64 id)
{
	if (!object || id == 0)
		return false;
	std::lock_guard lock(g_object_id_mutex);
	const QVariant existing = object->property(k_object_id_property);
	return existing.isValid() && existing.toULongLong() == id;
}
