// Load time and peak memory of collections of N sources (N / 100 scenes of
// 100 colour sources each; 1,000 and 10,000 by default), against libobs'
// own read and obs_load_sources of the same file (a child run of this
// program with no window, so the window's callbacks are not in it), on the
// X server named by DISPLAY:
//   obsui-collection-benchmark [rounds] [--sources N,N...]
// Prints each load's median, its ratio to the floor, and how each grows
// from one count to the next against how the sources grow; each as wall
// time and as the CPU time of the loading thread, which a machine busy with
// other work changes far less.

#include "engine-x11-connection.hpp"
#include "window-basic-main.hpp"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <obs-nix-platform.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

class BenchWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

long peak_rss_kib()
{
	std::ifstream status("/proc/self/status");
	std::string line;
	while (std::getline(status, line))
		if (line.rfind("VmHWM:", 0) == 0)
			return std::stol(line.substr(6));
	return -1;
}

long rss_kib()
{
	std::ifstream status("/proc/self/status");
	std::string line;
	while (std::getline(status, line))
		if (line.rfind("VmRSS:", 0) == 0)
			return std::stol(line.substr(6));
	return -1;
}

void reset_peak()
{
	std::ofstream("/proc/self/clear_refs") << "5";
}

bool load_module(const char *name)
{
	obs_module_t *module = nullptr;
	const std::string bin = std::string("/usr/lib/x86_64-linux-gnu/obs-plugins/") + name + ".so";
	const std::string data = std::string("/usr/share/obs/obs-plugins/") + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

void remove_all_sources()
{
	auto remove = [](void *, obs_source_t *source) {
		obs_source_remove(source);
		return true;
	};
	obs_enum_sources(remove, nullptr);
	obs_enum_scenes(remove, nullptr);
}

size_t all_source_count()
{
	size_t count = 0;
	obs_enum_all_sources(
		[](void *param, obs_source_t *) {
			++*static_cast<size_t *>(param);
			return true;
		},
		&count);
	return count;
}

double thread_cpu_ms()
{
	timespec now{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

// libobs alone: the file read and its sources loaded, as a front end must
// do at least; what it loaded is removed between rounds, untimed. The last
// round's sources stay: libobs' own removal of ten thousand of them takes
// minutes, and the process ends anyway.
void run_floor(const std::string &file, int rounds)
{
	std::vector<double> loads, cpus;
	for (int r = 0; r < rounds; ++r) {
		const auto t0 = std::chrono::steady_clock::now();
		const double cpu0 = thread_cpu_ms();
		OBSDataAutoRelease data = obs_data_create_from_json_file_safe(file.c_str(), "bak");
		OBSDataArrayAutoRelease sources = obs_data_get_array(data, "sources");
		obs_load_sources(sources, nullptr, nullptr);
		cpus.push_back(thread_cpu_ms() - cpu0);
		loads.push_back(
			std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
		if (r + 1 == rounds)
			break;
		remove_all_sources();
		for (int i = 0; i < 20000 && all_source_count() > 0; ++i)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	// The wall time last: what a reader of the last line alone takes.
	std::printf("cpu %.3f\n%.3f\n", median(cpus), median(loads));
}

} // namespace

int main(int argc, char **argv)
{
	int rounds = 5;
	std::vector<int> counts{1000, 10000};
	for (int i = 1; i < argc; ++i) {
		if (!std::strcmp(argv[i], "--sources") && i + 1 < argc) {
			counts.clear();
			std::stringstream list(argv[++i]);
			for (std::string item; std::getline(list, item, ',');)
				if (std::atoi(item.c_str()) >= 100)
					counts.push_back(std::atoi(item.c_str()) / 100 * 100);
		} else if (std::atoi(argv[i]) > 0) {
			rounds = std::atoi(argv[i]);
		} else {
			std::fprintf(stderr, "usage: %s [rounds] [--sources N,N...] (N from 100, in hundreds)\n",
				     argv[0]);
			return 2;
		}
	}
	if (counts.empty()) {
		std::fprintf(stderr, "--sources takes counts of at least 100\n");
		return 2;
	}
	const QByteArray floorFile = qgetenv("VTO_BENCHMARK_FLOOR_FILE");
	qputenv("QT_QPA_PLATFORM", "xcb");
	QApplication app(argc, argv);
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11) {
		std::fprintf(stderr, "needs an X server\n");
		return 1;
	}
	QTemporaryDir dir;
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	// The engine draws through a connection of its own, as in the program.
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	if (!obs_startup("en-US", dir.filePath("config").toUtf8().constData(), nullptr))
		return 1;
	obs_video_info ovi = {};
	ovi.graphics_module = "libobs-opengl";
	ovi.fps_num = 30;
	ovi.fps_den = 1;
	ovi.base_width = ovi.output_width = 1280;
	ovi.base_height = ovi.output_height = 720;
	ovi.output_format = VIDEO_FORMAT_NV12;
	ovi.colorspace = VIDEO_CS_709;
	ovi.range = VIDEO_RANGE_PARTIAL;
	ovi.gpu_conversion = true;
	ovi.scale_type = OBS_SCALE_BICUBIC;
	if (obs_reset_video(&ovi) != OBS_VIDEO_SUCCESS)
		return 1;
	obs_audio_info oai = {48000, SPEAKERS_STEREO};
	obs_reset_audio(&oai);
	for (const char *name : {"image-source", "obs-filters", "obs-transitions"})
		load_module(name);
	obs_post_load_modules();
	if (!floorFile.isEmpty()) {
		run_floor(floorFile.toStdString(), rounds);
		std::fflush(stdout);
		_exit(0);
	}

	const long engineRss = rss_kib();
	std::map<int, std::pair<double, double>> figures; // count: studio, floor
	std::map<int, std::pair<double, double>> cpuFigures;
	{
		BenchWindow window;
		window.InitOBSCallbacks();
		window.endStartup();
		for (const int count : counts) {
			const std::string file = dir.filePath(QStringLiteral("big-%1.json").arg(count)).toStdString();
			window.ClearSceneData();
			for (int s = 0; s < count / 100; ++s) {
				OBSSceneAutoRelease scene = obs_scene_create(("Scene " + std::to_string(s)).c_str());
				for (int i = 0; i < 100; ++i) {
					OBSDataAutoRelease settings = obs_data_create();
					obs_data_set_int(settings, "color",
							 0xFF000000u | static_cast<uint32_t>(s * 100 + i));
					const std::string name = "Source " + std::to_string(s * 100 + i);
					OBSSourceAutoRelease source =
						obs_source_create("color_source", name.c_str(), settings, nullptr);
					obs_scene_add(scene, source);
				}
			}
			window.Save(file.c_str());
			std::ifstream in(file, std::ios::ate | std::ios::binary);
			std::printf("collection: %d scenes, %d sources, %lld bytes\n", count / 100, count,
				    static_cast<long long>(in.tellg()));

			std::vector<double> loads, saves, cpus;
			std::vector<long> peaks;
			for (int r = 0; r < rounds; ++r) {
				window.ClearSceneData();
				const long before = rss_kib();
				reset_peak();
				const auto t0 = std::chrono::steady_clock::now();
				const double cpu0 = thread_cpu_ms();
				window.Load(file.c_str(), false);
				cpus.push_back(thread_cpu_ms() - cpu0);
				const auto t1 = std::chrono::steady_clock::now();
				peaks.push_back(peak_rss_kib() - before);
				loads.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
				const auto t2 = std::chrono::steady_clock::now();
				window.Save(file.c_str());
				saves.push_back(
					std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t2)
						.count());
			}
			std::sort(loads.begin(), loads.end());
			std::sort(saves.begin(), saves.end());
			std::sort(peaks.begin(), peaks.end());
			std::printf("load (clear excluded): median %.1f ms, min %.1f ms, max %.1f ms over %d rounds\n",
				    loads[loads.size() / 2], loads.front(), loads.back(), rounds);
			std::printf("save: median %.1f ms\n", saves[saves.size() / 2]);
			std::printf(
				"resident memory: engine started %ld KiB; peak during a load above the cleared state: "
				"median %ld KiB, max %ld KiB; process peak %ld KiB\n",
				engineRss, peaks[peaks.size() / 2], peaks.back(), peak_rss_kib());
			window.ClearSceneData();

			// A child run a round: each loads into an engine with nothing
			// left of a round before, as the window's rounds do after a clear.
			std::vector<double> floorLoads, floorCpus;
			for (int r = 0; r < rounds; ++r) {
				QProcess floor;
				QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
				env.insert("VTO_BENCHMARK_FLOOR_FILE", QString::fromStdString(file));
				floor.setProcessEnvironment(env);
				floor.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("1")});
				const bool finished = floor.waitForFinished(600000);
				const QList<QByteArray> lines = floor.readAllStandardOutput().trimmed().split('\n');
				const double ms = lines.last().toDouble();
				const double cpu = lines.size() > 1 && lines[lines.size() - 2].startsWith("cpu ")
							   ? lines[lines.size() - 2].mid(4).toDouble()
							   : 0.0;
				if (!finished || floor.exitCode() != 0 || ms <= 0 || cpu <= 0) {
					std::fprintf(stderr, "the floor's run failed: %s\n",
						     floor.readAllStandardError().constData());
					return 1;
				}
				floorLoads.push_back(ms);
				floorCpus.push_back(cpu);
			}
			const double floorMs = median(floorLoads);
			const double floorCpu = median(floorCpus);
			cpuFigures[count] = {median(cpus), floorCpu};
			figures[count] = {loads[loads.size() / 2], floorMs};
			std::printf("%d sources: load %.1f ms, libobs' own load %.1f ms, ratio %.2fx\n", count,
				    figures[count].first, floorMs, figures[count].first / floorMs);
			std::printf("%d sources: loading thread's CPU %.1f ms, libobs' own %.1f ms, ratio %.2fx\n",
				    count, cpuFigures[count].first, floorCpu, cpuFigures[count].first / floorCpu);
			std::fflush(stdout);
		}
	}
	for (auto it = figures.begin(); std::next(it) != figures.end(); ++it) {
		const auto next = std::next(it);
		std::printf("%d -> %d sources (%.1fx): load grew %.2fx, libobs' own %.2fx\n", it->first, next->first,
			    double(next->first) / it->first, next->second.first / it->second.first,
			    next->second.second / it->second.second);
		const auto &from = cpuFigures[it->first], &to = cpuFigures[next->first];
		std::printf("%d -> %d sources (%.1fx): loading thread's CPU grew %.2fx, libobs' own %.2fx\n", it->first,
			    next->first, double(next->first) / it->first, to.first / from.first,
			    to.second / from.second);
	}
	obs_shutdown();
	return 0;
}
