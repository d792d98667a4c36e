// The cost of one height question and one placement of 2,000 thumbnails in a
// FlowLayout, against a QGridLayout of the same widgets in the same run:
//   obsui-flow-layout-benchmark [rounds]
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include "flow-layout.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int k_thumbnails = 2000;
constexpr int k_width = 1200;
constexpr int k_thumb_w = 112;
constexpr int k_thumb_h = 84;
constexpr int k_gap = 8;

std::vector<QWidget *> make_thumbnails(QWidget *page)
{
	std::vector<QWidget *> thumbs;
	thumbs.reserve(k_thumbnails);
	for (int i = 0; i < k_thumbnails; ++i) {
		auto *thumb = new QLabel(QString::number(i), page);
		thumb->setFixedSize(k_thumb_w, k_thumb_h);
		thumbs.push_back(thumb);
	}
	return thumbs;
}

// Nanoseconds of one height question and one placement.
qint64 time_flow()
{
	QWidget page;
	auto *layout = new FlowLayout(&page, 0, k_gap, k_gap);
	layout->SetHideNewItems(false);
	for (QWidget *thumb : make_thumbnails(&page))
		layout->addWidget(thumb);

	QElapsedTimer timer;
	timer.start();
	const int height = layout->heightForWidth(k_width);
	layout->setGeometry(QRect(0, 0, k_width, height));
	return timer.nsecsElapsed();
}

qint64 time_grid()
{
	QWidget page;
	auto *layout = new QGridLayout(&page);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(k_gap);
	const int columns = (k_width + k_gap) / (k_thumb_w + k_gap);
	const std::vector<QWidget *> thumbs = make_thumbnails(&page);
	for (int i = 0; i < k_thumbnails; ++i)
		layout->addWidget(thumbs[i], i / columns, i % columns);

	QElapsedTimer timer;
	timer.start();
	// A grid has no height for a width of its own; its size hint is the
	// question it answers instead.
	const int height = std::max(layout->heightForWidth(k_width), layout->sizeHint().height());
	layout->setGeometry(QRect(0, 0, k_width, height));
	return timer.nsecsElapsed();
}

qint64 median(std::vector<qint64> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
	if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
		qputenv("QT_QPA_PLATFORM", "offscreen");
	QApplication app(argc, argv);
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

	std::vector<qint64> flow, grid;
	for (int round = 0; round < rounds; ++round) {
		flow.push_back(time_flow());
		grid.push_back(time_grid());
	}
	const double flowMs = median(flow) / 1e6, gridMs = median(grid) / 1e6;
	std::printf("%d thumbnails at width %d, median of %d rounds\n", k_thumbnails, k_width, rounds);
	std::printf("FlowLayout  heightForWidth + setGeometry: %8.3f ms\n", flowMs);
	std::printf("QGridLayout heightForWidth + setGeometry: %8.3f ms\n", gridMs);
	std::printf("ratio flow / grid: %.2f\n", flowMs / gridMs);
	return 0;
}
