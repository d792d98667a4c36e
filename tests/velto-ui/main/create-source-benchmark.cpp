// Run by hand on the X server named by DISPLAY: the 500th source of one
// type made through the controller's free-name creation, against libobs'
// own creation of a source under a name known to be free.

#include "main/VTOBasic.h"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <obs-module.h>

#include <QElapsedTimer>

#include <cstdio>
#include <string>
#include <vector>

int main()
{
	vto::test::app();
	if (!vto::test::startEngineOnX11() || !vto::test::resetVideo(320, 180)) {
		std::fprintf(stderr, "no engine: needs an X server\n");
		return 1;
	}
	obs_module_t *module = nullptr;
	if (obs_open_module(&module, "/usr/lib/x86_64-linux-gnu/obs-plugins/image-source.so",
			    "/usr/share/obs/obs-plugins/image-source") != MODULE_SUCCESS ||
	    !obs_init_module(module)) {
		std::fprintf(stderr, "no image-source module\n");
		return 1;
	}
	constexpr int count = 500;
	constexpr int rounds = 20;
	double floorNs = 0, createNs = 0;
	{
		auto *window = new VTOBasic;
		for (int round = 0; round < rounds; ++round) {
			std::vector<OBSSource> made;
			for (int i = 1; i < count; ++i) {
				OBSSource source;
				window->CreateSource("color_source", source);
				made.push_back(source);
			}
			QElapsedTimer clock;
			clock.start();
			OBSSource last;
			window->CreateSource("color_source", last);
			createNs += double(clock.nsecsElapsed());
			made.push_back(last);

			const std::string free = "free name " + std::to_string(round);
			clock.restart();
			OBSSourceAutoRelease floor = obs_source_create("color_source", free.c_str(), nullptr, nullptr);
			floorNs += double(clock.nsecsElapsed());
			floor = nullptr;
			made.clear();
		}
		delete window;
	}
	std::printf("500th source through CreateSource: %.1f us\n", createNs / rounds / 1000.0);
	std::printf("obs_source_create, known free name (floor): %.1f us\n", floorNs / rounds / 1000.0);
	std::printf("ratio: %.1f\n", createNs / floorNs);
	vto::test::shutdownEngine();
	return 0;
}
