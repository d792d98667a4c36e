// The studio as the run folder holds it, but built with a shutdown that
// waits, once the exit watchdog is armed, until the file named by the first
// argument exists: the watchdog cases end a hung close with it.
//   held-shutdown-program <release file> [studio arguments...]

#include "app-entry.hpp"
#include "window-basic-main.hpp"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <chrono>
#include <thread>

int main(int argc, char *argv[])
{
	if (argc < 2)
		return 2;
	const QString release = QString::fromLocal8Bit(argv[1]);
	// The data and modules of the run folder, as for the studio beside them;
	// found from this program's folder, wherever the clone is.
	const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
	vto_set_app_dir_override(QDir::cleanPath(QFileInfo(self).absolutePath() + "/" OBSUI_HELD_SHUTDOWN_APP_DIR));
	OBSBasic::SetShutdownStepForTesting([release] {
		if (QFileInfo::exists(release))
			return;
		const QByteArray name = release.toUtf8();
		vto_info(false, "main/main-frame", __FILE__, __LINE__, 1, "the shutdown waits for %s",
			 name.constData());
		while (!QFileInfo::exists(release))
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
	});
	argv[1] = argv[0];
	return velto_main(argc - 1, argv + 1);
}
