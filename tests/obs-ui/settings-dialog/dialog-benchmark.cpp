// The cost of opening the settings dialog over a main window (construction,
// the page loaders and the first show) against the bare settings form set
// up and first shown with the same style sheet on a dialog frame (the
// floor), in the same run:
//   obsui-settings-dialog-benchmark [rounds]
// Needs an X server (DISPLAY): libobs starts on it, without video, with the
// encoder, muxer, RTMP and service modules. The configuration goes to a
// temporary folder.

#include "engine-x11-connection.hpp"
#include "main/VTOBasic.h"
#include "obs-app.hpp"
#include "ui_OBSBasicSettings.h"
#include "window-basic-settings.hpp"

#include <libwidgetkit/VTODialogView.h>
#include <libwidgetkit/VTOStyle.h>

#include <obs-nix-platform.h>
#include <obs.hpp>
#include <util/config-file.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

class BenchWindow : public VTOBasic {
public:
	BenchWindow(config_t *profile, QString folder) : profile(profile), folder(std::move(folder)) {}
	config_t *ProfileConfig() const override { return profile; }
	int ProfileFilePath(char *path, size_t size, const char *file) const override
	{
		const QByteArray full = (folder + "/" + file).toUtf8();
		return std::snprintf(path, size, "%s", full.constData());
	}

private:
	config_t *profile;
	QString folder;
};

bool bench_load_module(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = "/usr/lib/x86_64-linux-gnu/obs-plugins/" + name + ".so";
	const std::string data = "/usr/share/obs/obs-plugins/" + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

qint64 finish_first_show(QWidget &dialog, const QElapsedTimer &timer)
{
	dialog.show();
	QCoreApplication::processEvents();
	// Drawing the whole tree is what the first frame on screen costs.
	const QPixmap frame = dialog.grab();
	const qint64 elapsed = timer.nsecsElapsed();
	if (frame.isNull())
		std::fprintf(stderr, "nothing was drawn\n");
	return elapsed;
}

qint64 time_bare_form()
{
	VTODialogView dialog;
	QElapsedTimer timer;
	timer.start();
	Ui_OBSBasicSettings ui;
	ui.setupUi(dialog.content());
	vto_add_css(&dialog, {QStringLiteral("OBSBasicSettings")});
	dialog.resize(940, 760);
	return finish_first_show(dialog, timer);
}

qint64 thread_cpu_ns()
{
	timespec now = {};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 time_dialog(BenchWindow &window, qint64 *cpu = nullptr)
{
	const qint64 cpuStart = thread_cpu_ns();
	QElapsedTimer timer;
	timer.start();
	qint64 elapsed = 0;
	{
		OBSBasicSettings dialog(&window);
		elapsed = finish_first_show(dialog, timer);
	}
	// Closing is part of what a user waits for before the next opening.
	QCoreApplication::processEvents();
	if (cpu)
		*cpu = thread_cpu_ns() - cpuStart;
	return elapsed;
}

double median_ms(std::vector<qint64> samples)
{
	std::sort(samples.begin(), samples.end());
	return samples[samples.size() / 2] / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
	qputenv("QT_QPA_PLATFORM", "xcb");
	QTemporaryDir home;
	qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
	OBSApp app(argc, argv, nullptr);
	app.MakeUserDirs();
	app.InitGlobalConfig();
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

	auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>();
	if (!x11) {
		std::fprintf(stderr, "needs an X server\n");
		return 1;
	}
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	// The engine talks to the server through a connection of its own, as in the program.
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	if (!obs_startup("en-US", home.filePath("obs").toUtf8().constData(), nullptr)) {
		std::fprintf(stderr, "libobs did not start\n");
		return 1;
	}
	for (const char *name : {"obs-ffmpeg", "obs-x264", "obs-outputs", "rtmp-services"})
		if (!bench_load_module(name))
			std::fprintf(stderr, "module %s did not load\n", name);
	obs_post_load_modules();

	int code = 0;
	{
		ConfigFile profile;
		const QString folder = home.filePath("profile");
		QDir().mkpath(folder);
		if (profile.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_ALWAYS) != CONFIG_SUCCESS) {
			std::fprintf(stderr, "the profile could not be made\n");
			return 1;
		}
		config_set_string(profile, "Output", "Mode", "Simple");
		config_set_string(profile, "SimpleOutput", "StreamEncoder", "x264");
		config_set_string(profile, "SimpleOutput", "RecFormat2", "mkv");
		// The encoders the profile defaults name, so that their views are built.
		config_set_string(profile, "AdvOut", "Encoder", "obs_x264");
		config_set_string(profile, "AdvOut", "RecEncoder", "obs_x264");
		BenchWindow window(profile, folder);

		// One of each first, so that fonts, icons and plug-ins are loaded.
		time_bare_form();
		time_dialog(window);
		std::vector<qint64> floor, opened, openedCpu;
		for (int i = 0; i < rounds; ++i) {
			floor.push_back(time_bare_form());
			qint64 cpu = 0;
			opened.push_back(time_dialog(window, &cpu));
			openedCpu.push_back(cpu);
		}
		const double f = median_ms(floor);
		const double d = median_ms(opened);
		std::printf("settings dialog, opened and first shown (median of %d):\n", rounds);
		std::printf("  bare form with style sheet (floor): %8.2f ms\n", f);
		std::printf("  dialog over the main window:        %8.2f ms\n", d);
		std::printf("  ratio:                              %8.2f\n", d / f);
		std::printf("  dialog opened, shown and closed, CPU: %6.2f ms\n", median_ms(openedCpu));
		if (window.disableOutputsRef != 0) {
			std::fprintf(stderr, "the dialogs left the outputs disabled\n");
			code = 1;
		}
	}
	obs_shutdown();
	return code;
}
