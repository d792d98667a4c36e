/*
 * Runs the program's own entry function inside the test process and undoes the global overrides a
 * test made for that run. The run goes straight through: arguments are built, the entry blocks
 * until the program ends, the overrides are cleared and the status is returned. A test that needs
 * the program to end by itself first starts a timer that waits for the main window and closes it.
 */
#include "program-entry.hpp"

#include "app-entry.hpp"
#include "exit-watchdog.hpp"
#include "obs-app-engine.hpp"
#include "obs-app.hpp"

#include "main/VTOMainView.h"
#include "main/main-window-services.hpp"
#include "velto-login/VTOLoginMainView.h"

#include <host-api/settings.h>
#include <libbasekit/basekit.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace vto::test {

namespace {

constexpr std::chrono::milliseconds k_close_step_bound{60000};

} // namespace

int runProgramEntry(const QStringList &switches)
{
	std::vector<QByteArray> args{QByteArrayLiteral("VeltoCast")};
	for (const QString &s : switches)
		args.push_back(s.toUtf8());
	// These pointers lead into the buffers of args, so they are taken only once args has stopped
	// growing, and args must outlive the run.
	std::vector<char *> argv;
	for (QByteArray &arg : args)
		argv.push_back(arg.data());
	argv.push_back(nullptr);
	// Two suites on one small machine stall a close's step past the
	// studio's ten seconds; the case's own bound ends a real hang.
	ExitWatchdog::setDefaultTimeoutForTesting(k_close_step_bound);
	const int status = velto_main(static_cast<int>(args.size()), argv.data());
	resetProgramEntry();
	return status;
}

void resetProgramEntry()
{
	ExitWatchdog::setDefaultTimeoutForTesting({});
	set_main_window_factory({});
	vto_set_app_dir_override(QString());
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
	vto::settings::useFile({});
}

void useServiceSettings(const QString &file)
{
	vto::settings::useFile(file);
}

void closeMainWindowOnceShown(bool *shown)
{
	// Owned by the application, so qApp must exist, and a poll whose window never shows goes away
	// with it.
	auto *poll = new QTimer(qApp);
	QObject::connect(poll, &QTimer::timeout, poll, [poll, shown] {
		QPointer<VTOMainView> frame = App() ? qobject_cast<VTOMainView *>(App()->GetMainFrame()) : nullptr;
		if (!frame || !frame->isVisible())
			return;
		// Written before the close begins, so the caller's flag must still be alive when the poll
		// fires.
		if (shown)
			*shown = true;
		poll->deleteLater();
		close_main_view(frame);
	});
	poll->start(50);
}

} // namespace vto::test
