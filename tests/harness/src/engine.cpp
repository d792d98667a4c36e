#include "harness/engine.h"
#include "harness/test-env.h"

#include <QGuiApplication>

#include <obs-nix-platform.h>
#include <obs.h>

#include <X11/Xlib.h>

namespace vto::test {

bool selectX11EnginePlatform()
{
	app();
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11)
		return false;
	// Left open: a case may end without shutting libobs down.
	static Display *const engineDisplay = XOpenDisplay(DisplayString(x11->display()));
	if (!engineDisplay)
		return false;
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	obs_set_nix_platform_display(engineDisplay);
	return true;
}

bool startEngineOnX11(const std::string &locale)
{
	if (!selectX11EnginePlatform())
		return false;
	const std::string config = makeTempDir("plugin_config").toStdString();
	return obs_startup(locale.c_str(), config.c_str(), nullptr);
}

bool resetVideo(uint32_t width, uint32_t height)
{
	obs_video_info ovi = {};
	ovi.graphics_module = "libobs-opengl";
	ovi.fps_num = 30;
	ovi.fps_den = 1;
	ovi.base_width = ovi.output_width = width;
	ovi.base_height = ovi.output_height = height;
	ovi.output_format = VIDEO_FORMAT_NV12;
	ovi.colorspace = VIDEO_CS_709;
	ovi.range = VIDEO_RANGE_PARTIAL;
	ovi.gpu_conversion = true;
	ovi.scale_type = OBS_SCALE_BICUBIC;
	return obs_reset_video(&ovi) == OBS_VIDEO_SUCCESS;
}

void shutdownEngine()
{
	// libobs 29's obs_wait_for_destroy_queue waits for nothing, and shutting
	// down under the destroy thread frees sources twice. As
	// vto_drain_destroy_queue, which the harness does not link: rounds until
	// one saw no source leave (a destroyed scene's items release theirs).
	const auto sources = [] {
		size_t count = 0;
		obs_enum_all_sources(
			[](void *param, obs_source_t *) {
				++*static_cast<size_t *>(param);
				return true;
			},
			&count);
		return count;
	};
	for (int round = 0; obs_initialized() && round < 64; ++round) {
		const size_t before = sources();
		obs_queue_task(
			OBS_TASK_DESTROY, [](void *) {}, nullptr, true);
		if (sources() == before)
			break;
	}
	obs_shutdown();
}

} // namespace vto::test
