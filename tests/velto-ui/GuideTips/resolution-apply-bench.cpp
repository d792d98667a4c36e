// Hand-run (under xvfb-run): the guide's apply of a resolution (the busy
// check, the profile keys, their save, the video and output reset), mean of
// 20 runs, against the floor measured in the same run: the same keys set and
// saved directly, then OBSBasic::ResetVideo and OBSBasic::ResetOutputs.
// The two runs alternate between two sizes, so that every reset changes
// the canvas. Prints both and the ratio.

#include "GuideTips/ResolutionTips/ResolutionGuidePage.h"
#include "main/VTOBasic.h"
#include "obs-app.hpp"

#include <harness/engine.h>

#include <host-api/host-api.h>

#include <obs.hpp>
#include <util/config-file.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using Clock = std::chrono::steady_clock;

namespace {

// main builds its surroundings in a fixed order: a temporary HOME, the application with its global
// config, the engine, three modules, and then a BenchWindow with its profile in a second temporary
// folder. Both timed paths work on that one window and engine, so each starts from the state the
// other left. The window lives in an inner block, which destroys it before the engine is shut
// down.
constexpr int k_runs = 20;
const int k_sizes[2][2] = {{640, 360}, {320, 180}};

class BenchWindow : public VTOBasic {
public:
	explicit BenchWindow(const QString &folder_) : folder(folder_)
	{
		// Opened in the constructor, so that ProfileConfig() is usable at once; CONFIG_OPEN_ALWAYS
		// accepts a file that does not exist yet.
		profileConfig.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_ALWAYS);
	}
	int ProfileFilePath(char *path, size_t size, const char *file) const override
	{
		// The result is snprintf's: the full length wanted, which is `size` or more when the path
		// was cut.
		return std::snprintf(path, size, "%s/%s", folder.toUtf8().constData(), file);
	}

private:
	QString folder;
};

// The order matters: obs_init_module runs only after a successful open, when `module` has been
// set.
bool load_module(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = "/usr/lib/x86_64-linux-gnu/obs-plugins/" + name + ".so";
	const std::string data = "/usr/share/obs/obs-plugins/" + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

// A global, because config_path is handed over as a plain function and cannot carry state. It has
// to be filled before the first path is asked for.
QString g_config;

int config_path(char *buffer, size_t size, const char *name)
{
	return std::snprintf(buffer, size, "%s/%s", g_config.toUtf8().constData(), name);
}

} // namespace

int main(int argc, char **argv)
{
	// A home of its own, set before anything reads it.
	static QTemporaryDir home;
	setenv("HOME", home.path().toUtf8().constData(), 1);
	OBSApp app(argc, argv, nullptr);
	g_config = home.path() + "/.config";
	app.MakeUserDirs();
	app.InitGlobalConfig();
	vto_set_config_path(config_path);
	if (!vto::test::startEngineOnX11() || !vto::test::resetVideo(320, 180)) {
		std::fprintf(stderr, "needs the X server (run under xvfb-run)\n");
		return 1;
	}
	for (const char *name : {"obs-ffmpeg", "obs-x264", "obs-outputs"})
		if (!load_module(name)) {
			std::fprintf(stderr, "module %s did not load\n", name);
			return 1;
		}
	obs_post_load_modules();

	QTemporaryDir profileDir;
	double guide = 0, floor = 0;
	{
		BenchWindow window(profileDir.path());
		config_t *profile = window.ProfileConfig();
		// The mode and encoders are set before ResetOutputs, so the outputs start from these
		// settings and not from defaults.
		config_set_string(profile, "Output", "Mode", "Simple");
		config_set_string(profile, "SimpleOutput", "StreamEncoder", "x264");
		config_set_string(profile, "SimpleOutput", "RecEncoder", "x264");
		config_set_string(profile, "SimpleOutput", "FilePath", profileDir.path().toUtf8().constData());
		window.ResetOutputs();

		for (int i = 0; i < k_runs * 2; ++i) {
			const int *size = k_sizes[i % 2];
			const auto start = Clock::now();
			// Rounds go in fours: i = 0 and 1 time the guide at 640 x 360 and 320 x 180, i = 2 and
			// 3 the floor at the same sizes. The 40 rounds give each side 20, ten per size, and
			// the size changes at each step, even the first, as the engine starts at 320 x 180.
			if (i % 4 < 2) {
				ResolutionPara para;
				para.width = uint32_t(size[0]);
				para.height = uint32_t(size[1]);
				para.fps = 30;
				if (!ResolutionGuidePage::applyResolution(para, true, false)) {
					std::fprintf(stderr, "the apply failed\n");
					return 1;
				}
				guide += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
			} else {
				config_set_uint(profile, "Video", "OutputCX", uint64_t(size[0]));
				config_set_uint(profile, "Video", "OutputCY", uint64_t(size[1]));
				config_set_uint(profile, "Video", "FPSType", 1);
				config_set_int(profile, "Video", "FPSInt", 30);
				config_set_uint(profile, "Video", "BaseCX", uint64_t(size[0]));
				config_set_uint(profile, "Video", "BaseCY", uint64_t(size[1]));
				config_save_safe(profile, "tmp", nullptr);
				window.ResetVideo();
				window.ResetOutputs();
				floor += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
			}
		}
	}
	guide /= k_runs;
	floor /= k_runs;
	std::printf("applyResolution: %.3f ms (mean of %d)\n", guide, k_runs);
	std::printf("ResetVideo + ResetOutputs with the keys set directly (floor): %.3f ms (mean of %d)\n", floor,
		    k_runs);
	// Guards the division if the floor measured as zero.
	std::printf("ratio: %.3f\n", floor > 0 ? guide / floor : 0.0);
	vto::test::shutdownEngine();
	return 0;
}
