/*
 * Holds the hooks and shared values that the studio hands to its modules: the config path builder,
 * the translator and the gcc text. The two hooks are atomics that may be unset, and each reader
 * has an answer for that case. Network and output questions go to the front-end table when there
 * is one.
 */
#include "host-api/host-api.h"

#include "host-api/frontend-callbacks.h"
#include "host-api/settings.h"

#include <libbasekit/basekit.h>
#include <libbasekit/network-state.h>
#include <libjournal/journal.h>

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <atomic>
#include <mutex>

namespace {
std::atomic<vto_config_path_cb> g_config_path_cb{nullptr};
std::atomic<vto_translate_cb> g_translate_cb{nullptr};
std::mutex g_gcc_mutex;
QString g_gcc;
} // namespace

void vto_set_gcc(const QString &code)
{
	const QByteArray text = code.toUtf8();
	{
		std::lock_guard lock(g_gcc_mutex);
		g_gcc = code;
	}
	vto_add_global_field("gcc", text.constData(), 0);
}

QString vto_get_gcc()
{
	std::lock_guard lock(g_gcc_mutex);
	return g_gcc;
}

void vto_set_config_path(vto_config_path_cb cb)
{
	g_config_path_cb.store(cb);
	// libbasekit reads global.ini before the front end asks anything of us.
	vto_set_config_path_builder(cb);
}

// Without a builder the answer is -1, which vto_get_user_path turns into an empty path.
int vto_get_config_path(char *buffer, size_t size, const char *name)
{
	const vto_config_path_cb cb = g_config_path_cb.load();
	return cb ? cb(buffer, size, name) : -1;
}

vto_config_path_cb vto_get_config_path_cb()
{
	return g_config_path_cb.load();
}

QString vto_get_user_path(const QString &name)
{
	char path[512];
	const int length = vto_get_config_path(path, sizeof(path), name.toUtf8().constData());
	// A length of 512 or more means the path did not fit with its closing zero, so a cut path is
	// never returned.
	if (length <= 0 || static_cast<size_t>(length) >= sizeof(path))
		return {};
	return QString::fromUtf8(path);
}

QString vto_get_relative_config_path(const QString &path)
{
	const QString root = vto_get_user_path(QString());
	if (root.isEmpty() || path.isEmpty())
		return path;
	const QString base = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
	const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
	// The added slash keeps siblings out: under root "/u/vto", "/u/vto/a/b.json" gives "a/b.json",
	// while "/u/vto2/b.json" comes back unchanged.
	if (!full.startsWith(base + '/'))
		return path;
	return full.mid(base.size() + 1);
}

bool vto_is_output_actived()
{
	vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks();
	return callbacks && callbacks->vto_is_output_actived();
}

bool vto_get_network_state()
{
	if (vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks())
		return callbacks->vto_get_network_state();
	return vto::NetworkState::instance()->isAvailable();
}

bool vto_network_reaches(const QString &url)
{
	// An address on this machine counts as reachable even with the network down.
	return vto::NetworkState::isThisMachine(QUrl(url)) || vto_get_network_state();
}

bool vto_backend_reachable()
{
	return vto_network_reaches(vto::settings::apiGatewayBaseUrl());
}

void vto_set_translate_cb(vto_translate_cb cb)
{
	g_translate_cb.store(cb);
}

// Never returns null: a missing translator or text gives the key back, and a null key gives "".
const char *vto_translate(const char *key)
{
	if (!key)
		return "";
	const vto_translate_cb cb = g_translate_cb.load();
	if (!cb)
		return key;
	const char *text = cb(key);
	return text ? text : key;
}
