// The sources list of an N-item scene (500 by default): a full rebuild of
// the scene shown, a switch to another N-item scene (every row new) and one
// neighbour swap, against the same N names put into a plain QListWidget in
// the same run, on the X server named by DISPLAY:
//   obsui-source-tree-benchmark [rounds] [--items N]

#include "engine-x11-connection.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"

#include <libobs-vto/vto-obs.h>

#include <obs-nix-platform.h>

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
	int rounds = 5;
	int kItems = 500;
	for (int i = 1; i < argc; ++i) {
		if (!std::strcmp(argv[i], "--items") && i + 1 < argc && std::atoi(argv[i + 1]) >= 2) {
			kItems = std::atoi(argv[++i]);
		} else if (std::atoi(argv[i]) > 0) {
			rounds = std::atoi(argv[i]);
		} else {
			std::fprintf(stderr, "usage: %s [rounds] [--items N] (N from 2)\n", argv[0]);
			return 2;
		}
	}
	QApplication app(argc, argv);
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11) {
		std::fprintf(stderr, "needs the X server\n");
		return 1;
	}
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	// The engine draws through a connection of its own, as in the program.
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	QTemporaryDir config;
	if (!obs_startup("en-US", config.path().toUtf8().constData(), nullptr))
		return 1;

	std::vector<double> rebuild, switchTo, swap, plainFill, plainSwap;
	{
		OBSSceneAutoRelease scene = obs_scene_create("bench");
		OBSSceneAutoRelease other = obs_scene_create("bench 2");
		QStringList names;
		std::vector<OBSSceneItem> items;
		for (int i = 0; i < kItems; ++i) {
			names << QStringLiteral("source %1").arg(i);
			OBSSceneAutoRelease inner = obs_scene_create_private(names.back().toUtf8().constData());
			items.emplace_back(obs_scene_add(scene, obs_scene_get_source(inner)));
			obs_scene_add(other, obs_scene_get_source(inner));
		}
		SourceTree tree;
		tree.resize(300, 600);
		tree.show();
		QListWidget plain;
		plain.resize(300, 600);
		plain.show();
		tree.SetScene(scene);

		for (int round = 0; round < rounds; ++round) {
			auto start = Clock::now();
			tree.RefreshItems();
			QApplication::processEvents();
			rebuild.push_back(ms_since(start));

			start = Clock::now();
			tree.SetScene(other);
			QApplication::processEvents();
			switchTo.push_back(ms_since(start));
			tree.SetScene(scene);
			QApplication::processEvents();

			obs_sceneitem_set_order(items[kItems / 2], OBS_ORDER_MOVE_UP);
			start = Clock::now();
			tree.ReorderItems();
			QApplication::processEvents();
			swap.push_back(ms_since(start));

			start = Clock::now();
			plain.clear();
			plain.addItems(names);
			QApplication::processEvents();
			plainFill.push_back(ms_since(start));

			start = Clock::now();
			QListWidgetItem *moved = plain.takeItem(kItems / 2);
			plain.insertItem(kItems / 2 - 1, moved);
			QApplication::processEvents();
			plainSwap.push_back(ms_since(start));
		}
	}
	const double r = median(rebuild), sw = median(switchTo), s = median(swap), pf = median(plainFill),
		     ps = median(plainSwap);
	std::printf("items %d, rounds %d (medians)\n", kItems, rounds);
	std::printf("full rebuild  %8.2f ms   plain fill %8.3f ms   ratio %7.1f\n", r, pf, r / pf);
	std::printf("scene switch  %8.2f ms   plain fill %8.3f ms   ratio %7.1f\n", sw, pf, sw / pf);
	std::printf("neighbour swap %7.3f ms   plain swap %8.3f ms   ratio %7.1f\n", s, ps, s / ps);
	std::fflush(stdout);
	// Released sources are destroyed on libobs' own thread: shutting down
	// before it is done frees them twice.
	if (!vto_drain_destroy_queue())
		std::fprintf(stderr, "libobs' destroy queue did not drain\n");
	obs_shutdown();
	return 0;
}
