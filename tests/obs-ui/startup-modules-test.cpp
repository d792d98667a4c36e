// Module folders at start-up: a module that crashed the process is refused at
// the next start and named in one notice; failed, laboratory and blocked
// modules.

#include "startup-fixture.hpp"

#include "config-paths.hpp"
#include "laboratory/VTOLaboratoryManage.h"
#include "locale.hpp"

#include <harness/process.h>
#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libcrashscope/third-party-crash.h>

#include <gmock/gmock.h>

#include <QDir>
#include <QFile>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>

using namespace std::chrono_literals;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

namespace startup_test {
namespace {

// Carries the crash folder from the parent test to its child process; its presence also tells the
// child that it is the child.
constexpr const char *k_child_variable = "STARTUP_CRASH_CHILD_DIR";
const QString k_modules = vto::test::buildPath(STARTUP_MODULES_DIR);

void use_module_folder(const QString &folder)
{
	::setenv("OBS_PLUGINS_PATH", folder.toUtf8().constData(), 1);
	::setenv("OBS_PLUGINS_DATA_PATH", vto::test::makeTempDir("plugin-data").toUtf8().constData(), 1);
}

// Adds module folders given through the environment to the start-up fixture. Tests set them with
// use_module_folder before startWindow, which loads the modules.
class StartupModulesTest : public StartupTest {
protected:
	void TearDown() override
	{
		// The window and the application are gone before the variables are, and the next test
		// starts without them.
		StartupTest::TearDown();
		::unsetenv("OBS_PLUGINS_PATH");
		::unsetenv("OBS_PLUGINS_DATA_PATH");
	}

	std::vector<vto::alerts::AlertRequest> alertsOfKind(const QString &kind) const
	{
		std::vector<vto::alerts::AlertRequest> found;
		for (const auto &alert : alerts) {
			if (alert.kind == kind)
				found.push_back(alert);
		}
		return found;
	}
};

// Run only as the child of the test below: its start dies in the module.
TEST_F(StartupModulesTest, ChildStartThatCrashes)
{
	// In an ordinary run the variable is absent and the test skips itself, so the crash happens
	// just in the child process.
	const char *crash_dir = std::getenv(k_child_variable);
	if (!crash_dir)
		GTEST_SKIP() << "the crash test's child process";
	// The crash is intended, so it should leave no core file behind.
	const rlimit no_core{0, 0};
	::setrlimit(RLIMIT_CORE, &no_core);
	// Set before the start, so that the note of which module is being opened lands in the folder
	// the parent reads afterwards.
	vto_set_module_crash_dir(crash_dir);
	use_module_folder(k_modules + "/crashing");
	startWindow();
	// Reached if the module loads without a crash. The child then exits in the ordinary way and
	// the parent's check for a crash fails.
	FAIL() << "the crashing module did not crash";
}

// Runs the crash in a child process, then starts here with the same crash folder and module
// folder, as a user's next start would.
TEST_F(StartupModulesTest, AModuleThatCrashedIsRefusedAtTheNextStartAndNamedInOneNotice)
{
	const QString crash_dir = vto::test::makeTempDir("crashes");
	QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
	env.insert(k_child_variable, crash_dir);
	// The same test program, limited by the filter to the crashing test and given the crash folder
	// in its environment.
	const vto::test::ProcessResult child = vto::test::runProcess(
		QCoreApplication::applicationFilePath(),
		{QStringLiteral("--gtest_filter=StartupModulesTest.ChildStartThatCrashes")}, 60s, env);
	ASSERT_TRUE(child.started);
	// An ordinary exit, with success or failure, is not enough: without a crash there is no record
	// for the second half to find.
	ASSERT_TRUE(child.crashed) << "exit " << child.exitCode << "\n" << child.out.toStdString();

	// Has to come before startWindow, since the record decides whether the module is opened. If it
	// were not refused, the module would crash this process as well.
	vto_set_module_crash_dir(crash_dir.toUtf8().constData());
	use_module_folder(k_modules + "/crashing");
	startWindow();

	const std::string crashed_path = (k_modules + "/crashing/startup-crashing-module.so").toStdString();
	const auto &crashed = window()->CrashedThirdPartyPlugins();
	ASSERT_EQ(crashed.count("startup-crashing-module"), 1u);
	EXPECT_EQ(crashed.at("startup-crashing-module").path, crashed_path);
	EXPECT_THAT(window()->ModuleLoadResult().loaded, Not(Contains("startup-crashing-module")));
	// In neither list: a module that was opened and gave an error would be under failed.
	EXPECT_THAT(window()->ModuleLoadResult().failed, Not(Contains("startup-crashing-module")))
		<< "refused before it was opened";

	const auto notices = alertsOfKind("information");
	ASSERT_EQ(notices.size(), 1u);
	EXPECT_EQ(notices[0].title, lookup_text("Alert.Title"));
	EXPECT_EQ(notices[0].message,
		  lookup_text("thirdpartyplugin.alert.content") + QStringLiteral("\n\n• startup-crashing-module"));
	// The record is kept for the starts after this one, owner-only.
	struct stat st {};
	ASSERT_EQ(::stat((crash_dir + "/crashed-modules.json").toUtf8().constData(), &st), 0);
	// The mask drops the file type bits and keeps the permissions; 0600 is read and write for the
	// owner alone.
	EXPECT_EQ(st.st_mode & 0777, 0600u);
	// The marker for a load in progress must be gone, or a later start would take it for another
	// crash.
	EXPECT_FALSE(QFile::exists(crash_dir + "/module-loading"));
}

TEST_F(StartupModulesTest, AModuleThatFailsToLoadIsListedInOneWarning)
{
	use_module_folder(k_modules + "/failing");
	startWindow();

	EXPECT_THAT(window()->ModuleLoadResult().failed, Contains("startup-failing-module"));
	const auto warnings = alertsOfKind("warning");
	ASSERT_EQ(warnings.size(), 1u);
	EXPECT_EQ(warnings[0].title, lookup_text("PluginsFailedToLoad.Title"));
	// The line break after the name shows that the module has a line of its own in the warning.
	EXPECT_THAT(warnings[0].message.toStdString(), HasSubstr("startup-failing-module\n"));
	EXPECT_TRUE(window()->CrashedThirdPartyPlugins().empty());
	EXPECT_TRUE(alertsOfKind("information").empty()) << "nothing crashed";
}

struct RefusedCase {
	const char *name;
	const char *folder; // below a temporary folder; "@lab" for the user's lab plug-in folder
	const char *file;
};

// GoogleTest calls this to print the parameter; without it the structure would be shown as raw
// bytes.
void PrintTo(const RefusedCase &c, std::ostream *os)
{
	*os << c.name;
}

class StartupRefusedModuleTest : public StartupModulesTest, public testing::WithParamInterface<RefusedCase> {};

// Copies the module that is known to fail under a refused name. If it were opened, it would turn
// up under failed, so its absence there shows that the file was refused by name or folder first.
TEST_P(StartupRefusedModuleTest, IsNeverOpened)
{
	// A lab module counts as one only in the user's lab tree (under the
	// configuration folder, as the program names it), where no download
	// record names this one.
	vto_set_config_path(get_config_path);
	// Registered at once, so the path is also unset when an ASSERT ends the test early.
	vto::test::atCaseEnd([] { vto_set_config_path(nullptr); });
	const QString folder = QString(GetParam().folder) == "@lab"
				       ? VTOLaboratoryManage::instance()->getLabPluginDir()
				       : vto::test::makeTempDir("modules") + "/" + GetParam().folder;
	ASSERT_TRUE(QDir().mkpath(folder));
	const QString file = folder + "/" + GetParam().file;
	ASSERT_TRUE(QFile::copy(k_modules + "/failing/startup-failing-module.so", file));
	use_module_folder(folder);
	startWindow();

	// The base name as the load result lists it: "SL-BROWSER-PLUGIN.so" gives "SL-BROWSER-PLUGIN".
	const std::string name = QFileInfo(file).completeBaseName().toStdString();
	const vto_module_load_result &result = window()->ModuleLoadResult();
	EXPECT_THAT(result.failed, Not(Contains(name))) << "it was opened";
	bool refused = false;
	// Name and reason must match in the same entry; other refused modules in the list do no harm.
	for (const vto_refused_module &module : result.refused)
		refused |= module.name == name && module.reason == "refused by the load filter";
	EXPECT_TRUE(refused);
	EXPECT_FALSE(findRecord(loggedRecords(), "plugins for the app not loaded bin_path").is_null());
	// A refused module is logged but not announced. The message is built with a check because
	// alerts[0] does not exist when the list is empty.
	EXPECT_TRUE(alerts.empty()) << (alerts.empty() ? std::string() : alerts[0].message.toStdString());
}

// The names become part of the test names, where GoogleTest takes letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modules, StartupRefusedModuleTest,
			 testing::Values(RefusedCase{"laboratory", "@lab", "startup-lab-module.so"},
					 RefusedCase{"browser_plugin_any_case", "plugins", "SL-BROWSER-PLUGIN.so"}),
			 [](const testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace startup_test
