/*
 * Finds the camera app's program path in the global configuration and hands start and
 * install-offer requests to the handlers the front end registers. Without a matching handler, a
 * request is only logged.
 */
#include "host-api/cam-deck.h"
#include "host-api/frontend-callbacks.h"

#include <obs.h>

#include <atomic>
#include <mutex>

namespace {
std::atomic<bool> g_logged{false};
std::mutex g_cam_deck_mutex;
// Holds the arguments of each open request in order, including those no handler took, until
// cleared.
QList<QStringList> g_requests;
vto_cam_deck_handlers g_handlers;

void log_once(const char *what)
{
	// One flag serves both kinds of request: after a logged start, a missing install offer is not
	// logged.
	if (!g_logged.exchange(true))
		blog(LOG_INFO, "Camera app %s requested; no main window to act on it", what);
}

// Returns a copy so that handlers run without the mutex, which they would block on if they set
// handlers or read the requests.
vto_cam_deck_handlers current_handlers()
{
	std::lock_guard lock(g_cam_deck_mutex);
	return g_handlers;
}
} // namespace

bool vto_cam_deck_program_of(config_t *globalConfig, QString &program)
{
	const char *stored =
		globalConfig ? config_get_string(globalConfig, k_cam_deck_section, k_cam_deck_install_dir) : nullptr;
	const QString dir = QString::fromUtf8(stored ? stored : "");
	// Written even when the result is false; with no stored folder it is just "/" and the process
	// name.
	program = dir + QLatin1Char('/') + QLatin1String(k_cam_deck_process_name);
	return !dir.isEmpty();
}

bool vto_is_install_cam_deck(QString &program)
{
	vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks();
	return vto_cam_deck_program_of(callbacks ? callbacks->obs_frontend_get_global_config() : nullptr, program);
}

bool vto_open_cam_deck(const QStringList &arguments, QWidget *parent)
{
	{
		std::lock_guard lock(g_cam_deck_mutex);
		g_requests.append(arguments);
	}
	const vto_cam_deck_handlers handlers = current_handlers();
	if (!handlers.open) {
		log_once("start");
		return false;
	}
	handlers.open(arguments, parent);
	return true;
}

QList<QStringList> vto_cam_deck_open_requests()
{
	std::lock_guard lock(g_cam_deck_mutex);
	return g_requests;
}

void vto_clear_cam_deck_open_requests()
{
	std::lock_guard lock(g_cam_deck_mutex);
	g_requests.clear();
}

void vto_show_cam_deck_uninstall(QWidget *parent, const QString &title, const QString &content,
				 const QString &acceptText, const QString &declineText)
{
	const vto_cam_deck_handlers handlers = current_handlers();
	if (!handlers.offerInstall) {
		log_once("install offer");
		return;
	}
	handlers.offerInstall(parent, title, content, acceptText, declineText);
}

void vto_set_cam_deck_handlers(vto_cam_deck_handlers handlers)
{
	std::lock_guard lock(g_cam_deck_mutex);
	g_handlers = std::move(handlers);
}
