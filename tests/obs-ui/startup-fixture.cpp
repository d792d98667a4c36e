/*
 * Builds a fresh application object for each test, runs the window's start-up and reads back what
 * was logged. SetUp redirects the program folder, the log and the alerts before it makes the
 * application; TearDown takes these down again with the window deleted first. A test calls
 * startWindow, or initApp followed by its own OBSInit when it must change something in between.
 * The log helpers read the journal afresh at each call, so their results grow as the test goes on.
 */
#include "startup-fixture.hpp"

#include "config-paths.hpp"
#include "log/engine-log-handlers.hpp"
#include "main/VTOMainView.h"
#include "obs-app-engine.hpp"

#include "journal-records.hpp"
#include "velto-login/VTOLoginMainView.h"

#include <harness/test-env.h>
#include <libbasekit/basekit.h>

#include <QDialogButtonBox>

#include <util/base.h>
#include <util/config-file.h>

namespace startup_test {

void StartupTest::SetUp()
{
	// Static because the application takes argc by reference and Qt needs it and argv to stay
	// valid as long as the application lives.
	static int argc = 1;
	static char name[] = "obsui-startup-test";
	static char *argv[] = {name, nullptr};

	vto_set_app_dir_override(vto::test::runDir() + "/bin/64bit");
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	base_set_log_handler(obs_log_handler, nullptr);
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		alerts.push_back(request);
		return int(QDialogButtonBox::Ok);
	});
	// An application left from an earlier test has to go first, as Qt allows one application
	// object at a time.
	vto::test::releaseApp();
	app = std::make_unique<OBSApp>(argc, argv, nullptr);
}

void StartupTest::TearDown()
{
	set_main_window_factory({});
	// The window goes before the application that it runs on.
	if (app)
		delete app->GetMainFrame();
	app.reset();
	vto::alerts::clearHandler();
	base_set_log_handler(nullptr, nullptr);
	vto_set_app_dir_override(QString());
}

void StartupTest::initApp()
{
	app->AppInit();
}

void StartupTest::startWindow(const char *profile)
{
	initApp();
	if (profile) {
		writeProfile(profile);
		// An ASSERT in writeProfile leaves that function alone, so the failure has to be looked
		// for here to stop the start.
		if (HasFatalFailure())
			return;
	}
	// Nobody signs in here: the login window lets the start go on.
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	const bool initialized = app->OBSInit();
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
	ASSERT_TRUE(initialized);
	ASSERT_NE(window(), nullptr);
}

void StartupTest::writeProfile(const char *profile)
{
	const char *dir = config_get_string(app->GlobalConfig(), "Basic", "ProfileDir");
	const std::string path = config_path_string("VeltoCast/basic/profiles") + "/" + (dir ? dir : "") + "/basic.ini";
	ASSERT_TRUE(vto::test::writeFile(QString::fromStdString(path), profile));
}

std::string StartupTest::profileDir() const
{
	char path[512];
	// An empty file name asks for the folder itself. No window, or a result of zero or less, gives
	// an empty string.
	if (!window() || window()->ProfileFilePath(path, sizeof(path), "") <= 0)
		return {};
	return path;
}

std::vector<Record> loggedRecords()
{
	return vto::test::journalRecords();
}

Record findRecord(const std::vector<Record> &records, const std::string &prefix)
{
	for (const Record &record : records) {
		// rfind with position 0 can match at the start alone, which makes it a prefix test.
		if (record.value("message", "").rfind(prefix, 0) == 0)
			return record;
	}
	// A null pointer becomes a JSON null, which callers test with is_null().
	return nullptr;
}

bool logContains(const std::string &text)
{
	for (const Record &record : loggedRecords()) {
		// Searches the record's JSON text, so quotes and control characters in it appear escaped.
		if (record.dump().find(text) != std::string::npos)
			return true;
	}
	return false;
}

} // namespace startup_test
