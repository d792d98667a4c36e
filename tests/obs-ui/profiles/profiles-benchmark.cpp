// A profile switch against the video reset alone that it contains, with the
// new profile's video settings, in the same run, on the X server named by
// DISPLAY:
//   obsui-profiles-benchmark [rounds]
// Each round switches there and back; the floor resets video the same way.

#include "config-paths.hpp"
#include "engine-x11-connection.hpp"
#include "obs-app.hpp"
#include "window-basic-main.hpp"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <obs-nix-platform.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Makes EndStartupDeferral public, so that main can call it.
class BenchWindow : public OBSBasic {
public:
	using OBSBasic::EndStartupDeferral;
};

// Initialises the module only after it was opened, since a failed open leaves nothing to
// initialise.
bool load_bench_module(const char *name)
{
	obs_module_t *module = nullptr;
	const std::string bin = std::string("/usr/lib/x86_64-linux-gnu/obs-plugins/") + name + ".so";
	const std::string data = std::string("/usr/share/obs/obs-plugins/") + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

// The root must end in a slash, as the folder is appended directly. The folder doubles as the
// profile's name, and an existing file is replaced. Base and output size are the same, so no
// scaling is involved.
bool write_bench_profile(const QString &root, const char *folder, uint32_t cx, uint32_t cy)
{
	QDir().mkpath(root + folder);
	QFile file(root + folder + "/basic.ini");
	if (!file.open(QIODevice::WriteOnly))
		return false;
	file.write(QStringLiteral("[General]\nName=%1\n\n[Video]\nBaseCX=%2\nBaseCY=%3\nOutputCX=%2\nOutputCY=%3\n\n"
				  "[Output]\nMode=Simple\n\n[SimpleOutput]\nStreamEncoder=x264\nRecEncoder=x264\n")
			   .arg(folder)
			   .arg(cx)
			   .arg(cy)
			   .toUtf8());
	return true;
}

// Starts from zeroes, so fields not named here are 0. The sizes must match those of the profile
// written above, or the reset would be measured at another size than the switch.
obs_video_info video_of(uint32_t cx, uint32_t cy)
{
	obs_video_info ovi = {};
	ovi.graphics_module = "libobs-opengl";
	ovi.fps_num = 30;
	ovi.fps_den = 1;
	ovi.base_width = ovi.output_width = cx;
	ovi.base_height = ovi.output_height = cy;
	ovi.output_format = VIDEO_FORMAT_NV12;
	ovi.colorspace = VIDEO_CS_709;
	ovi.range = VIDEO_RANGE_PARTIAL;
	ovi.gpu_conversion = true;
	ovi.scale_type = OBS_SCALE_BICUBIC;
	return ovi;
}

// Takes the first action of the submenu titled like the profile, which is the one that applies it.
// Null if there is no such submenu or it is empty, as value(0) gives null on an empty list. The
// menu must have been filled by RefreshProfiles before.
QAction *apply_of(OBSBasic &window, const char *profile)
{
	auto *menu = window.findChild<QMenu *>(QStringLiteral("profileMenu"));
	for (QAction *action : menu->actions())
		if (action->menu() && action->menu()->title() == QLatin1String(profile))
			return action->menu()->actions().value(0);
	return nullptr;
}

// Sorts its own copy, and needs at least one value. An even count gives the upper of the two
// middle values: for 20 samples, index 10, the eleventh smallest.
double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
	// At least one round, so that median gets values; "0" and text that is no number both end up
	// as 1.
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
	QTemporaryDir home;
	// The environment is set before the application object exists, because Qt picks its platform
	// on construction and the configuration has to land in the temporary home.
	qputenv("HOME", home.path().toUtf8());
	qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
	qputenv("QT_QPA_PLATFORM", "xcb");
	OBSApp app(argc, argv, nullptr);
	// Null when Qt runs on another platform than X11.
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11) {
		std::fprintf(stderr, "needs an X server\n");
		return 1;
	}
	if (!app.MakeUserDirs() || !app.InitGlobalConfig())
		return 1;
	// Platform and display have to be set before obs_startup, which uses them. The connection is
	// static so that it is closed after main has returned, and thus after obs_shutdown.
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	if (!obs_startup("en-US", (home.path() + "/obs").toUtf8().constData(), nullptr))
		return 1;
	obs_video_info start = video_of(1280, 720);
	obs_reset_video(&start);
	obs_audio_info oai = {48000, SPEAKERS_STEREO};
	obs_reset_audio(&oai);
	for (const char *name : {"obs-ffmpeg", "obs-x264", "obs-outputs", "rtmp-services"})
		load_bench_module(name);
	obs_post_load_modules();

	const QString root = QString::fromStdString(config_path_string("VeltoCast/basic/profiles/"));
	if (!write_bench_profile(root, "Wide", 1280, 720) || !write_bench_profile(root, "Small", 640, 360))
		return 1;
	// Set before the window is made, which reads the current profile from here. "Wide" has the
	// size that video was started with.
	config_set_string(app.GlobalConfig(), "Basic", "Profile", "Wide");
	config_set_string(app.GlobalConfig(), "Basic", "ProfileDir", "Wide");

	double switchMedian = 0;
	double resetMedian = 0;
	{
		// Lives in a block of its own so that it is destroyed before obs_shutdown.
		BenchWindow window;
		if (!window.InitBasicConfig())
			return 1;
		window.InitEncoderDefaults();
		window.InitService();
		window.ResetOutputs();
		window.EndStartupDeferral();
		window.RefreshProfiles();

		using clock = std::chrono::steady_clock;
		std::vector<double> switches;
		std::vector<double> resets;
		for (int round = 0; round < rounds; ++round) {
			// "Wide" is current at first, so going to "Small" and back makes each trigger a real
			// change and leaves every round where it began.
			for (const char *profile : {"Small", "Wide"}) {
				QAction *apply = apply_of(window, profile);
				if (!apply)
					return 1;
				// The clock starts after the menu lookup, so only the switch itself is timed.
				const auto t0 = clock::now();
				apply->trigger();
				switches.push_back(
					std::chrono::duration<double, std::milli>(clock::now() - t0).count());
			}
			// The same two steps as the switches, from 1280x720 down to 640x360 and back, so both
			// medians cover the same changes of size.
			for (const auto &[cx, cy] : {std::pair{640u, 360u}, std::pair{1280u, 720u}}) {
				obs_video_info ovi = video_of(cx, cy);
				const auto t0 = clock::now();
				obs_reset_video(&ovi);
				resets.push_back(std::chrono::duration<double, std::milli>(clock::now() - t0).count());
			}
		}
		switchMedian = median(switches);
		resetMedian = median(resets);
		window.ClearSceneData();
	}
	// Each round adds two samples to both lists, hence twice the rounds; a reset median of 0
	// prints a ratio of 0 instead of dividing by it.
	std::printf("profile switch: median %.2f ms; obs_reset_video alone: median %.2f ms; ratio %.2f (%d rounds)\n",
		    switchMedian, resetMedian, resetMedian > 0 ? switchMedian / resetMedian : 0.0, rounds * 2);
	obs_shutdown();
	return 0;
}
