// Hand-run: after one live-state change, how long the GUI thread takes to
// redraw 100 channel tiles and 100 folded tiles from the store (update, layout
// and one paint), against 100 plain labels given the same texts (the floor,
// measured in the same run). Prints the medians, both ratios and the cost of
// the folded tiles' delayed second pass.
//
// Run under Xvfb or with QT_QPA_PLATFORM=offscreen:
//   channel-tiles-bench [rounds]

#include "channels/ChannelsDataApi/ChannelCapsule.h"
#include "channels/ChannelsDataApi/ChannelFoldCapsule.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <libjournal/journal.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace channel_data;

namespace {

constexpr int k_channels = 100;

std::atomic<int> g_secondPasses{0};
bool count_second_pass(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *, int,
		       const char *message, void *)
{
	if (module && message && std::strcmp(module, "ChannelFoldCapsule") == 0 &&
	    std::strcmp(message, "singleShot delayUpdateTextAndIcons") == 0)
		++g_secondPasses;
	return true;
}

struct Column {
	QScrollArea area;
	QWidget *content = new QWidget;
	QVBoxLayout *layout = new QVBoxLayout(content);
	Column()
	{
		layout->setSpacing(0);
		area.setWidgetResizable(true);
		area.setWidget(content);
		area.resize(440, 900);
		area.show();
	}
};

double microseconds(const std::function<void()> &work)
{
	QElapsedTimer timer;
	timer.start();
	work();
	return double(timer.nsecsElapsed()) / 1000.0;
}

// The refresh as the user sees it: the calls, the layout they asked for, and
// one synchronous paint of the column.
double timed_refresh(Column &column, const std::function<void()> &update)
{
	return microseconds([&] {
		update();
		QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
		column.content->repaint();
	});
}

double median(std::vector<double> values)
{
	if (values.empty())
		return 0.0;
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

// Lets queued work and the second passes run outside the timed parts.
void settle(int atLeastMs)
{
	QElapsedTimer timer;
	timer.start();
	while (timer.elapsed() < atLeastMs)
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QString text_of(ChannelFoldCapsule *tile, const char *name)
{
	const QLabel *label = tile->findChild<QLabel *>(name);
	return label && label->isVisibleTo(tile) ? label->text() : QString();
}

} // namespace

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 40;
	vto_set_log_handler(count_second_pass, nullptr);

	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const char *services[] = {"YouTube", "Twitch", "Facebook", "Torvu Shopping LIVE"};
	QStringList uuids;
	for (int i = 0; i < k_channels; ++i) {
		const QString uuid = QStringLiteral("{tiles-%1}").arg(i, 3, 10, QLatin1Char('0'));
		uuids << uuid;
		QVariantMap record{{g_channelUUID, uuid},
				   {g_data_type, int(ChannelType)},
				   {QStringLiteral("channel_name"), QString::fromLatin1(services[i % 4])},
				   {g_displayOrder, i},
				   {g_channelStatus, int(Valid)},
				   {g_channelUserStatus, int(Enabled)},
				   {g_displayLine1, QStringLiteral("Channel number %1 of the evening").arg(i)},
				   {g_viewers, QString::number(137 * i * i + 999)}};
		if (i % 4 != 1)
			record.insert(g_likes, QString::number(53 * i));
		store->addChannelInfo(record, false);
	}

	Column capsuleColumn, foldColumn, labelColumn;
	std::vector<ChannelCapsule *> capsules;
	std::vector<ChannelFoldCapsule *> folds;
	std::vector<QLabel *> labels;
	for (const QString &uuid : uuids) {
		auto *capsule = new ChannelCapsule;
		capsule->setChannelID(uuid);
		capsuleColumn.layout->addWidget(capsule);
		capsules.push_back(capsule);
		auto *fold = new ChannelFoldCapsule;
		fold->setChannelUUID(uuid);
		foldColumn.layout->addWidget(fold);
		folds.push_back(fold);
		auto *label = new QLabel;
		labelColumn.layout->addWidget(label);
		labels.push_back(label);
	}

	// The texts the folded tiles show in each state, for the plain labels.
	std::vector<QStringList> texts[2];
	for (int living = 0; living < 2; ++living) {
		store->forceStatesForTesting(living ? LiveBroadcasting : LiveReady, 0);
		for (auto *fold : folds) {
			fold->updateUi();
			texts[living].push_back(QStringList{text_of(fold, "UserName"),
							    text_of(fold, "ViewerNumberLabel"),
							    text_of(fold, "LikeNumberLabel")});
		}
		for (auto *capsule : capsules)
			capsule->updateUi();
		settle(150);
	}

	std::vector<double> capsuleTimes, foldTimes, floorTimes, secondPassTimes;
	for (int round = 0; round < rounds; ++round) {
		const int living = round % 2 == 0 ? 1 : 0;
		// One live-state change, then every tile redrawn after it.
		store->forceStatesForTesting(living ? LiveBroadcasting : LiveReady, 0);
		// Rotating which column goes first keeps caches from favouring one.
		const std::function<void()> phases[] = {
			[&] {
				capsuleTimes.push_back(timed_refresh(capsuleColumn, [&] {
					for (auto *capsule : capsules)
						capsule->updateUi();
				}));
			},
			[&] {
				g_secondPasses = 0;
				foldTimes.push_back(timed_refresh(foldColumn, [&] {
					for (auto *fold : folds)
						fold->updateUi();
				}));
				// The second passes fall due together 100 ms later.
				QThread::msleep(120);
				secondPassTimes.push_back(microseconds([&] {
					while (g_secondPasses.load() < k_channels)
						QCoreApplication::processEvents(QEventLoop::AllEvents);
					QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
					foldColumn.content->repaint();
				}));
			},
			[&] {
				floorTimes.push_back(timed_refresh(labelColumn, [&] {
					for (int i = 0; i < k_channels; ++i)
						labels[i]->setText(texts[living][i].join(QLatin1Char(' ')));
				}));
			},
		};
		for (int p = 0; p < 3; ++p)
			phases[(p + round) % 3]();
		settle(20);
	}

	const double capsuleUs = median(capsuleTimes);
	const double foldUs = median(foldTimes);
	const double floorUs = median(floorTimes);
	std::printf("platform: %s, rounds: %d (live state 4 and 0 in turn), %d channels\n",
		    qPrintable(QGuiApplication::platformName()), rounds, k_channels);
	std::printf("100 channel tiles refreshed:   %10.0f us (median)\n", capsuleUs);
	std::printf("100 folded tiles refreshed:    %10.0f us (median)\n", foldUs);
	std::printf("100 plain labels set (floor):  %10.0f us (median)\n", floorUs);
	std::printf("ratio tiles/floor:  %.2f\n", floorUs > 0 ? capsuleUs / floorUs : 0.0);
	std::printf("ratio folded/floor: %.2f\n", floorUs > 0 ? foldUs / floorUs : 0.0);
	std::printf("folded tiles' second pass, 100 ms later: %.0f us (median)\n", median(secondPassTimes));

	vto_reset_log_handler();
	store->exitApi();
	return 0;
}
