// The module loader against Debian's engine modules, on the shared X server.

#include <libobs-vto/module-loader.h>

#include <harness/engine.h>
#include <harness/test-env.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <obs-nix-platform.h>
#include <obs.h>

#include <QGuiApplication>

#include <algorithm>
#include <string>
#include <vector>

using testing::Contains;
using testing::Field;
using testing::Not;

namespace {

std::vector<std::string> engine_module_names()
{
	std::vector<std::string> names;
	obs_enum_modules(
		[](void *param, obs_module_t *module) {
			std::string file = obs_get_module_file_name(module);
			if (file.size() > 3 && file.ends_with(".so"))
				file.resize(file.size() - 3);
			static_cast<std::vector<std::string> *>(param)->push_back(file);
		},
		&names);
	return names;
}

const vto_refused_module *refusal_of(const vto_module_load_result &result, const std::string &name)
{
	for (const vto_refused_module &refused : result.refused)
		if (refused.name == name)
			return &refused;
	return nullptr;
}

class ModuleLoaderTest : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server"; }

	void TearDown() override { vto::test::shutdownEngine(); }
};

TEST_F(ModuleLoaderTest, LoadsDebianModulesButNeverTheQt5FrontEndOnes)
{
	const vto_module_load_result result = vto_load_modules({});

	for (const char *name : {"obs-ffmpeg", "obs-x264", "rtmp-services", "obs-outputs"})
		EXPECT_THAT(result.loaded, Contains(name));
	const std::vector<std::string> engine = engine_module_names();
	for (const char *name : {"frontend-tools", "obs-websocket"}) {
		EXPECT_THAT(result.loaded, Not(Contains(name)));
		EXPECT_THAT(engine, Not(Contains(name)));
		const vto_refused_module *refused = refusal_of(result, name);
		ASSERT_NE(refused, nullptr) << name;
		EXPECT_EQ(refused->reason, "Qt 5 front-end module");
		EXPECT_EQ(refused->bin_path, std::string("/usr/lib/x86_64-linux-gnu/obs-plugins/") + name + ".so");
	}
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
	options.folders = {{"/usr/lib/x86_64-linux-gnu/obs-plugins/", "/usr/share/obs/obs-plugins/%module%"},
			   {"/usr/lib/x86_64-linux-gnu/obs-plugins/../obs-plugins", "/elsewhere/%module%"}};
	const vto_module_load_result first = vto_load_modules(options);
	ASSERT_FALSE(first.loaded.empty());
	// The second spelling and Debian's own entry name the folder searched first.
	EXPECT_EQ(first.skipped_folders.size(), 2u);

	const vto_module_load_result second = vto_load_modules({});
	EXPECT_TRUE(second.loaded.empty());
	EXPECT_EQ(second.skipped_folders.size(), 1u);

	std::vector<std::string> engine = engine_module_names();
	std::sort(engine.begin(), engine.end());
	EXPECT_EQ(std::adjacent_find(engine.begin(), engine.end()), engine.end()) << "a module registered twice";
	EXPECT_EQ(vto_loaded_modules_so_far().loaded, first.loaded);
}

TEST_F(ModuleLoaderTest, TheFilterSeesEveryPathAndCanRefuse)
{
	std::vector<std::string> asked;
	vto_module_load_options options;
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
	EXPECT_THAT(result.loaded, Contains("obs-ffmpeg"));
}

TEST_F(ModuleLoaderTest, AFileThatIsNoModuleIsRefusedAndAMissingFolderSkipped)
{
	const QString folder = vto::test::makeTempDir("modules");
	ASSERT_TRUE(vto::test::writeFile(folder + "/not-a-module.so", "plain text"));

	vto_module_load_options options;
	options.system_folder = false;
	options.folders = {{folder.toStdString(), folder.toStdString() + "/data/%module%"},
			   {folder.toStdString() + "/missing", ""}};
	const vto_module_load_result result = vto_load_modules(options);

	EXPECT_TRUE(result.loaded.empty());
	const vto_refused_module *refused = refusal_of(result, "not-a-module");
	ASSERT_NE(refused, nullptr);
	EXPECT_THAT(refused->reason, testing::StartsWith("open failed"));
	EXPECT_EQ(obs_get_module("not-a-module"), nullptr);
	EXPECT_EQ(result.skipped_folders, std::vector<std::string>{folder.toStdString() + "/missing"});
}

} // namespace
