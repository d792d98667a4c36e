// Saves a collection over and over until it is killed. Reports what it found
// on start ("loaded N") and each completed save ("saved N") on stdout.

#include "engine-x11-connection.hpp"
#include "window-basic-main.hpp"

#include <host-api/alert-sink.h>

#include <QApplication>
#include <QGuiApplication>

#include <obs-nix-platform.h>

#include <cstdio>
#include <string>

namespace {

class ChildWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

} // namespace

int main(int argc, char **argv)
{
	if (argc < 3)
		return 2;
	const std::string file = argv[1];
	const std::string config = argv[2];
	qputenv("QT_QPA_PLATFORM", "xcb");
	QApplication app(argc, argv);
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11)
		return 3;
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	// The engine draws through a connection of its own, as in the program.
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	if (!obs_startup("en-US", config.c_str(), nullptr))
		return 4;

	vto::alerts::setHandler([](const vto::alerts::AlertRequest &request) {
		std::printf("alert %s\n", request.message.toUtf8().constData());
		std::fflush(stdout);
		return 0x400;
	});

	int code = 0;
	{
		ChildWindow window;
		window.InitOBSCallbacks();
		window.endStartup();
		window.Load(file.c_str(), false);

		OBSSourceAutoRelease counter = obs_get_source_by_name("Counter");
		long long n = 0;
		if (counter) {
			OBSDataAutoRelease settings = obs_source_get_settings(counter);
			n = obs_data_get_int(settings, "n");
		} else {
			OBSSceneAutoRelease current = window.GetCurrentScene();
			counter = obs_source_create("velto_counter_source", "Counter", nullptr, nullptr);
			if (current)
				obs_scene_add(current, counter);
		}
		std::printf("loaded %lld\n", n);
		std::fflush(stdout);

		for (;;) {
			++n;
			OBSDataAutoRelease settings = obs_source_get_settings(counter);
			obs_data_set_int(settings, "n", n);
			// The file grows and shrinks, so writes differ in length.
			const std::string name = "Scene " + std::to_string(n % 7);
			OBSSourceAutoRelease existing = obs_get_source_by_name(name.c_str());
			if (existing)
				obs_source_remove(existing);
			else
				obs_scene_release(obs_scene_create(name.c_str()));
			if (!window.Save(file.c_str())) {
				code = 5;
				break;
			}
			std::printf("saved %lld\n", n);
			std::fflush(stdout);
		}
	}
	obs_shutdown();
	return code;
}
