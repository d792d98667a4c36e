#include "host-api/device-id.h"
#include "host-api/frontend-callbacks.h"

#include <util/config-file.h>

#include <QUuid>

#include <mutex>

namespace {

constexpr const char *k_section = "General";
constexpr const char *k_key = "TorvuShoppingDeviceId";

} // namespace

QString vto_get_torvushopping_deviceId()
{
	static std::mutex mutex;
	static QString id;
	std::lock_guard lock(mutex);
	if (!id.isEmpty())
		return id;
	vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks();
	config_t *config = callbacks ? callbacks->obs_frontend_get_global_config() : nullptr;
	if (config) {
		const char *stored = config_get_string(config, k_section, k_key);
		const QString text = QString::fromUtf8(stored ? stored : "").trimmed();
		// A hand-edited value that is not a UUID is replaced, not sent.
		if (!QUuid::fromString(text).isNull()) {
			id = text;
			return id;
		}
	}
	id = QUuid::createUuid().toString(QUuid::WithoutBraces);
	if (config) {
		config_set_string(config, k_section, k_key, id.toUtf8().constData());
		config_save_safe(config, "tmp", nullptr);
	}
	return id;
}
