/*
 * Builds the test program's application object on first use and gives each test a clean global.ini
 * to work with. frameApp() is the base of the other helpers: it owns creation, freshGlobalConfig()
 * calls it before touching the file, and freshAppWithTexts() loads the texts only once the
 * configuration has opened. The single object is held in g_app, which is reset to null after each
 * delete so that a later frameApp() call builds a new one.
 */
#include "frame-app.hpp"

#include "config-paths.hpp"
#include "locale.hpp"
#include "window-basic-main.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QMetaObject>

using namespace std::chrono_literals;

namespace frame_test {

namespace {

FrameApp *g_app = nullptr;

// Destroyed inside the test run, not among the static destructors after main.
class AppEnvironment : public testing::Environment {
public:
	void TearDown() override
	{
		// The case-end callback may already have deleted it, in which case this deletes null,
		// which does nothing.
		delete g_app;
		g_app = nullptr;
	}
};

[[maybe_unused]] testing::Environment *const g_environment = testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace

void FrameApp::setMainWindow(OBSBasic *window)
{
	mainWindowPtr = window;
}

bool FrameApp::loadShippedTexts()
{
	// Frees texts from an earlier load, so repeated calls do not pile up lookups.
	if (localeTexts) {
		text_lookup_destroy(localeTexts);
		localeTexts = nullptr;
	}
	load_locale_files(localeTexts, (vto::test::sourceDir() + "/data/velto-studio/locale").toStdString(), "en-US");
	return localeTexts != nullptr;
}

FrameApp &frameApp()
{
	if (!g_app) {
		// Qt keeps a reference to argc and the argv pointer for the application's lifetime, so
		// these must be static.
		static int argc = 1;
		static char name[] = "obsui-frame-test";
		static char *argv[] = {name, nullptr};
		vto::test::releaseApp();
		g_app = new FrameApp(argc, argv, nullptr);
		g_app->MakeUserDirs();
		// Its folders and settings belong to the case's home.
		vto::test::atCaseEnd([] {
			delete g_app;
			g_app = nullptr;
		});
	}
	return *g_app;
}

bool freshGlobalConfig()
{
	FrameApp &app = frameApp();
	const std::string path = config_path_string("VeltoCast/global.ini");
	if (path.empty())
		return false;
	QFile::remove(QString::fromStdString(path));
	return app.InitGlobalConfig();
}

bool freshAppWithTexts()
{
	return freshGlobalConfig() && frameApp().loadShippedTexts();
}

ConfigFile readGlobalConfigFile()
{
	ConfigFile file;
	file.Open(config_path_string("VeltoCast/global.ini").c_str(), CONFIG_OPEN_EXISTING);
	return file;
}

void drainQueuedCalls()
{
	bool ran = false;
	// Queued after everything posted so far, so it runs last.
	QMetaObject::invokeMethod(
		&frameApp(), [&ran] { ran = true; }, Qt::QueuedConnection);
	EXPECT_TRUE(vto::test::waitUntil([&ran] { return ran; }, 5s));
}

} // namespace frame_test
