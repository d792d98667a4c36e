#pragma once
// The computer's usable network addresses and the file manager.

#include <QList>
#include <QObject>
#include <QString>

class QUrl;

// The IPv4 addresses of the interfaces that are up, running and not
// loopback, in the order the system lists them, as text ("192.168.0.10").
QList<QString> vto_get_valid_hosts();
// Opens the file manager with `path` selected (its D-Bus ShowItems), else
// opens the containing folder. Nothing runs through a shell.
void vto_show_in_graphical_shell(const QString &path);
// Shows a folder in the desktop's file manager: its D-Bus ShowFolders, else
// xdg-open, waited for up to a few seconds. False when nothing could show it
// (no file manager, no xdg-open, or xdg-open found no program for folders):
// the caller then tells the user where the folder is.
bool vto_open_folder(const QString &folder);
// The same for a file: the file manager with the file selected, else its folder.
bool vto_show_file_in_folder(const QString &path);
// Opens a URL or a local file with the desktop's program (xdg-open), which
// inherits none of our descriptors: Qt's own opener passes them all on, and a
// browser it starts during a recording would hold the muxer's pipe open.
// False when xdg-open cannot be run.
bool vto_open_with_desktop(const QUrl &url);

// The receiver of QDesktopServices::setUrlHandler for the schemes the studio
// opens, so that every openUrl goes through vto_open_with_desktop.
class VTODesktopOpener : public QObject {
	Q_OBJECT
public:
	using QObject::QObject;
public slots:
	void open(const QUrl &url);
};

// Seams for tests only: vto_get_valid_hosts answers `hosts` (an empty list
// too) until cleared.
void vto_set_valid_hosts_for_testing(const QList<QString> &hosts);
void vto_clear_valid_hosts_for_testing();
