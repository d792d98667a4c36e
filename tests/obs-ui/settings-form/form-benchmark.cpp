// The cost of setting the settings form up on a dialog frame and showing it
// for the first time with its style sheet, against the same without the
// sheet (the floor) in the same run:
//   obsui-settings-form-benchmark [rounds]
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include "ui_OBSBasicSettings.h"

#include <libwidgetkit/VTODialogView.h>
#include <libwidgetkit/VTOStyle.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Nanoseconds from an empty frame to the form drawn once.
qint64 time_form(bool styled)
{
	VTODialogView dialog;
	QElapsedTimer timer;
	timer.start();
	Ui_OBSBasicSettings ui;
	ui.setupUi(dialog.content());
	if (styled)
		vto_add_css(&dialog, {QStringLiteral("OBSBasicSettings")});
	dialog.resize(985, 775);
	dialog.show();
	QCoreApplication::processEvents();
	// Drawing the whole tree is what the first frame on screen costs.
	const QPixmap frame = dialog.grab();
	const qint64 elapsed = timer.nsecsElapsed();
	if (frame.isNull())
		std::fprintf(stderr, "the form drew nothing\n");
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
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
		qputenv("QT_QPA_PLATFORM", "offscreen");
	QApplication app(argc, argv);
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
	if (vto_load_css(QStringLiteral("OBSBasicSettings")).isEmpty()) {
		std::fprintf(stderr, "the style sheet OBSBasicSettings is not among the resources\n");
		return 1;
	}

	// One of each first, so that fonts, icons and plug-ins are loaded.
	time_form(false);
	time_form(true);
	std::vector<qint64> floor, styled;
	for (int i = 0; i < rounds; ++i) {
		floor.push_back(time_form(false));
		styled.push_back(time_form(true));
	}
	const double f = median_ms(floor);
	const double s = median_ms(styled);
	std::printf("settings form, set up and first shown (median of %d):\n", rounds);
	std::printf("  without style sheet (floor): %8.2f ms\n", f);
	std::printf("  with style sheet:            %8.2f ms\n", s);
	std::printf("  ratio:                       %8.2f\n", s / f);
	return 0;
}
