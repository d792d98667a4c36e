#pragma once
// Makes the application object, runs it and tears it down again.

#include <QString>
#include <QStringList>

class QAccessibleInterface;
class QObject;

int run_program(int argc, char **argv);

struct LauncherArguments {
	// Absolute, with forward slashes; empty when none was given.
	QString scene_collection_file;
	bool started_by_daemon = false;
	QString daemon_session;
	QString retry_limit;
};

// Reads the launcher arguments; relative scene-collection paths are made
// absolute against base_dir.
LauncherArguments scan_launcher_arguments(const QStringList &args, const QString &base_dir);

// Gives the mixer's volume slider its accessibility interface.
QAccessibleInterface *volume_slider_accessible_factory(const QString &class_name, QObject *object);

// False when Qt would find no display to open (it would abort instead).
bool display_available();
