#pragma once
// The outside camera app. Where it lives is the global configuration's
// "CamDeck"/"InstallDir" (empty or missing: not installed); its program is
// "VELTOOptrix" in that folder. Starting it and offering its installation are
// the main window's: it hands them in with vto_set_cam_deck_handlers.

#include <QString>
#include <QStringList>

#include <functional>

#include <util/config-file.h>

class QWidget;

inline constexpr const char *k_cam_deck_section = "CamDeck";
inline constexpr const char *k_cam_deck_install_dir = "InstallDir";
// The camera app's executable name, as its process list shows it.
inline constexpr const char *k_cam_deck_process_name = "VELTOOptrix";

// program gets InstallDir, "/" and the executable name (also for an empty
// InstallDir); true when InstallDir is not empty. A null config is empty.
bool vto_cam_deck_program_of(config_t *globalConfig, QString &program);

// The same from the front end's global configuration.
bool vto_is_install_cam_deck(QString &program);
// Records the arguments, then hands the start to the main window's handler;
// without one only logs (once). False when no handler took it.
bool vto_open_cam_deck(const QStringList &arguments, QWidget *parent);
// The arguments of every start asked for, oldest first.
QList<QStringList> vto_cam_deck_open_requests();
void vto_clear_cam_deck_open_requests();
// The install offer through the main window's handler; without one only logged.
void vto_show_cam_deck_uninstall(QWidget *parent, const QString &title, const QString &content,
				 const QString &acceptText, const QString &declineText);

struct vto_cam_deck_handlers {
	std::function<void(const QStringList &arguments, QWidget *parent)> open;
	std::function<void(QWidget *parent, const QString &title, const QString &content, const QString &okTip,
			   const QString &cancelTip)>
		offerInstall;
};
// Empty handlers take them back. Called on the main thread; the handlers run
// on the caller's thread.
void vto_set_cam_deck_handlers(vto_cam_deck_handlers handlers);
