/*
 * Starts libobs once for the test program through a global gtest environment, then registers small
 * source types that draw nothing. SetUp goes in a fixed order: engine, video, audio, modules, the
 * tests' own sources, and last the g_ready flag. Tests ask engineReady(), which reports a failure
 * in the calling test if that sequence did not finish.
 */
#include "frame-engine.hpp"

#include <harness/engine.h>

#include <gtest/gtest.h>

#include <string>

namespace frame_engine {

namespace {

// An ASSERT that fails leaves SetUp at once, so this stays false unless every step before its
// assignment has passed.
bool g_ready = false;

bool load_module(const char *name)
{
	const std::string bin = std::string("/usr/lib/x86_64-linux-gnu/obs-plugins/") + name + ".so";
	const std::string data = std::string("/usr/share/obs/obs-plugins/") + name;
	obs_module_t *module = nullptr;
	// The init call runs only after a successful open, because module is still null otherwise.
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

void *create_nothing(obs_data_t *, obs_source_t *)
{
	// libobs takes a null result from create as failure, so the address of a static stands in for
	// instance data. Every source shares it, which is why destroy_nothing must free nothing.
	static int instance;
	return &instance;
}

void destroy_nothing(void *) {}

// Takes the icon type as a plain int so that the studio's own number can be passed as well as
// libobs's enumerators.
void register_source(const char *id, uint32_t flags, int iconType)
{
	obs_source_info info = {};
	info.id = id;
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = flags;
	info.get_name = [](void *) { return "frame test source"; };
	info.create = create_nothing;
	info.destroy = destroy_nothing;
	// libobs wants a size from every synchronous video input.
	info.get_width = [](void *) { return 16u; };
	info.get_height = [](void *) { return 16u; };
	info.icon_type = static_cast<obs_icon_type>(iconType);
	obs_register_source(&info);
}

class EngineEnvironment : public testing::Environment {
public:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		obs_video_info ovi = {};
		ovi.graphics_module = "libobs-opengl";
		ovi.fps_num = 30;
		ovi.fps_den = 1;
		ovi.base_width = ovi.output_width = 320;
		ovi.base_height = ovi.output_height = 180;
		ovi.output_format = VIDEO_FORMAT_NV12;
		ovi.colorspace = VIDEO_CS_709;
		ovi.range = VIDEO_RANGE_PARTIAL;
		ovi.gpu_conversion = true;
		ovi.scale_type = OBS_SCALE_BICUBIC;
		ASSERT_EQ(obs_reset_video(&ovi), OBS_VIDEO_SUCCESS);
		obs_audio_info oai = {48000, SPEAKERS_STEREO};
		ASSERT_TRUE(obs_reset_audio(&oai));
		for (const char *name : {"image-source", "rtmp-services"})
			ASSERT_TRUE(load_module(name)) << name;
		obs_post_load_modules();
		register_source(k_custom_icon_source, OBS_SOURCE_VIDEO, OBS_ICON_TYPE_CUSTOM);
		register_source(k_app_audio_source, OBS_SOURCE_AUDIO, OBS_ICON_TYPE_PROCESS_AUDIO_OUTPUT);
		register_source(k_studio_chat_source, OBS_SOURCE_VIDEO, k_studio_chat_icon_type);
		register_source(k_audio_only_source, OBS_SOURCE_AUDIO, OBS_ICON_TYPE_AUDIO_INPUT);
		g_ready = true;
	}
	void TearDown() override
	{
		// SetUp may have failed before libobs was running, so there may be nothing to shut down.
		if (obs_initialized())
			vto::test::shutdownEngine();
	}
};

[[maybe_unused]] testing::Environment *const g_environment = testing::AddGlobalTestEnvironment(new EngineEnvironment);

} // namespace

bool engineReady()
{
	EXPECT_TRUE(g_ready) << "libobs did not start";
	return g_ready;
}

} // namespace frame_engine
