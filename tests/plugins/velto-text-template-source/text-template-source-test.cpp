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

TEST_F(TextTemplateSourceTest, ItIsAVideoInputWithItsExtensionAndItsPropertiesPage)
{
	EXPECT_STREQ(obs_source_get_display_name("velto_text_motion_source"), "Text Motion");
	EXPECT_EQ(obs_get_source_output_flags("velto_text_motion_source"), uint32_t(OBS_SOURCE_VIDEO));
	EXPECT_NE(vto_get_source_info_ext("velto_text_motion_source"), nullptr);
	obs_properties_t *properties = obs_get_source_properties("velto_text_motion_source");
	ASSERT_NE(properties, nullptr);
	ASSERT_NE(obs_properties_first(properties), nullptr);
	EXPECT_STREQ(obs_property_name(obs_properties_first(properties)), "textmotion.text.content");
	obs_properties_destroy(properties);
}

// No template list could be read (offline, or no resource host): a new
// source still has the default template's box, canvas wide and 210 high,
// and texts to show in it.
TEST_F(TextTemplateSourceTest, WithoutATemplateListANewSourceHasTheDefaultBoxAndTexts)
{
	ASSERT_TRUE(vto::test::resetVideo(1280, 720));
	OBSDataAutoRelease defaults = obs_get_source_defaults("velto_text_motion_source");
	EXPECT_EQ(obs_data_get_int(defaults, "width"), 1280);
	EXPECT_EQ(obs_data_get_int(defaults, "height"), 210);
	EXPECT_FALSE(obs_data_has_default_value(defaults, "textmotion.template.list")) << "no template to name";
	OBSDataAutoRelease content = obs_data_get_default_obj(defaults, "textmotion.text.content");
	EXPECT_STREQ(obs_data_get_string(content, "text-content-1"), "Your title");
	EXPECT_STREQ(obs_data_get_string(content, "text-content-2"), "A line about it");
	OBSDataAutoRelease color = obs_data_get_default_obj(defaults, "textmotion.color");
	EXPECT_EQ(obs_data_get_int(color, "text-color"), 0xFFFFFFFF);
	EXPECT_EQ(obs_data_get_int(color, "text-color-alpha"), 100);

	OBSSourceAutoRelease source = obs_source_create("velto_text_motion_source", "motion", nullptr, nullptr);
	ASSERT_NE(source, nullptr);
	EXPECT_EQ(obs_source_get_width(source), 1280u);
	EXPECT_EQ(obs_source_get_height(source), 210u);
	// Without a browser module the page has nowhere to go: the host's calls
	// are taken and nothing breaks.
	vto_source_update_extern_params_json(source, "{\"width\":1080,\"height\":1920}", 3);
	vto_source_dispatch_cef_js(source, "textMotion", "{}");
}

} // namespace
