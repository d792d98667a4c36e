// A studio whose mode is switched by lines on its input ("on", "off") until
// it is killed. Reports "ready" once its window is made and "mode 0" or
// "mode 1" after each switch. Argument: the engine's configuration folder.

#include "engine-x11-connection.hpp"
#include "obs-app.hpp"
#include "window-basic-main.hpp"

#include <QDir>
#include <QSocketNotifier>

#include <obs-nix-platform.h>

#include <cstdio>
#include <string>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Runs a studio window in a process of its own and switches its mode on request. main sets up the
// application object and its configuration, then the engine, which is given the application's X11
// display, and last the window. From then on a notifier on standard input cuts the bytes into
// lines and answers each with the mode read back from the window. End of input leaves the event
// loop, and the window goes before the engine shuts down.
class ChildWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

bool load_module(const char *name)
{
	obs_module_t *module = nullptr;
	const std::string bin = std::string("/usr/lib/x86_64-linux-gnu/obs-plugins/") + name + ".so";
	const std::string data = std::string("/usr/share/obs/obs-plugins/") + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

bool start_engine(const char *config)
{
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11)
		return false;
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	// Static, so that the connection outlives this call: the engine goes on using the display it
	// is given here.
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	if (!obs_startup("en-US", config, nullptr))
		return false;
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
	if (obs_reset_video(&ovi) != OBS_VIDEO_SUCCESS || !load_module("obs-transitions"))
		return false;
	obs_post_load_modules();
	return true;
}

} // namespace

int main(int argc, char **argv)
{
	// Nothing outlives the test that started this.
	prctl(PR_SET_PDEATHSIG, SIGKILL);
	if (argc != 2)
		return 2;
	// start_engine needs Qt's X11 interface, which is there only under xcb, and Qt picks its
	// platform when the application object is made.
	qputenv("QT_QPA_PLATFORM", "xcb");
	OBSApp app(argc, argv, nullptr);
	QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast");
	if (!app.InitGlobalConfig() || !app.InitGlobalConfigDefaults())
		return 3;
	if (!start_engine(argv[1]))
		return 4;
	int code = 0;
	{
		ChildWindow window;
		window.InitOBSCallbacks();
		window.endStartup();
		window.CreateDefaultTransitions();
		obs_set_output_source(0, window.DefaultCutTransition());

		QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
		std::string pending;
		QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
			char buffer[256];
			const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
			if (n <= 0) {
				// At end of input the descriptor stays readable, so an enabled notifier would keep
				// firing.
				input.setEnabled(false);
				QCoreApplication::exit(0);
				return;
			}
			pending.append(buffer, size_t(n));
			// One read may bring several lines or part of one: "on\nof" switches on and leaves
			// "of" pending until the rest arrives.
			for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
				const std::string line = pending.substr(0, end);
				pending.erase(0, end + 1);
				window.SetPreviewProgramMode(line == "on");
				std::printf("mode %d\n", window.IsPreviewProgramMode() ? 1 : 0);
				// Output to a pipe is fully buffered, so without the flush the parent would wait
				// for a line still held here.
				std::fflush(stdout);
			}
		});
		std::printf("ready\n");
		std::fflush(stdout);
		code = app.exec();
		window.SetPreviewProgramMode(false);
		obs_set_output_source(0, nullptr);
		window.ClearSceneData();
	}
	obs_shutdown();
	return code;
}
