// The entry points libobs and the studio's loader look up in the module.

#include "capture-helpers.h"

#include <harness/engine.h>

#include <gtest/gtest.h>

#include <obs.hpp>
#include <util/platform.h>

#include <string>

namespace {

// Looks the symbol up in the module's own library handle; a missing one gives null. The cast is
// unchecked, so F has to match the exported signature.
template<typename F> F entry(obs_module_t *module, const char *name)
{
	return reinterpret_cast<F>(os_dlsym(obs_get_module_lib(module), name));
}

} // namespace

TEST(MonitorCaptureModule, AnswersTheFrameOfEntryPoints)
{
	ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
	obs_module_t *module = vto::test::monitor_capture::loadModule();
	ASSERT_NE(module, nullptr);

	const auto ver = entry<uint32_t (*)()>(module, "obs_module_ver");
	const auto internal = entry<bool (*)()>(module, "obs_is_internal_module");
	const auto name = entry<const char *(*)()>(module, "obs_module_name");
	const auto description = entry<const char *(*)()>(module, "obs_module_description");
	const auto setLocale = entry<void (*)(const char *)>(module, "obs_module_set_locale");
	const auto freeLocale = entry<void (*)()>(module, "obs_module_free_locale");
	const auto getString = entry<bool (*)(const char *, const char **)>(module, "obs_module_get_string");
	// Stops here if a lookup failed, because the calls below go straight through these pointers.
	ASSERT_TRUE(ver && internal && name && description && setLocale && freeLocale && getString);
	// Only looked up, not called: the module stays in use for the rest of the test.
	EXPECT_NE(entry<void (*)()>(module, "obs_module_unload"), nullptr);

	EXPECT_EQ(ver(), uint32_t(LIBOBS_API_VER));
	EXPECT_TRUE(internal());
	EXPECT_STREQ(name(), "Velto monitor capture");
	EXPECT_STREQ(description(), "Velto monitor capture");
	EXPECT_STREQ(obs_get_module_name(module), "Velto monitor capture");

	bool listed = false;
	const char *id = nullptr;
	// The enumeration returns false past the last index, which ends the loop. Finding the id shows
	// that initialising the module registered the source.
	for (size_t i = 0; obs_enum_input_types(i, &id); ++i)
		listed = listed || std::string(id) == "velto_region_source";
	EXPECT_TRUE(listed);

	// Two locales in a row leave one lookup, still answering; after the
	// free there is none, and a text shows its key.
	setLocale("de-DE");
	setLocale("en-US");
	const char *text = nullptr;
	EXPECT_TRUE(getString("RegionSourceName", &text));
	EXPECT_STREQ(text, "Region Capture");
	EXPECT_STREQ(obs_source_get_display_name("velto_region_source"), "Region Capture");
	EXPECT_FALSE(getString("NoSuchKey", &text));
	freeLocale();
	// The entry point and the source's display name are checked side by side because both answer
	// from the same lookup: without it the first reports false and the second falls back to the
	// key.
	EXPECT_FALSE(getString("RegionSourceName", &text));
	EXPECT_STREQ(obs_source_get_display_name("velto_region_source"), "RegionSourceName");
	setLocale("en-US");
	EXPECT_STREQ(obs_source_get_display_name("velto_region_source"), "Region Capture");
}
