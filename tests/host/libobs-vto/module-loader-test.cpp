// The module loader against Debian's engine modules, on the shared X server.

#include <libobs-vto/module-loader.h>
#include <libobs-vto/module-preloader.h>

#include <harness/engine.h>
#include <harness/test-env.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <obs-nix-platform.h>
#include <obs.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using testing::Contains;
using testing::Field;
using testing::Not;

namespace {

// Runs the module loader and preloader inside a live libobs engine and compares the lists they
// return with what libobs itself reports. engine_module_names() gives libobs' view and
// refusal_of() picks one refusal out of a result, so a test can hold both sides against each
// other. Tests that need a folder of their own copy a module or write plain files into a temporary
// one. Preloading goes start(), wait(), then a load or release(), because the opens run on another
// thread and what they opened stays linked until release(). The last test only lists files and
// starts no engine.
std::vector<std::string> engine_module_names()
{
	std::vector<std::string> names;
	obs_enum_modules(
		[](void *param, obs_module_t *module) {
			std::string file = obs_get_module_file_name(module);
			// The suffix goes so that the names compare with the loader's: "obs-x264.so" becomes
			// "obs-x264". A file called just ".so" stays whole.
			if (file.size() > 3 && file.ends_with(".so"))
				file.resize(file.size() - 3);
			static_cast<std::vector<std::string> *>(param)->push_back(file);
		},
		&names);
	return names;
}

// Returns the first refusal with this name, or null when there is none. The pointer leads into the
// result's own vector, so the result must outlive it.
const vto_refused_module *refusal_of(const vto_module_load_result &result, const std::string &name)
{
	for (const vto_refused_module &refused : result.refused)
		if (refused.name == name)
			return &refused;
	return nullptr;
}

class ModuleLoaderTest : public testing::Test {
protected:
	// A fatal failure here makes gtest skip the test body, but TearDown() still runs.
	void SetUp() override { ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server"; }

	void TearDown() override { vto::test::shutdownEngine(); }
};

TEST_F(ModuleLoaderTest, LoadsDebianModulesButNeverTheQt5FrontEndOnes)
{
	const vto_module_load_result result = vto_load_modules({});

	for (const char *name : {"obs-ffmpeg", "obs-x264", "rtmp-services", "obs-outputs"})
		EXPECT_THAT(result.loaded, Contains(name));
	// Taken after the load, so it shows what libobs really holds and not only what the loader
	// says.
	const std::vector<std::string> engine = engine_module_names();
	for (const char *name : {"frontend-tools", "obs-websocket"}) {
		EXPECT_THAT(result.loaded, Not(Contains(name)));
		EXPECT_THAT(engine, Not(Contains(name)));
		const vto_refused_module *refused = refusal_of(result, name);
		// Fatal, because the next two checks read through the pointer.
		ASSERT_NE(refused, nullptr) << name;
		EXPECT_EQ(refused->reason, "Qt 5 front-end module");
		EXPECT_EQ(refused->bin_path, std::string("/usr/lib/x86_64-linux-gnu/obs-plugins/") + name + ".so");
	}
	// Equal counts show that libobs holds no module which the loader left out of its list.
	EXPECT_EQ(engine.size(), result.loaded.size());

	// The data folder pattern is filled with each module's own name.
	obs_module_t *services = obs_get_module("rtmp-services");
	ASSERT_NE(services, nullptr);
	EXPECT_STREQ(obs_get_module_data_path(services), "/usr/share/obs/obs-plugins/rtmp-services");
	// A loaded module registered what it brings.
	EXPECT_STRNE(obs_service_get_display_name("rtmp_custom"), nullptr);
}

TEST_F(ModuleLoaderTest, SearchesAFolderOnceWhateverPathNamesIt)
{
	vto_module_load_options options;
	// One folder in two spellings, with a trailing slash and with "..". The second entry is
	// skipped, so its "/elsewhere" data pattern never comes into use.
	options.folders = {{"/usr/lib/x86_64-linux-gnu/obs-plugins/", "/usr/share/obs/obs-plugins/%module%"},
			   {"/usr/lib/x86_64-linux-gnu/obs-plugins/../obs-plugins", "/elsewhere/%module%"}};
	const vto_module_load_result first = vto_load_modules(options);
	ASSERT_FALSE(first.loaded.empty());
	// The second spelling and Debian's own entry name the folder searched first.
	EXPECT_EQ(first.skipped_folders.size(), 2u);

	// Default options name only the system folder. The first call has already searched it, so the
	// memory of searched folders must last from one call to the next.
	const vto_module_load_result second = vto_load_modules({});
	EXPECT_TRUE(second.loaded.empty());
	EXPECT_EQ(second.skipped_folders.size(), 1u);

	std::vector<std::string> engine = engine_module_names();
	// adjacent_find only sees neighbours, so equal names have to be sorted together first.
	std::sort(engine.begin(), engine.end());
	EXPECT_EQ(std::adjacent_find(engine.begin(), engine.end()), engine.end()) << "a module registered twice";
	// The running total still equals the first result, since the second call added nothing.
	EXPECT_EQ(vto_loaded_modules_so_far().loaded, first.loaded);
}

TEST_F(ModuleLoaderTest, TheFilterSeesEveryPathAndCanRefuse)
{
	std::vector<std::string> asked;
	vto_module_load_options options;
	// True lets a module load. The slash in the compared ending makes the whole file name match,
	// not just its tail.
	options.filter = [&asked](const char *path) {
		asked.push_back(path);
		return !std::string(path).ends_with("/obs-x264.so");
	};
	const vto_module_load_result result = vto_load_modules(options);

	EXPECT_THAT(asked, Contains("/usr/lib/x86_64-linux-gnu/obs-plugins/obs-ffmpeg.so"));
	// The Qt 5 modules are refused before the filter is even asked.
	EXPECT_THAT(asked, Not(Contains("/usr/lib/x86_64-linux-gnu/obs-plugins/frontend-tools.so")));
	EXPECT_THAT(result.loaded, Not(Contains("obs-x264")));
	EXPECT_EQ(obs_get_module("obs-x264"), nullptr);
	const vto_refused_module *refused = refusal_of(result, "obs-x264");
	ASSERT_NE(refused, nullptr);
	EXPECT_EQ(refused->reason, "refused by the load filter");
	// One refusal does not end the search: the other modules of the folder still load.
	EXPECT_THAT(result.loaded, Contains("obs-ffmpeg"));
}

TEST_F(ModuleLoaderTest, AFileThatIsNoModuleIsRefusedAndAMissingFolderSkipped)
{
	const QString folder = vto::test::makeTempDir("modules");
	ASSERT_TRUE(vto::test::writeFile(folder + "/not-a-module.so", "plain text"));

	vto_module_load_options options;
	// Without the system folder, anything in the result can only come from the two folders below.
	options.system_folder = false;
	options.folders = {{folder.toStdString(), folder.toStdString() + "/data/%module%"},
			   {folder.toStdString() + "/missing", ""}};
	const vto_module_load_result result = vto_load_modules(options);

	EXPECT_TRUE(result.loaded.empty());
	const vto_refused_module *refused = refusal_of(result, "not-a-module");
	ASSERT_NE(refused, nullptr);
	// Only the beginning is compared, so the text after it is free to differ.
	EXPECT_THAT(refused->reason, testing::StartsWith("open failed"));
	EXPECT_EQ(obs_get_module("not-a-module"), nullptr);
	EXPECT_EQ(result.skipped_folders, std::vector<std::string>{folder.toStdString() + "/missing"});
}

bool library_is_loaded(const std::string &path)
{
	// RTLD_NOLOAD gives a handle only if the library is already in the process, and never loads
	// it. A handle that is found counts as one more reference, so it must be closed again, or the
	// probe itself would keep the library loaded and spoil later checks.
	void *handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
	if (handle)
		dlclose(handle);
	return handle != nullptr;
}

TEST_F(ModuleLoaderTest, APreloadedModuleIsLinkedButStartsOnlyWhenTheLoaderOpensIt)
{
	// A copy nothing else in the process opens, beside a file that is no library.
	const QString folder = vto::test::makeTempDir("preload");
	const std::string module = (folder + "/image-source.so").toStdString();
	const std::string broken = (folder + "/broken.so").toStdString();
	ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/lib/x86_64-linux-gnu/obs-plugins/image-source.so"),
				QString::fromStdString(module)));
	ASSERT_TRUE(vto::test::writeFile(QString::fromStdString(broken), "plain text"));

	std::mutex mutex;
	std::vector<std::pair<std::string, std::string>> hooks;
	std::vector<std::thread::id> threads;
	// Makes a hook that notes its label and the path. The label is captured by value because the
	// parameter is gone once the factory returns; the mutex and the lists outlive the preload, so
	// references do for them.
	const auto hook = [&](const char *what) {
		return [&, what](const char *path) {
			std::lock_guard lock(mutex);
			hooks.emplace_back(what, path);
			threads.push_back(std::this_thread::get_id());
		};
	};
	vto_module_preloader preloader;
	preloader.start({module, broken}, hook("before"), hook("after"));
	preloader.wait();

	// The broken file is missing here although both of its hooks run: "after" means that the
	// attempt ended, not that it succeeded.
	EXPECT_EQ(preloader.opened(), std::vector<std::string>{module});
	EXPECT_TRUE(library_is_loaded(module));
	EXPECT_EQ(obs_get_module("image-source"), nullptr) << "linked, not opened by libobs";
	EXPECT_EQ(obs_source_get_display_name("image_source"), nullptr) << "its load function has not run";
	// The exact order shows that the files are opened one after another, as given: the module's
	// "after" comes before the broken file's "before".
	const std::vector<std::pair<std::string, std::string>> expected{
		{"before", module}, {"after", module}, {"before", broken}, {"after", broken}};
	EXPECT_EQ(hooks, expected);
	for (const std::thread::id id : threads)
		EXPECT_NE(id, std::this_thread::get_id()) << "the opens run off the caller's thread";

	vto_module_load_options options;
	options.system_folder = false;
	options.folders = {{folder.toStdString(), "/usr/share/obs/obs-plugins/%module%"}};
	// The load comes before release(), so the library stays linked throughout and libobs takes its
	// own reference before the preloader drops its one.
	const vto_module_load_result result = vto_load_modules(options);
	preloader.release();

	EXPECT_EQ(result.loaded, std::vector<std::string>{"image-source"});
	EXPECT_NE(obs_source_get_display_name("image_source"), nullptr);
	EXPECT_TRUE(library_is_loaded(module)) << "libobs keeps what it opened";
	EXPECT_EQ(result.failed, std::vector<std::string>{"broken"}) << "a failed preload is reported by the loader";
	EXPECT_TRUE(preloader.opened().empty());
}

TEST_F(ModuleLoaderTest, AReleasedPreloadUnloadsWhatTheLoaderNeverOpened)
{
	const QString folder = vto::test::makeTempDir("preload");
	const std::string module = (folder + "/text-freetype2.so").toStdString();
	ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/lib/x86_64-linux-gnu/obs-plugins/text-freetype2.so"),
				QString::fromStdString(module)));
	vto_module_preloader preloader;
	preloader.start({module});
	preloader.wait();
	ASSERT_TRUE(library_is_loaded(module));

	// libobs never opened this copy, so the preloader holds the last reference and dropping it
	// unloads the library.
	preloader.release();
	EXPECT_FALSE(library_is_loaded(module));
	preloader.release(); // twice is harmless
}

// A module's libraries are linked one by one ahead of it: opened whole, a
// deep tree held the loader's lock for tens of milliseconds, and every other
// thread's start waited for it.
TEST_F(ModuleLoaderTest, APreloadedModulesLibrariesAreLinkedBeforeItAndReleasedWithIt)
{
	const QString folder = vto::test::makeTempDir("preload-dependencies");
	const std::string module = (folder + "/linux-v4l2.so").toStdString();
	ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/lib/x86_64-linux-gnu/obs-plugins/linux-v4l2.so"),
				QString::fromStdString(module)));
	// libv4l2 needs libv4lconvert: a dependency of a dependency.
	const std::vector<std::string> libraries{"libv4l2.so.0", "libv4lconvert.so.0"};
	// If another part of the process had loaded these already, the checks below would prove
	// nothing.
	for (const std::string &library : libraries)
		ASSERT_FALSE(library_is_loaded(library)) << library;

	std::vector<std::string> loadedBeforeTheModule;
	vto_module_preloader preloader;
	// This hook runs just before the module itself is opened, so a library found at that moment
	// was linked ahead of it. The list follows the order of the probe loop and does not tell which
	// library was linked first.
	preloader.start({module}, [&](const char *) {
		for (const std::string &library : libraries)
			if (library_is_loaded(library))
				loadedBeforeTheModule.push_back(library);
	});
	preloader.wait();
	EXPECT_EQ(loadedBeforeTheModule, libraries);
	EXPECT_TRUE(library_is_loaded(module));
	EXPECT_EQ(preloader.opened(), std::vector<std::string>{module}) << "the module, not its libraries";

	preloader.release();
	EXPECT_FALSE(library_is_loaded(module));
	for (const std::string &library : libraries)
		EXPECT_FALSE(library_is_loaded(library)) << library << " stays only while a module needs it";
}

TEST(ModuleFiles, ListsWhatTheLoaderWouldMeetInItsOrder)
{
	const QString first = vto::test::makeTempDir("modules-a");
	const QString second = vto::test::makeTempDir("modules-b");
	for (const QString &file : {first + "/b.so", first + "/a.so", first + "/frontend-tools.so",
				    first + "/notes.txt", second + "/c.so", second + "/skipped.so"})
		ASSERT_TRUE(vto::test::writeFile(file, "x"));
	ASSERT_TRUE(QDir().mkpath(first + "/folder.so"));
	const std::string a = first.toStdString();
	const std::string b = second.toStdString();
	// True leaves a file out here, the opposite sense of the load filter, where true lets it in.
	const auto skip = [](const char *path) { return std::string(path).ends_with("/skipped.so"); };

	struct Case {
		std::vector<vto_module_folder> folders;
		std::vector<std::string> expected;
	};
	// The first row sorts by name although b.so was written first, and drops the text file, the
	// directory named folder.so and the front-end module. The second keeps the folders in the
	// order given, so c.so precedes a.so. The third names one folder twice and lists it once. A
	// missing folder gives an empty list.
	const Case cases[] = {
		{{{a, ""}}, {a + "/a.so", a + "/b.so"}},
		{{{b, ""}, {a, ""}}, {b + "/c.so", a + "/a.so", a + "/b.so"}},
		{{{a, ""}, {a + "/../" + first.section('/', -1).toStdString(), ""}}, {a + "/a.so", a + "/b.so"}},
		{{{a + "/missing", ""}}, {}},
	};
	for (const Case &c : cases)
		EXPECT_EQ(vto_module_files(c.folders, false, skip), c.expected) << c.folders.back().bin_path;

	const std::vector<std::string> withDebian = vto_module_files({{b, ""}}, true, skip);
	// Fatal, because front() needs an element.
	ASSERT_GE(withDebian.size(), 2u);
	EXPECT_EQ(withDebian.front(), b + "/c.so") << "Debian's folder comes last";
	EXPECT_THAT(withDebian, Contains("/usr/lib/x86_64-linux-gnu/obs-plugins/obs-ffmpeg.so"));
	EXPECT_THAT(withDebian, Not(Contains("/usr/lib/x86_64-linux-gnu/obs-plugins/frontend-tools.so")));
	EXPECT_THAT(withDebian, Not(Contains("/usr/lib/x86_64-linux-gnu/obs-plugins/obs-websocket.so")));
}

} // namespace
