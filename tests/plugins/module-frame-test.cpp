// The entry points every module of the studio exports, asked the way libobs
// and the studio's loader ask them: by name from the module's library.

#include "plugin-modules.h"

#include <libobs-vto/module-loader.h>

#include <harness/engine.h>

#include <gtest/gtest.h>

#include <obs-module.h>
#include <obs.h>
#include <util/bmem.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ModuleRow {
	const char *module;
	const char *name;
	const char *description;
	bool locale; // exports the locale entry points
	bool unload; // exports obs_module_unload
	// The source types it registers, with their icon types.
	std::vector<std::pair<const char *, uint32_t>> sources;
	// A key of the module's en-US.ini and its text there; the first source's
	// name when it has sources.
	const char *key;
	const char *text;
};

void PrintTo(const ModuleRow &row, std::ostream *os)
{
	*os << row.module;
}

class ModuleFrame : public testing::TestWithParam<ModuleRow> {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		module = vto::test::loadStudioModule(GetParam().module);
		ASSERT_NE(module, nullptr) << GetParam().module;
		lib = obs_get_module_lib(module);
		ASSERT_NE(lib, nullptr);
	}
	void TearDown() override { vto::test::shutdownEngine(); }

	template<typename F> F entry(const char *name) { return reinterpret_cast<F>(dlsym(lib, name)); }

	obs_module_t *module = nullptr;
	void *lib = nullptr;
};

TEST_P(ModuleFrame, VersionInternalMarkAndNames)
{
	const ModuleRow &row = GetParam();
	const auto version = entry<uint32_t (*)()>("obs_module_ver");
	ASSERT_NE(version, nullptr);
	EXPECT_EQ(version(), uint32_t(LIBOBS_API_VER));
	const auto internal = entry<bool (*)()>("obs_is_internal_module");
	ASSERT_NE(internal, nullptr);
	EXPECT_TRUE(internal());
	EXPECT_STREQ(obs_get_module_name(module), row.name);
	EXPECT_STREQ(obs_get_module_description(module), row.description);
	EXPECT_STREQ(obs_get_module_file_name(module), (std::string(row.module) + ".so").c_str());
	EXPECT_EQ(entry<void (*)()>("obs_module_unload") != nullptr, row.unload);
}

TEST_P(ModuleFrame, ItsSourceTypesAreListedWithTheirIcons)
{
	std::vector<std::string> inputs;
	const char *id = nullptr;
	for (size_t i = 0; obs_enum_input_types(i, &id); ++i)
		inputs.emplace_back(id);
	for (const auto &[source, icon] : GetParam().sources) {
		SCOPED_TRACE(source);
		EXPECT_NE(std::find(inputs.begin(), inputs.end(), source), inputs.end());
		EXPECT_EQ(uint32_t(obs_source_get_icon_type(source)), icon);
	}
}

TEST_P(ModuleFrame, OneLookupAtATimeAndKeysWithoutTextShowThemselves)
{
	const ModuleRow &row = GetParam();
	const auto set_locale = entry<void (*)(const char *)>("obs_module_set_locale");
	const auto free_locale = entry<void (*)()>("obs_module_free_locale");
	const auto get_string = entry<bool (*)(const char *, const char **)>("obs_module_get_string");
	const auto text = entry<const char *(*)(const char *)>("obs_module_text");
	if (!row.locale) {
		EXPECT_EQ(set_locale, nullptr);
		EXPECT_EQ(get_string, nullptr);
		return;
	}
	ASSERT_NE(set_locale, nullptr);
	ASSERT_NE(free_locale, nullptr);
	ASSERT_NE(get_string, nullptr);
	ASSERT_NE(text, nullptr);
	// The engine leaves the module at the next case as it found it.
	struct Restore {
		void (*set_locale)(const char *);
		~Restore() { set_locale("en-US"); }
	} restore{set_locale};

	// What one lookup holds: the engine's allocations it frees.
	set_locale("en-US");
	const long loaded = bnum_allocs();
	free_locale();
	const long one_lookup = loaded - bnum_allocs();
	ASSERT_GT(one_lookup, 0);
	set_locale("en-US");
	const long first = bnum_allocs();
	set_locale("en-US");
	EXPECT_LT(bnum_allocs() - first, one_lookup) << "the first lookup was kept";

	const char *out = nullptr;
	ASSERT_TRUE(get_string(row.key, &out));
	EXPECT_STREQ(out, row.text);
	EXPECT_STREQ(text(row.key), row.text);
	const char *source = row.sources.empty() ? nullptr : row.sources.front().first;
	if (source) {
		EXPECT_STREQ(obs_source_get_display_name(source), row.text);
	}
	EXPECT_FALSE(get_string("NoSuchKeyAnywhere", &out));
	EXPECT_STREQ(text("NoSuchKeyAnywhere"), "NoSuchKeyAnywhere");

	// A locale without a file of its own falls back to en-US.
	set_locale("ko-KR");
	EXPECT_STREQ(text(row.key), row.text);

	free_locale();
	out = nullptr;
	EXPECT_FALSE(get_string(row.key, &out));
	EXPECT_EQ(out, nullptr);
	EXPECT_STREQ(text(row.key), row.key);
	if (source) {
		EXPECT_STREQ(obs_source_get_display_name(source), row.key);
	}
}

INSTANTIATE_TEST_SUITE_P(
	Modules, ModuleFrame,
	testing::Values(
		ModuleRow{"velto-sticker-source",
			  "VELTO sticker source which can play GIF animations",
			  "VELTO sticker source which can play GIF animations",
			  true,
			  false,
			  {{"velto_sticker_reaction", 0x38AF000A}, {"velto_sticker_source", 0x38AF0006}},
			  "VELTOStickerReaction",
			  "Reaction Sticker"},
		ModuleRow{"velto-monitor-capture",
			  "Velto monitor capture",
			  "Velto monitor capture",
			  true,
			  true,
			  {{"velto_region_source", 0x38AF0005}},
			  "RegionSourceName",
			  "Region Capture"},
		ModuleRow{"velto-bgm-source",
			  "VELTO background music source",
			  "VELTO background music source",
			  true,
			  false,
			  {{"velto_bgm_source", OBS_ICON_TYPE_AUDIO_OUTPUT}},
			  "BgmSource",
			  "Background Music"},
		ModuleRow{"facebook-signin", "facebook-signin", "facebook-signin", false, true, {}, nullptr, nullptr},
		ModuleRow{"gavo-login", "Gavo-login", "Gavo-login", false, true, {}, nullptr, nullptr},
		ModuleRow{"torvu-shopping-live-login",
			  "TorvuShoppingLive-login",
			  "TorvuShoppingLive-login",
			  true,
			  true,
			  {},
			  "StoreLogin",
			  "Sign in with your Quill Bay store"}),
	[](const testing::TestParamInfo<ModuleRow> &info) {
		std::string name = info.param.module;
		for (char &c : name)
			if (c == '-')
				c = '_';
		return name;
	});

TEST(StudioLoader, LoadsEachOfOurModulesFromTheRunFolder)
{
	ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
	const std::string run = vto::test::runDir().toStdString();
	vto_module_load_options options;
	options.folders = {{run + "/velto-plugins/64bit", run + "/data/velto-plugins/%module%"}};
	options.system_folder = false;
	const vto_module_load_result result = vto_load_modules(options);
	EXPECT_TRUE(result.failed.empty());
	for (const char *name : {"velto-sticker-source", "velto-monitor-capture", "velto-bgm-source", "facebook-signin",
				 "torvu-shopping-live-login", "gavo-login"}) {
		SCOPED_TRACE(name);
		EXPECT_NE(std::find(result.loaded.begin(), result.loaded.end(), name), result.loaded.end());
		EXPECT_NE(obs_get_module(name), nullptr);
	}
	vto::test::shutdownEngine();
}

} // namespace
