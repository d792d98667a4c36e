// A studio for the watcher's lifetime: makes the main frame, which starts
// the session-end watcher, prints "ready" and waits to be killed.
#include "main/VTOMainView.h"
#include "main/launcher-arguments.hpp"
#include "obs-app.hpp"

#include <libbasekit/basekit.h>

#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
	if (argc != 2)
		return 1;
	vto_set_app_dir_override(QString::fromLocal8Bit(argv[1]));
	parse_launcher_arguments(0, nullptr);
	OBSApp app(argc, argv, nullptr);
	app.AppInit();
	auto *frame = new VTOMainView;
	std::printf("ready\n");
	std::fflush(stdout);
	// Ends on its own if nobody kills it.
	QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(3); });
	const int code = app.exec();
	delete frame;
	return code;
}
