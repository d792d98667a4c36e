/*
 * Keeps one application object for the whole run: mixerApp() makes it on the first call and a
 * global test environment deletes it after the last test. freshApp() removes the configuration
 * file before InitGlobalConfig() runs and then reloads the texts, so settings one test wrote to
 * that file do not reach the next.
 */
#include "mixer-app.hpp"

#include "config-paths.hpp"
#include "locale.hpp"
#include "window-basic-main.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QFile>

using namespace std::chrono_literals;

namespace mixer_test {
namespace {

MixerApp *g_app = nullptr;

class AppEnvironment : public testing::Environment {
public:
	void TearDown() override
	{
		delete g_app;
		g_app = nullptr;
	}
};

[[maybe_unused]] testing::Environment *const g_environment = testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace

void MixerApp::setMainWindow(OBSBasic *window)
{
	mainWindowPtr = window;
}

bool MixerApp::loadShippedTexts()
{
	if (localeTexts) {
		text_lookup_destroy(localeTexts);
		localeTexts = nullptr;
	}
	load_locale_files(localeTexts, (vto::test::sourceDir() + "/data/velto-studio/locale").toStdString(), "en-US");
	return localeTexts != nullptr;
}

MixerApp &mixerApp()
{
	if (!g_app) {
		// Static because Qt holds on to argc and argv by reference for as long as the application
		// lives.
		static int argc = 1;
		static char name[] = "obsui-mixer-test";
		static char *argv[] = {name, nullptr};
		g_app = new MixerApp(argc, argv, nullptr);
		g_app->MakeUserDirs();
	}
	return *g_app;
}

bool freshApp()
{
	MixerApp &app = mixerApp();
	const std::string path = config_path_string("VeltoCast/global.ini");
	if (path.empty())
		return false;
	QFile::remove(QString::fromStdString(path));
	return app.InitGlobalConfig() && app.loadShippedTexts();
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
	// Events posted to one object run in posting order, so once this call has run, those queued
	// earlier for the application have too.
	QMetaObject::invokeMethod(
		&mixerApp(), [&ran] { ran = true; }, Qt::QueuedConnection);
	EXPECT_TRUE(vto::test::waitUntil([&ran] { return ran; }, 5s));
}

} // namespace mixer_test
