// A 1280x720 text-motion source against a 1280x720 colour source (the floor):
// the engine's graphics thread's CPU time over the same 300 frames, each
// source alone in the program's scene, measured in the same run. The text
// source shows the module's own page with a text, then a page that changes
// every frame (each frame grabbed and uploaded). The UI thread's time, where
// the page is drawn and grabbed, is printed beside it.
// Run by hand on the X server named by DISPLAY:
//   plugins-text-source-benchmark [frames]   (default 300)

#include "page-fixture.h"
#include "plugin-modules.h"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libassetkit/assetkit.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <obs.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

QString g_config;

int config_path(char *buffer, size_t size, const char *name)
{
	return std::snprintf(buffer, size, "%s/%s", g_config.toUtf8().constData(), name);
}

// Nanoseconds a thread of this process has run, from its scheduler record.
unsigned long long thread_ns(const std::string &tid)
{
	std::ifstream in("/proc/self/task/" + tid + "/schedstat");
	unsigned long long ns = 0;
	in >> ns;
	return ns;
}

std::string graphics_thread()
{
	for (const QString &tid : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
		QFile comm("/proc/self/task/" + tid + "/comm");
		if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("libobs: graphic"))
			return tid.toStdString();
	}
	return {};
}

struct Cost {
	double graphicsMs = 0, uiMs = 0;
	bool ok = false;
};

// Shows source alone on channel 0, lets it settle, then measures frames.
Cost measure(obs_source_t *source, uint32_t frames, const std::string &graphics)
{
	OBSSceneAutoRelease scene = obs_scene_create_private("bench");
	obs_sceneitem_t *item = obs_scene_add(scene, source);
	Cost cost;
	if (!item)
		return cost;
	obs_set_output_source(0, obs_scene_get_source(scene));
	const uint32_t settle = obs_get_total_frames();
	vto::test::waitUntil([&] { return obs_get_total_frames() >= settle + 30; }, 10s);
	const std::string ui = std::to_string(::getpid());
	const unsigned long long g0 = thread_ns(graphics), u0 = thread_ns(ui);
	const uint32_t start = obs_get_total_frames();
	cost.ok = vto::test::waitUntil([&] { return obs_get_total_frames() >= start + frames; }, 60s);
	cost.graphicsMs = double(thread_ns(graphics) - g0) / 1e6;
	cost.uiMs = double(thread_ns(ui) - u0) / 1e6;
	obs_set_output_source(0, nullptr);
	return cost;
}

// A text source of the size given, its page loaded and its text pushed.
OBSSourceAutoRelease text_source(browser_test::Notices &notices)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_int(settings, "width", 1280);
	obs_data_set_int(settings, "height", 720);
	OBSDataAutoRelease content = obs_data_create();
	obs_data_set_string(content, "text-content-1", "VeltoCast benchmark");
	obs_data_set_string(content, "text-content-2", "1280 x 720");
	obs_data_set_obj(settings, "textmotion.text.content", content);
	OBSSourceAutoRelease source = obs_source_create_private("velto_text_motion_source", "motion", settings);
	if (!source)
		return source;
	calldata_t cd = {};
	calldata_set_int(&cd, "source_address", reinterpret_cast<long long>(source.Get()));
	signal_handler_signal(obs_get_signal_handler(), "source_create_finished", &cd);
	calldata_free(&cd);
	if (!notices.waitForLoad())
		return OBSSourceAutoRelease();
	return source;
}

} // namespace

int main(int argc, char **argv)
{
	const uint32_t frames = argc > 1 ? uint32_t(std::atoi(argv[1])) : 300;
	vto::test::app();
	QTemporaryDir home;
	g_config = home.path();
	vto_set_config_path(config_path);
	if (!browser_test::startEngineWithBrowser() || !vto::test::loadStudioModule("velto-text-template-source") ||
	    !vto::test::loadEngineModule("image-source")) {
		std::fprintf(stderr, "the engine or a module did not start (DISPLAY?)\n");
		return 1;
	}
	const std::string graphics = graphics_thread();
	if (graphics.empty()) {
		std::fprintf(stderr, "no graphics thread found\n");
		return 1;
	}
	const QString web = vto::rsm::getAppDataPath("textTemplatePC/web");
	QDir().mkpath(web);
	QFile::copy(vto::test::runDir() + "/data/velto-plugins/velto-text-template-source/web/index.html",
		    web + "/index.html");

	OBSDataAutoRelease color = obs_data_create();
	obs_data_set_int(color, "width", 1280);
	obs_data_set_int(color, "height", 720);
	obs_data_set_int(color, "color", 0xFFCC6633);
	OBSSourceAutoRelease floor_source = obs_source_create_private("color_source", "floor", color);
	const Cost floor = measure(floor_source, frames, graphics);

	Cost still, moving;
	{
		browser_test::Notices notices;
		OBSSourceAutoRelease text = text_source(notices);
		if (text)
			still = measure(text, frames, graphics);
	}
	vto::test::writeFile(web + "/index.html", R"(<html><body style="margin:0"><div id="t"
style="font:bold 64px sans-serif;color:#fff"></div><script>
var n = 0;
(function step() { document.getElementById('t').textContent = 'frame ' + n++; requestAnimationFrame(step); })();
</script></body></html>)");
	{
		browser_test::Notices notices;
		OBSSourceAutoRelease text = text_source(notices);
		if (text)
			moving = measure(text, frames, graphics);
	}

	const auto ratio = [&](const Cost &c) { return floor.graphicsMs > 0 ? c.graphicsMs / floor.graphicsMs : 0.0; };
	std::printf("%u frames at 1280x720, graphics-thread CPU time (UI thread in brackets):\n", frames);
	std::printf("  color_source (floor)      %8.1f ms (%7.1f ms)\n", floor.graphicsMs, floor.uiMs);
	std::printf("  text source, still page   %8.1f ms (%7.1f ms)  ratio %.2f%s\n", still.graphicsMs, still.uiMs,
		    ratio(still), still.ok ? "" : "  (did not run)");
	std::printf("  text source, moving page  %8.1f ms (%7.1f ms)  ratio %.2f%s\n", moving.graphicsMs, moving.uiMs,
		    ratio(moving), moving.ok ? "" : "  (did not run)");
	floor_source = nullptr;
	vto::test::shutdownEngine();
	// The pages go with their deferred deletion, before the application.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	vto::test::releaseApp();
	vto_set_config_path(nullptr);
	return floor.ok && still.ok && moving.ok ? 0 : 1;
}
