// Opening the properties dialog of a source with 300 number properties
// until its rows show, against 300 label and spin-box pairs put into a plain
// QFormLayout in the same run, on the X server named by DISPLAY:
//   [VTO_BENCH_NO_SIBLINGS=1] obsui-properties-benchmark [rounds]

#include "engine-x11-connection.hpp"
#include "main/VTOBasicProperties.h"
#include "main/VTOPropertiesView.h"

#include <harness/beside-program.h>
#include <libobs-vto/vto-obs.h>

#include <obs-nix-platform.h>

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 300;

double ms_since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

// Until the window has been laid out and painted.
void settle(QWidget *window)
{
	window->show();
	QApplication::processEvents();
	window->repaint();
	QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
	// Native widgets make their siblings native unless the application
	// says otherwise; the dialog's preview then makes every row a native
	// window. VTO_BENCH_NO_SIBLINGS=1 measures without that.
	if (getenv("VTO_BENCH_NO_SIBLINGS"))
		QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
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
	obs_module_t *module = nullptr;
	QTemporaryDir data;
	if (obs_open_module(&module, qPrintable(vto::test::besideProgram(OBSUI_PROPERTIES_TEST_PLUGIN_PATH)),
			    data.path().toUtf8().constData()) != MODULE_SUCCESS ||
	    !obs_init_module(module)) {
		std::fprintf(stderr, "cannot load the test module\n");
		return 1;
	}

	std::vector<double> dialog, floor;
	{
		OBSSourceAutoRelease source = obs_source_create("vto_props_bench_source", "bench", nullptr, nullptr);
		for (int round = 0; round < rounds; ++round) {
			auto start = Clock::now();
			auto *window = new VTOBasicProperties(nullptr, OBSSource(source.Get()));
			settle(window);
			auto *form = qobject_cast<QFormLayout *>(window->View()->TopLayout());
			if (!form || window->View()->Container()->findChildren<QSpinBox *>().size() != kRows) {
				std::fprintf(stderr, "the dialog shows no %d rows\n", kRows);
				return 1;
			}
			dialog.push_back(ms_since(start));
			delete window;

			start = Clock::now();
			auto *plain = new QWidget;
			auto *layout = new QFormLayout(plain);
			for (int i = 0; i < kRows; ++i) {
				auto *spin = new QSpinBox;
				spin->setRange(0, 1000);
				layout->addRow(new QLabel(QStringLiteral("value_%1").arg(i)), spin);
			}
			settle(plain);
			floor.push_back(ms_since(start));
			delete plain;
		}
	}
	const double d = median(dialog), f = median(floor);
	std::printf("properties dialog, %d number rows: %.1f ms (median of %d)\n", kRows, d, rounds);
	std::printf("plain QFormLayout, %d label+spin-box pairs: %.1f ms\n", kRows, f);
	std::printf("ratio dialog / floor: %.2f\n", f > 0 ? d / f : 0.0);
	vto_drain_destroy_queue();
	obs_shutdown();
	return 0;
}
