// Importing a Streamlabs collection of 5,000 sources in 200 scenes to its
// written file, against the floor of parsing and writing the same JSON with
// nlohmann alone, on the X server named by DISPLAY with Debian's modules:
//   obsui-importers-benchmark [rounds]

#include "engine-x11-connection.hpp"
#include "importers/importers.hpp"

#include <obs.h>
#include <util/platform.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <obs-nix-platform.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Milliseconds with a fraction, from the steady clock, which does not jump when the system time is
// set.
double ms_since(std::chrono::steady_clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Reads the bytes as they are. A file that cannot be opened gives an empty string.
std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

// The temporary stream is flushed and closed at the end of the statement, so the write falls
// inside the caller's timing.
void write_file(const std::string &path, const std::string &text)
{
	std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Kinds of both systems, some mapped, with a hotkey and a filter each.
nlohmann::json sample_collection(int sources, int scenes)
{
	const char *kinds[] = {"image_source",         "ffmpeg_source", "dshow_input",
			       "wasapi_input_capture", "text_gdiplus",  "browser_source"};
	// Names repeat after half the sources: with 5000, "Source 0" to "Source 2499" each occur
	// twice, which makes the importer find unique names. There must be at least two sources, or
	// the remainder would divide by zero.
	nlohmann::json items = nlohmann::json::array();
	for (int i = 0; i < sources; ++i)
		items.push_back({{"id", "src" + std::to_string(i)},
				 {"type", kinds[i % 6]},
				 {"name", "Source " + std::to_string(i % (sources / 2))},
				 {"settings", {{"file", "./media/" + std::to_string(i) + ".png"}, {"text", "Hello"}}},
				 {"volume", 1.0},
				 {"syncOffset", {{"sec", 0}, {"nsec", 1000}}},
				 {"hotkeys",
				  {{"items",
				    {{{"actionName", "TOGGLE_MUTE"},
				      {"bindings", {{{"key", "KeyM"}, {"modifiers", {{"ctrl", true}}}}}}}}}}},
				 {"filters", {{"items", {{{"type", "color_filter"}, {"name", "Colour"}}}}}}});
	nlohmann::json sceneItems = nlohmann::json::array();
	// 5000 sources in 200 scenes give 25 items each, so scene 3 holds src75 to src99. The division
	// drops a remainder: sources left over would be in no scene.
	const int perScene = sources / scenes;
	for (int s = 0; s < scenes; ++s) {
		nlohmann::json list = nlohmann::json::array();
		for (int k = 0; k < perScene; ++k)
			list.push_back({{"sourceId", "src" + std::to_string(s * perScene + k)},
					{"x", k},
					{"y", k},
					{"scaleX", 1},
					{"scaleY", 1},
					{"rotation", 0},
					{"visible", true},
					{"crop", {{"top", 0}, {"bottom", 0}, {"left", 0}, {"right", 0}}}});
		sceneItems.push_back({{"id", "scene" + std::to_string(s)},
				      {"name", "Scene " + std::to_string(s)},
				      {"sceneItems", {{"items", list}}}});
	}
	return {{"nodeType", "RootNode"},
		{"sources", {{"items", items}}},
		{"scenes", {{"items", sceneItems}}},
		{"transitions", {{"defaultTransitionId", "t"}, {"transitions", nlohmann::json::array()}}}};
}

} // namespace

int main(int argc, char **argv)
{
	// Five rounds by default. Text that is not a number reads as 0 and is raised to 1, so the best
	// time is always set.
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
	QTemporaryDir home;
	// Has to be set before the application object exists, since Qt picks its platform plugin while
	// constructing it.
	qputenv("QT_QPA_PLATFORM", "xcb");
	QGuiApplication app(argc, argv);
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11) {
		std::fprintf(stderr, "needs an X server\n");
		return 1;
	}
	// libobs reads the platform and the display during startup, so both are set before
	// obs_startup().
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	// Static, so the connection handed to libobs outlasts the shutdown at the end of main.
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	if (!obs_startup("en-US", home.filePath("plugin-config").toUtf8().constData(), nullptr)) {
		std::fprintf(stderr, "libobs did not start\n");
		return 1;
	}
	// The kind map asks libobs for the kinds these register.
	for (const char *module : {"image-source", "text-freetype2", "linux-v4l2", "linux-pulseaudio"}) {
		obs_module_t *loaded = nullptr;
		const std::string bin = std::string("/usr/lib/x86_64-linux-gnu/obs-plugins/") + module + ".so";
		const std::string data = std::string("/usr/share/obs/obs-plugins/") + module;
		// A module that does not open is passed over, and the run goes on without its kinds.
		if (obs_open_module(&loaded, bin.c_str(), data.c_str()) == MODULE_SUCCESS)
			obs_init_module(loaded);
	}
	RegisterImporters();
	const std::string input = home.filePath("collection.json").toStdString();
	const std::string output = home.filePath("imported.json").toStdString();
	write_file(input, sample_collection(5000, 200).dump());

	// Start above any real time, so the first round replaces them. The smallest time is kept
	// because other load on the machine can only add to a round.
	double best = 1e300, floor = 1e300;
	size_t written = 0;
	for (int round = 0; round < rounds; ++round) {
		// The timed part covers reading, converting and mapping inside ImportCollection(), then
		// turning the document into text and writing it.
		auto start = std::chrono::steady_clock::now();
		std::string name;
		nlohmann::json doc;
		if (ImportCollection(input, name, doc) != ImportResult::Success) {
			std::fprintf(stderr, "import failed\n");
			return 1;
		}
		const std::string text = doc.dump();
		write_file(output, text);
		best = std::min(best, ms_since(start));
		written = text.size();

		// The floor reads the same input and writes to the same output path, so file access weighs
		// on both sides of the ratio.
		start = std::chrono::steady_clock::now();
		const nlohmann::json plain = nlohmann::json::parse(read_file(input));
		write_file(output, plain.dump());
		floor = std::min(floor, ms_since(start));
	}
	std::printf("import of 5000 sources in 200 scenes, best of %d: %.1f ms (%zu bytes written)\n", rounds, best,
		    written);
	std::printf("floor (nlohmann parse and write alone): %.1f ms\n", floor);
	// With 300 ms for the import and 100 ms for the floor this prints 3.00.
	std::printf("ratio: %.2f\n", best / floor);
	obs_shutdown();
	return 0;
}
