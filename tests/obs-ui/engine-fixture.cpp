/*
 * Gives each engine test a fresh journal and its own application object, and takes them down
 * again. SetUp starts the journal and installs the log handler before creating the application, so
 * its first messages are recorded. The free functions read those records back for checks.
 */
#include "engine-fixture.hpp"

#include "log/engine-log-handlers.hpp"
#include "main/VTOMainView.h"
#include "obs-app-engine.hpp"

#include "journal-records.hpp"

#include <harness/test-env.h>
#include <libbasekit/basekit.h>

#include <QTimer>

#include <util/base.h>

namespace obsui_test {

void EngineTest::SetUp()
{
	// Static because Qt keeps referring to argc and argv for as long as the application lives.
	static int argc = 1;
	static char name[] = "obsui-engine-test";
	static char *argv[] = {name, nullptr};

	// The program folder's data (locale, ...) comes from the build's run folder.
	vto_set_app_dir_override(vto::test::runDir() + "/bin/64bit");
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	base_set_log_handler(obs_log_handler, nullptr);
	vto::test::releaseApp();
	app = std::make_unique<OBSApp>(argc, argv, nullptr);
}

void EngineTest::TearDown()
{
	set_main_window_factory({});
	// The frame is a widget, so it must go before the application object.
	if (app)
		delete app->GetMainFrame();
	app.reset();
	base_set_log_handler(nullptr, nullptr);
	vto_set_app_dir_override(QString());
}

int EngineTest::runLoop(std::chrono::milliseconds bound)
{
	constexpr int k_timed_out = -1;
	QTimer watchdog;
	watchdog.setSingleShot(true);
	// Turns a loop that never quits into the result -1.
	QObject::connect(&watchdog, &QTimer::timeout, app.get(), [] { QCoreApplication::exit(k_timed_out); });
	watchdog.start(bound);
	return app->exec();
}

std::vector<Record> loggedRecords()
{
	return vto::test::journalRecords();
}

int recordIndex(const std::vector<Record> &records, const std::string &prefix)
{
	for (size_t i = 0; i < records.size(); ++i) {
		if (records[i].value("message", "").rfind(prefix, 0) == 0)
			return static_cast<int>(i);
	}
	return -1;
}

} // namespace obsui_test
