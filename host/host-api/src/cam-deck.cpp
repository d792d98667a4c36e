#include "host-api/cam-deck.h"

#include <obs.h>

#include <atomic>
#include <mutex>

namespace {
std::atomic<bool> g_logged{false};
std::mutex g_requests_mutex;
QList<QStringList> g_requests;

void log_once(const char *what)
{
	if (!g_logged.exchange(true))
		blog(LOG_INFO, "Camera app %s requested; the camera app is not installed on this system", what);
}
} // namespace

bool vto_is_install_cam_deck(QString &program)
{
	program.clear();
	return false;
}

bool vto_open_cam_deck(const QStringList &arguments, QWidget *parent)
{
	(void)parent;
	{
		std::lock_guard lock(g_requests_mutex);
		g_requests.append(arguments);
	}
	log_once("start");
	return false;
}

QList<QStringList> vto_cam_deck_open_requests()
{
	std::lock_guard lock(g_requests_mutex);
	return g_requests;
}

void vto_clear_cam_deck_open_requests()
{
	std::lock_guard lock(g_requests_mutex);
	g_requests.clear();
}

void vto_show_cam_deck_uninstall(QWidget *parent, const QString &title, const QString &content,
				 const QString &acceptText, const QString &declineText)
{
	(void)parent;
	(void)title;
	(void)content;
	(void)acceptText;
	(void)declineText;
	log_once("install offer");
}
