// Run by hand on the X server named by DISPLAY: the program output's frame
// time with 1,000 committed pen strokes shown over the scene, against the
// same scene with the drawing hidden (the floor), in one run. Also prints
// how long one full repaint of the 1,000 strokes takes.

#include "main/VTODrawPen/VTODrawPenCore.h"
#include "main/VTODrawPen/VTODrawPenMgr.h"
#include "main/VTODrawPen/VTODrawPenWin.h"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <libbasekit/basekit.h>

#include <QElapsedTimer>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace {

VTODrawPenMgr *pens()
{
	return VTODrawPenMgr::instance();
}

bool settled(const std::shared_ptr<VTODrawPenCore> &core)
{
	for (int i = DrawPenEventJobs; i <= DrawPenEventErase; ++i)
		if (pens()->events().isSet(i))
			return false;
	return core->idle();
}

bool waitSettled(const std::shared_ptr<VTODrawPenCore> &core)
{
	return vto::test::waitUntil([&] { return settled(core); }, std::chrono::seconds(120));
}

// The average time libobs took to render a program frame over the window.
double frameTimeNs(std::chrono::seconds window)
{
	double sum = 0;
	int samples = 0;
	const auto end = std::chrono::steady_clock::now() + window;
	while (std::chrono::steady_clock::now() < end) {
		vto::test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
		sum += double(obs_get_average_frame_time_ns());
		++samples;
	}
	return samples ? sum / samples : 0;
}

vec2 pt(float x, float y)
{
	vec2 v;
	v.x = x;
	v.y = y;
	return v;
}

} // namespace

int main()
{
	vto::test::app();
	if (!vto::test::startEngineOnX11() || !vto::test::resetVideo(1920, 1080)) {
		std::fprintf(stderr, "no engine: needs an X server\n");
		return 1;
	}
	vto_set_app_dir_override(vto::test::runDir() + "/bin/64bit");
	int code = 0;
	{
		OBSSceneAutoRelease scene = obs_scene_create("Benchmark Scene");
		obs_set_output_source(0, obs_scene_get_source(scene));
		obs_scene_t *raw = scene.Get();
		pens()->setSceneSource([raw] { return OBSSceneAutoRelease(obs_scene_get_ref(raw)); });
		pens()->addScene("Benchmark Scene");
		pens()->setScene(raw);
		const auto core = pens()->core();
		if (!core || !waitSettled(core)) {
			std::fprintf(stderr, "the drawing thread did not start\n");
			code = 1;
		} else {
			const auto drawing = pens()->currentDrawing();
			constexpr int strokes = 1000;
			for (int i = 0; i < strokes; ++i) {
				// Colours and tools change now and then, so batches are many.
				pens()->setColorIndex((i / 50) % 12);
				pens()->setToolType((i / 200) % 3);
				const float y = 20.0f + float(i % 104) * 10.0f;
				const float x = 20.0f + float((i * 37) % 1500);
				drawing->mousePress(pt(x, y));
				for (int k = 1; k <= 8; ++k)
					drawing->mouseMove(pt(x + float(k) * 40.0f, y + 6.0f * std::sin(float(k))));
				drawing->mouseRelease(pt(x + 320.0f, y));
			}
			waitSettled(core);

			QElapsedTimer clock;
			clock.start();
			pens()->signalRedraw();
			waitSettled(core);
			const double repaintMs = double(clock.nsecsElapsed()) / 1e6;

			const double shownNs = frameTimeNs(std::chrono::seconds(5));
			pens()->setVisible(false);
			const double hiddenNs = frameTimeNs(std::chrono::seconds(5));
			pens()->setVisible(true);
			waitSettled(core);

			std::printf("strokes: %zu\n", drawing->strokes().size());
			std::printf("full repaint of the strokes: %.1f ms\n", repaintMs);
			std::printf("program frame, drawing shown: %.3f ms\n", shownNs / 1e6);
			std::printf("program frame, drawing hidden (floor): %.3f ms\n", hiddenNs / 1e6);
			std::printf("ratio: %.2f\n", hiddenNs > 0 ? shownNs / hiddenNs : 0.0);
		}
		pens()->release();
		pens()->removeAllScenes();
		pens()->setScene(nullptr);
		pens()->setSceneSource(nullptr);
		obs_set_output_source(0, nullptr);
	}
	vto::test::shutdownEngine();
	return code;
}
