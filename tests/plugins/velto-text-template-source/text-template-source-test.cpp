// The text-motion source type in the engine, loaded from the run folder.

#include "plugin-modules.h"

#include <harness/engine.h>

#include <libobs-vto/private-data.h>

#include <obs.hpp>

#include <gtest/gtest.h>

namespace {

class TextTemplateSourceTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		ASSERT_NE(vto::test::loadStudioModule("velto-text-template-source"), nullptr);
	}
	void TearDown() override { vto::test::shutdownEngine(); }
};

TEST_F(TextTemplateSourceTest, ItIsAVideoInputWithItsExtensionAndItsSizeDefaults)
{
	EXPECT_STREQ(obs_source_get_display_name("velto_text_motion_source"), "Text Motion");
	EXPECT_EQ(obs_get_source_output_flags("velto_text_motion_source"), uint32_t(OBS_SOURCE_VIDEO));
	EXPECT_NE(vto_get_source_info_ext("velto_text_motion_source"), nullptr);

	// No catalogue downloaded: no template to take a size or texts from.
	OBSDataAutoRelease defaults = obs_get_source_defaults("velto_text_motion_source");
	EXPECT_FALSE(obs_data_has_default_value(defaults, "width"));
	EXPECT_FALSE(obs_data_has_default_value(defaults, "textmotion.template.list"));
	obs_properties_t *properties = obs_get_source_properties("velto_text_motion_source");
	ASSERT_NE(properties, nullptr);
	ASSERT_NE(obs_properties_first(properties), nullptr);
	EXPECT_STREQ(obs_property_name(obs_properties_first(properties)), "textmotion.text.content");
	obs_properties_destroy(properties);

	OBSSourceAutoRelease source = obs_source_create("velto_text_motion_source", "motion", nullptr, nullptr);
	ASSERT_NE(source, nullptr);
	EXPECT_EQ(obs_source_get_width(source), 0u);
	EXPECT_EQ(obs_source_get_height(source), 0u);
	// Without a browser module the page has nowhere to go: the host's calls
	// are taken and nothing breaks.
	vto_source_update_extern_params_json(source, "{\"width\":1080,\"height\":1920}", 3);
	vto_source_dispatch_cef_js(source, "textMotion", "{}");
}

} // namespace
