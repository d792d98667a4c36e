// A plug-in lab with a real libobs module: its copy into the lab's plug-in
// folders, the module-load filter at the next start, and its load into libobs.
#include "lab-fixture.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <libobs-vto/module-loader.h>

#include <obs.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace lab_test {
namespace {

// The bare module name. The file adds .so, while the download record, the data folder and the ini
// file use the name as it is.
const QString k_name = QStringLiteral("vto-lab-test-module");

// Installs a built module as lab 20 and plays later program starts by resetting the manager, so
// what a test then sees comes from the files on disk.
class LabPlugin : public LabTest {
protected:
	// Serves the module as lab 20's package and installs it.
	void installModule(const QString &veltoVersion = "4.0.0")
	{
		moduleBytes = vto::test::readFile(vto::test::buildPath(QStringLiteral(LAB_TEST_MODULE)));
		ASSERT_FALSE(moduleBytes.isEmpty());
		// The module sits at the top of the zip with its execute bits set, and its data lies under
		// data/, which has a folder entry of its own.
		serve("/pkg/plugin.zip", makeZip({{k_name + ".so", moduleBytes, S_IFREG | 0755},
						  {"data/", {}, S_IFDIR | 0755},
						  {"data/readme.txt", "module data"}}));
		// Kept as a member so that a test can change one field, such as veltoVersion, and load the
		// catalogue again without a new install.
		catalogue = entry(20, "DLLType", "2.0.0",
				  QJsonObject{{"downloadUrl", url("/pkg/plugin.zip")}, {"dllName", k_name + ".so"}});
		catalogue.insert("veltoVersion", veltoVersion);
		useCatalogue({catalogue});
		const InstallOutcome outcome = install("20");
		// A failed ASSERT here leaves this helper and not the test that called it; the test is
		// still marked as failed.
		ASSERT_TRUE(outcome.called);
		ASSERT_TRUE(outcome.ok) << outcome.error;
	}

	QString modulePath() const { return lab()->getLabPluginDir() + "/" + k_name + ".so"; }

	// What the next start's module loading decides.
	bool allowedAtNextStart()
	{
		// Drops what the manager holds in memory, so the answer must come from the stored records.
		// The manager stays reset afterwards, so callers load it again before they change
		// anything.
		lab()->resetForTesting();
		return lab()->isLabModuleAllowed(modulePath());
	}

	QByteArray moduleBytes;
	QJsonObject catalogue;
};

TEST_F(LabPlugin, IsCopiedIntoTheLabPluginFoldersWithItsVersion)
{
	installModule();
	const QVariantMap record = lab()->downloadRecord("20");
	EXPECT_EQ(record.value("name").toString(), k_name) << "the module's name, not the title";
	EXPECT_EQ(record.value("dllFileNameList").toStringList(), QStringList{k_name});
	EXPECT_EQ(vto::test::readFile(modulePath()), moduleBytes);
	// The zip's data/ folder becomes the module's own one: data/readme.txt ends up as
	// lab-plugins/data/vto-lab-test-module/readme.txt.
	const QString data = root() + "/lab-plugins/data/" + k_name;
	EXPECT_EQ(vto::test::readFile(data + "/readme.txt"), "module data");
	QSettings ini(data + "/labDll.ini", QSettings::IniFormat);
	EXPECT_EQ(ini.value("LabDllMessageInfo/LabDllVersionInfo").toString(), "2.0.0");
	EXPECT_EQ(ini.value("LabDllMessageInfo/LabDllNameInfo").toString(), k_name);
}

TEST_F(LabPlugin, TheNextStartLoadsItOnlyWhileSwitchedOnSupportedAndUnchanged)
{
	installModule();
	EXPECT_FALSE(allowedAtNextStart()) << "never switched on";

	// The check above left the manager reset, so its data is loaded before the switch is saved.
	lab()->initLaboratory();
	lab()->saveLabUsedState("20", true);
	EXPECT_TRUE(allowedAtNextStart());
	EXPECT_TRUE(lab()->isLabModuleAllowed("/usr/lib/x86_64-linux-gnu/obs-plugins/obs-ffmpeg.so"))
		<< "modules outside the lab tree are not the lab's to refuse";
	EXPECT_FALSE(lab()->isLabModuleAllowed(root() + "/20/" + k_name + ".so"))
		<< "an unpacked package is no module folder";

	lab()->initLaboratory();
	lab()->saveLabUsedState("20", false);
	EXPECT_FALSE(allowedAtNextStart()) << "switched off";

	lab()->initLaboratory();
	lab()->saveLabUsedState("20", true);
	// SetUp states the program's version as 4.4.2, so 9.0.0 is too new and 4.0.0 is supported.
	catalogue.insert("veltoVersion", "9.0.0");
	useCatalogue({catalogue});
	EXPECT_FALSE(allowedAtNextStart()) << "needs a newer program";

	catalogue.insert("veltoVersion", "4.0.0");
	useCatalogue({catalogue});
	// Allowed again without another switch-on or install, so the refusal above came from the
	// version alone.
	EXPECT_TRUE(allowedAtNextStart());
	QFile module(modulePath());
	// One byte more at the end is enough for the file to differ from what was installed.
	ASSERT_TRUE(module.open(QIODevice::Append));
	module.write("x");
	module.close();
	EXPECT_FALSE(allowedAtNextStart()) << "changed on disk after its install";
}

// Adds nothing to the fixture; it gives the cases that start libobs a suite of their own.
class LabPluginEngine : public LabPlugin {};

TEST_F(LabPluginEngine, ASwitchedOnLabModuleLoadsIntoLibobsAndCannotBeInstalledAgain)
{
	installModule();
	lab()->saveLabUsedState("20", true);
	lab()->resetForTesting();

	ASSERT_TRUE(vto::test::startEngineOnX11());
	vto_module_load_options options;
	// Leaves the system's modules out, so the lab folder given below is the one searched.
	options.system_folder = false;
	// libobs puts the module's name in place of %module%, which leads to the data folder the
	// install filled.
	options.folders = {
		{lab()->getLabPluginDir().toStdString(), lab()->getLabPluginDataRoot().toStdString() + "/%module%"}};
	// Asks the manager about each candidate by its path, as the real start does; the manager was
	// reset above, so it decides from disk.
	options.filter = [this](const char *path) { return lab()->isLabModuleAllowed(QString::fromUtf8(path)); };
	const vto_module_load_result result = vto_load_modules(options);
	EXPECT_NE(std::find(result.loaded.begin(), result.loaded.end(), k_name.toStdString()), result.loaded.end());
	const char *shown = obs_source_get_display_name("vto_lab_test_source");
	EXPECT_STREQ(shown ? shown : "", "Lab test source");

	lab()->initLaboratory();
	EXPECT_TRUE(lab()->checkLabDownloadedSuccessfully("20")) << "a loaded module counts as loaded";
	EXPECT_TRUE(lab()->isPluginLoaded(k_name));
	// Module names are compared with case, so the upper-case name is not found.
	EXPECT_FALSE(lab()->isPluginLoaded(k_name.toUpper()));

	// The refused install also drops the download record, but leaves the module file alone, since
	// libobs has it loaded.
	const InstallOutcome again = install("20");
	EXPECT_EQ(again.error, PluginAlreadyLoaded);
	EXPECT_TRUE(lab()->downloadRecord("20").isEmpty());
	EXPECT_EQ(vto::test::readFile(modulePath()), moduleBytes) << "a loaded module keeps its file";
	vto::test::shutdownEngine();
}

TEST_F(LabPluginEngine, OpeningASwitchedOnLabLoadsItsModule)
{
	installModule();
	lab()->saveLabUsedState("20", true);
	ASSERT_TRUE(vto::test::startEngineOnX11());
	// Starting the engine has not loaded the module, so the name found further down must come from
	// the check in between.
	EXPECT_EQ(obs_source_get_display_name("vto_lab_test_source"), nullptr);
	// More than a query: for a lab that is switched on it loads the module into the running
	// libobs, which registers the source.
	EXPECT_TRUE(lab()->checkLabDownloadedSuccessfully("20"));
	const char *shown = obs_source_get_display_name("vto_lab_test_source");
	EXPECT_STREQ(shown ? shown : "", "Lab test source");
	vto::test::shutdownEngine();
}

} // namespace
} // namespace lab_test
