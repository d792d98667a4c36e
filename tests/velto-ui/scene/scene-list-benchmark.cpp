// Loading a collection of N scenes (one colour source each) into the main
// window with the scene list in thumbnail mode, until every scene has its
// tile, laid out, and every tile in view its display; against libobs' own
// read and obs_load_sources of the same file in the same run. Tiles out of
// view get their displays when scrolled to: the time to scroll to the end and
// see the last ones with theirs is shown apart. Run by hand on the X server named by
// DISPLAY:  veltoui-scene-list-benchmark [scene counts...]   (default 100 1000)
// The floor is taken by a child run of this program with no window, so that
// nothing of the list's own work is in it; a second child run loads the file
// into a window whose list is never shown, which tells the list's own work
// per scene from the rest of the window's.
// The floor child also times libobs alone clearing what it loaded (every
// scene and source removed, until libobs lists none), the floor of the
// window's clear.
// Each count is loaded twice: into the list at the size the studio's default
// layout gives it on a 1920x1080 screen, the figure to read, and into the list
// as wide as the window, which has many more tiles in view.
// Each figure is given twice: wall-clock time, and the CPU time of the thread
// that loads (the UI thread), which other work on a busy machine changes far
// less. The CPU ratio is what to read when the machine is loaded.

#include "obs-app.hpp"
#include "scene/VTOFloatScrollBarScrollArea.h"
#include "scene/VTOSceneDataManager.h"
#include "scene/VTOSceneDisplay.h"
#include "scene/VTOSceneListView.h"
#include "scene/VTOScrollAreaContent.h"
#include "window-basic-main.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <libobs-vto/vto-obs.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

bool load_module(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = "/usr/lib/x86_64-linux-gnu/obs-plugins/" + name + ".so";
	const std::string data = "/usr/share/obs/obs-plugins/" + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

class BenchWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

void remove_all_sources()
{
	obs_enum_sources(
		[](void *, obs_source_t *source) {
			obs_source_remove(source);
			return true;
		},
		nullptr);
	obs_enum_scenes(
		[](void *, obs_source_t *source) {
			obs_source_remove(source);
			return true;
		},
		nullptr);
}

size_t source_count()
{
	size_t count = 0;
	auto add = [](void *param, obs_source_t *) {
		++*static_cast<size_t *>(param);
		return true;
	};
	obs_enum_sources(add, &count);
	obs_enum_scenes(add, &count);
	return count;
}

// Every source libobs still has, removed and private ones too.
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

// CPU milliseconds of the calling thread so far.
double thread_cpu_ms()
{
	timespec now{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Wall and UI-thread CPU time since start().
struct Clock {
	QElapsedTimer wall;
	double cpuStart = 0;
	void start()
	{
		wall.start();
		cpuStart = thread_cpu_ms();
	}
	double wallMs() const { return double(wall.nsecsElapsed()) / 1e6; }
	double cpuMs() const { return thread_cpu_ms() - cpuStart; }
};

bool wait_for(const std::function<bool()> &done, int ms)
{
	QElapsedTimer timer;
	timer.start();
	// Sleeps between turns rather than spinning, so that the wait itself
	// adds little to the thread's CPU time: the timer wakes it when no
	// other event does.
	QTimer tick;
	tick.start(2);
	while (!done()) {
		if (timer.elapsed() > ms)
			return false;
		QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
	}
	return true;
}

// A few turns of the event loop for what the first expose queued.
void settle_events()
{
	for (int turn = 0; turn < 10; ++turn) {
		QCoreApplication::sendPostedEvents();
		QApplication::processEvents(QEventLoop::AllEvents, 20);
	}
}

// A collection of n scenes, each with its own colour source.
std::string write_collection(const QString &dir, int n)
{
	// Held until saved: nothing else keeps them.
	std::vector<OBSSceneAutoRelease> scenes;
	scenes.reserve(size_t(n));
	for (int i = 0; i < n; ++i) {
		const std::string name = "Scene " + std::to_string(i);
		OBSSceneAutoRelease &scene = scenes.emplace_back(obs_scene_create(name.c_str()));
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "color", 0xFF000000u | uint32_t(i * 2654435761u & 0xFFFFFF));
		OBSSourceAutoRelease fill =
			obs_source_create("color_source", ("Fill " + name).c_str(), settings, nullptr);
		obs_scene_add(scene, fill);
	}
	OBSDataArrayAutoRelease sources = obs_save_sources();
	OBSDataArrayAutoRelease order = obs_data_array_create();
	for (int i = 0; i < n; ++i) {
		OBSDataAutoRelease entry = obs_data_create();
		obs_data_set_string(entry, "name", ("Scene " + std::to_string(i)).c_str());
		obs_data_array_push_back(order, entry);
	}
	OBSDataAutoRelease data = obs_data_create();
	obs_data_set_array(data, "sources", sources);
	obs_data_set_array(data, "scene_order", order);
	obs_data_set_string(data, "current_scene", "Scene 0");
	obs_data_set_string(data, "name", "bench");
	const std::string file = (dir + QStringLiteral("/bench-%1.json").arg(n)).toStdString();
	obs_data_save_json_safe(data, file.c_str(), "tmp", "bak");
	remove_all_sources();
	scenes.clear();
	return file;
}

struct Figure {
	double wall = -1;
	double cpu = -1;
	double clear = -1; // the floor's: libobs alone removing it all again
	// The floor's obs_load_sources alone, the file already parsed.
	double loadWall = -1;
	double loadCpu = -1;
};

Figure floor_ms(const std::string &file)
{
	// Held as a front end holds what it loaded: libobs destroys a source
	// as soon as nothing refers to it.
	std::vector<OBSSource> held;
	auto hold = [](void *param, obs_source_t *source) {
		static_cast<std::vector<OBSSource> *>(param)->emplace_back(source);
	};
	// From the file, as the window's load is timed: both read and parse it.
	Clock clock;
	clock.start();
	OBSDataAutoRelease data = obs_data_create_from_json_file(file.c_str());
	OBSDataArrayAutoRelease sources = obs_data_get_array(data, "sources");
	held.reserve(obs_data_array_count(sources));
	const double readWall = clock.wallMs();
	const double readCpu = clock.cpuMs();
	obs_load_sources(sources, hold, &held);
	Figure figure{clock.wallMs(), clock.cpuMs()};
	figure.loadWall = figure.wall - readWall;
	figure.loadCpu = figure.cpu - readCpu;
	clock.start();
	remove_all_sources();
	held.clear();
	// A source leaves libobs' lists before its destruction, queued on
	// libobs' thread, has run: until that queue is through, it is not gone.
	do
		QCoreApplication::sendPostedEvents();
	while (vto_drain_destroy_queue() && all_source_count() != 0);
	figure.clear = clock.wallMs();
	return figure;
}

// The figures of one file from a child run of this program in the given
// mode: negative when it failed.
Figure child_ms(const char *mode, const std::string &file)
{
	QProcess child;
	child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
	child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), QString::fromStdString(file)});
	if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
		return {};
	// The engine logs to the same stream: the figures are the last line.
	const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
	const QStringList fields = lines.last().trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
	bool wallOk = false, cpuOk = false;
	Figure figure{fields.value(0).toDouble(&wallOk), fields.value(1).toDouble(&cpuOk)};
	if (fields.size() > 4) {
		figure.clear = fields.value(2).toDouble();
		figure.loadWall = fields.value(3).toDouble();
		figure.loadCpu = fields.value(4).toDouble();
	}
	return wallOk && cpuOk ? figure : Figure{};
}

bool start_engine()
{
	if (!vto::test::startEngineOnX11() || !vto::test::resetVideo(1280, 720)) {
		std::fprintf(stderr, "no engine on the X server\n");
		return false;
	}
	for (const char *name : {"image-source", "obs-transitions"})
		if (!load_module(name)) {
			std::fprintf(stderr, "module %s missing\n", name);
			return false;
		}
	obs_post_load_modules();
	return true;
}

struct Phases {
	double load = 0;    // Load returned
	double tiles = 0;   // every scene has its tile
	double layout = 0;  // every tile has its place
	double display = 0; // every tile in view has its libobs display
	double displayCpu = 0;
	int inView = 0;
	double end = 0; // from a scroll to the end until the last tiles have theirs
};

// Inside the scroll area's viewport, whatever covers the tile itself.
bool in_view(VTOSceneItemView *view)
{
	const QWidget *port = view->parentWidget() ? view->parentWidget()->parentWidget() : nullptr;
	return port && view->isVisible() &&
	       QRect(view->mapTo(port, QPoint(0, 0)), view->size()).intersects(port->rect());
}

// How many of the listed scenes pass test; -1 while the list has not n.
int tiles_passing(int n, bool (*test)(VTOSceneItemView *))
{
	const SceneEntryList entries = VTOSceneDataManager::instance()->getSceneItems();
	if (entries.size() != n)
		return -1;
	return int(std::count_if(entries.begin(), entries.end(),
				 [&](const SceneEntry &entry) { return entry.view && test(entry.view); }));
}

constexpr int k_phase_limit_ms = 120000;

// False, after saying which phase did not end, when one did not in time.
bool load_into_list(BenchWindow &window, const std::string &file, int n, Phases &phases)
{
	Clock clock;
	clock.start();
	auto now = [&] { return clock.wallMs(); };
	struct Phase {
		const char *name;
		bool (*test)(VTOSceneItemView *);
		double *end;
	};
	const Phase steps[] = {
		{"tiles", [](VTOSceneItemView *) { return true; }, &phases.tiles},
		{"layout", [](VTOSceneItemView *v) { return v->size() == QSize(112, 155); }, &phases.layout},
		{"displays", [](VTOSceneItemView *v) { return !in_view(v) || v->Display()->GetDisplay() != nullptr; },
		 &phases.display},
	};
	window.Load(file.c_str(), false);
	phases.load = now();
	for (const Phase &step : steps) {
		if (!wait_for([&] { return tiles_passing(n, step.test) == n; }, k_phase_limit_ms)) {
			std::fprintf(stderr, "%d scenes: phase %s not done after %d ms: %d of %d (%d listed)\n", n,
				     step.name, k_phase_limit_ms, tiles_passing(n, step.test), n,
				     VTOSceneDataManager::instance()->getSceneCount());
			return false;
		}
		*step.end = now();
	}
	phases.displayCpu = clock.cpuMs();
	phases.inView = tiles_passing(n, in_view);
	if (phases.inView <= 0) {
		std::fprintf(stderr, "%d scenes: no tile in view\n", n);
		return false;
	}
	QScrollBar *bar = qobject_cast<VTOSceneListView *>(window.SceneList())->scrollArea()->verticalScrollBar();
	clock.start();
	bar->setValue(bar->maximum());
	if (!wait_for([&] { return tiles_passing(n, in_view) > 0 && tiles_passing(n, steps[2].test) == n; },
		      k_phase_limit_ms) ||
	    !in_view(VTOSceneDataManager::instance()->getSceneItems().last().view)) {
		std::fprintf(stderr, "%d scenes: the last tiles got no display after a scroll to the end\n", n);
		return false;
	}
	phases.end = now();
	return true;
}

// The scene list's viewport in the studio's default layout on a 1920x1080
// screen: what is in view there decides what a load makes.
constexpr QSize k_default_port(512, 182);

// The list's scroll area sized so that its viewport is port; the full port
// lets it take what the docks leave it again. False when it did not take.
bool size_list(QScrollArea *area, QSize port)
{
	const int frame = 2 * area->frameWidth();
	if (port == k_default_port) {
		area->setFixedSize(port + QSize(frame, frame));
	} else {
		area->setMinimumSize(0, 0);
		area->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
	}
	if (!wait_for([&] { return area->viewport()->size() == port; }, 5000)) {
		std::fprintf(stderr, "the list's viewport is %dx%d, not %dx%d\n", area->viewport()->width(),
			     area->viewport()->height(), port.width(), port.height());
		return false;
	}
	settle_events();
	return true;
}

// One load of the file into the list at its present size, its figures
// printed, and the collection cleared again. 0, or the program's status.
int load_and_print(BenchWindow &window, const std::string &file, int n, const Figure &floor, const Figure &alone,
		   QSize port)
{
	Phases p;
	if (!load_into_list(window, file, n, p))
		return 4;
	const int status =
		qobject_cast<VTOSceneListView *>(window.SceneList())->sceneDisplayMethod() != DisplayMethodThumbnail
			? 2
			: 0;
	const QString size = QStringLiteral("%1x%2").arg(port.width()).arg(port.height());
	const QByteArray sizeText = size.toLatin1();
	// The list's own work: the load with the list shown less the
	// window's load of the same file without it.
	std::printf("%8d %5s %9s %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f %8.2f %14.3f %8d %8.1f\n", n, "wall",
		    sizeText.constData(), floor.wall, alone.wall, p.load, p.tiles, p.layout, p.display,
		    p.display / floor.wall, (p.display - alone.wall) / n, p.inView, p.end);
	std::printf("%8d %5s %9s %10.1f %10.1f %10s %10s %10s %10.1f %8.2f %14.3f\n", n, "cpu", sizeText.constData(),
		    floor.cpu, alone.cpu, "", "", "", p.displayCpu, p.displayCpu / floor.cpu,
		    (p.displayCpu - alone.cpu) / n);
	// Against the earlier floor, which left libobs' read of the file out.
	std::printf("%8d libobs' load alone (file parsed before its clock): %.1f ms wall, %.1f ms cpu; "
		    "ratios %.2f, %.2f\n",
		    n, floor.loadWall, floor.loadCpu, p.display / floor.loadWall, p.displayCpu / floor.loadCpu);
	std::fflush(stdout);
	// Apart from the load: how long the collection takes to go
	// again, against libobs alone removing the same.
	QElapsedTimer clear;
	clear.start();
	window.ClearSceneData();
	wait_for([] { return source_count() == 0; }, 600000);
	const double cleared = double(clear.nsecsElapsed()) / 1e6;
	std::printf("%8d scenes cleared in %.1f ms, libobs alone %.1f ms: %.2f\n", n, cleared, floor.clear,
		    cleared / floor.clear);
	std::fflush(stdout);
	return status;
}

} // namespace

int main(int argc, char **argv)
{
	// Ours rather than the harness' static one: destroyed at exit, after
	// the other statics, it crashed. The window's code takes the application
	// for the studio's own, so it must be one.
	OBSApp app(argc, argv, nullptr);
	if (argc == 3 && std::strcmp(argv[1], "--floor") == 0) {
		if (!start_engine())
			return 1;
		const Figure floor = floor_ms(argv[2]);
		vto::test::shutdownEngine();
		std::printf("\n%.3f %.3f %.3f %.3f %.3f\n", floor.wall, floor.cpu, floor.clear, floor.loadWall,
			    floor.loadCpu);
		return 0;
	}
	// The window's own load of the file with no scene list shown, so no
	// tile: what the load costs besides the list.
	if (argc == 3 && std::strcmp(argv[1], "--window") == 0) {
		if (!start_engine())
			return 1;
		Figure figure;
		{
			BenchWindow window;
			window.InitOBSCallbacks();
			window.endStartup();
			Clock clock;
			clock.start();
			window.Load(argv[2], false);
			figure = {clock.wallMs(), clock.cpuMs()};
			window.ClearSceneData();
			wait_for([] { return source_count() == 0; }, 60000);
		}
		obs_set_output_source(0, nullptr);
		vto::test::shutdownEngine();
		std::printf("\n%.3f %.3f\n", figure.wall, figure.cpu);
		return 0;
	}

	std::vector<int> counts;
	for (int i = 1; i < argc; ++i)
		counts.push_back(std::max(1, std::atoi(argv[i])));
	if (counts.empty())
		counts = {100, 1000};
	if (!start_engine())
		return 1;
	const QString dir = vto::test::makeTempDir("scene-list-bench");
	// Written before the window listens: a scene made while it does goes
	// through the whole of the window's scene handling, which is not what
	// is measured here.
	std::vector<std::string> files;
	for (int n : counts) {
		files.push_back(write_collection(dir, n));
		wait_for([] { return source_count() == 0; }, 60000);
	}

	int status = 0;
	{
		BenchWindow window;
		window.InitOBSCallbacks();
		window.endStartup();
		window.resize(1920, 1080);
		window.show();
		for (QWidget *widget = window.SceneList(); widget; widget = widget->parentWidget())
			widget->show();
		// The panel as the base window's docks leave it: as tall as the
		// list's own size, as wide as the window (the horizontal resize
		// does not take in the bottom dock area).
		if (auto *dock = window.findChild<QDockWidget *>(QStringLiteral("scenesDock"))) {
			window.resizeDocks({dock}, {360}, Qt::Horizontal);
			window.resizeDocks({dock}, {685}, Qt::Vertical);
		}
		wait_for([&] { return window.SceneList()->isVisible(); }, 5000);
		qobject_cast<VTOSceneListView *>(window.SceneList())->setSceneDisplayMethod(DisplayMethodThumbnail);
		// The window's first expose and paint of its whole frame are not
		// the load's: a collection is switched in a window long painted.
		wait_for([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 5000);
		settle_events();

		VTOFloatScrollBarScrollArea *area = qobject_cast<VTOSceneListView *>(window.SceneList())->scrollArea();
		const QSize fullPort = area->viewport()->size();

		// A second line per count: the same figures in UI-thread CPU
		// time, where the phases in between are not taken.
		std::printf("%8s %5s %9s %10s %10s %10s %10s %10s %10s %8s %14s %8s %8s\n", "scenes", "clock",
			    "viewport", "floor ms", "window ms", "load ms", "tiles ms", "layout ms", "display ms",
			    "ratio", "list ms/scene", "in view", "end ms");
		for (size_t c = 0; c < counts.size(); ++c) {
			const int n = counts[c];
			const std::string &file = files[c];
			const Figure floor = child_ms("--floor", file);
			const Figure alone = child_ms("--window", file);
			if (floor.wall <= 0 || alone.wall <= 0 || floor.cpu <= 0 || alone.cpu <= 0) {
				std::fprintf(stderr, "no floor or window figure for %d scenes\n", n);
				status = 3;
				break;
			}
			// The default layout's list first, the figure to read; then the
			// list as wide as the window's bottom docks let it be.
			bool failed = false;
			for (const QSize port : {k_default_port, fullPort}) {
				if (!size_list(area, port)) {
					status = 5;
					failed = true;
					break;
				}
				// A list that lost its method still measured: the next may.
				if (const int loaded = load_and_print(window, file, n, floor, alone, port); loaded != 0)
					status = loaded;
				if (status == 4) {
					failed = true;
					break;
				}
			}
			if (failed)
				break;
		}
	}
	obs_set_output_source(0, nullptr);
	vto::test::shutdownEngine();
	QDir(dir).removeRecursively();
	return status;
}
