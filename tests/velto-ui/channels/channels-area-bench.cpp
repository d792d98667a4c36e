// Hand-run: the channels strip building 200 channels from the store, one
// channel per turn of the event loop, against the same capsules and folded
// capsules made in one plain loop (the floor, measured in the same run).
// Prints the time until the strip reports itself initialised, the longest
// stall between two turns of the loop meanwhile, the plain loop's time and
// the ratios.
//
// Run under Xvfb or with QT_QPA_PLATFORM=offscreen:
//   channels-area-bench [rounds]

#include "channels/ChannelsDataApi/ChannelCapsule.h"
#include "channels/ChannelsDataApi/ChannelFoldCapsule.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/ChannelsDataApi/VTOChannelsArea.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace channel_data;

namespace {

constexpr int k_channels = 200;

double median(std::vector<double> values)
{
	if (values.empty())
		return 0.0;
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

struct InitResult {
	double totalMs = 0;
	double longestStallMs = 0;
	int turns = 0;
};

// Each 0 ms timer shot is one turn of the loop; the gap between two shots is
// how long the loop was kept from the user.
InitResult time_initialisation(VTOChannelDataAPI *store)
{
	InitResult result;
	bool done = false;
	const auto connection = QObject::connect(
		store, &VTOChannelDataAPI::sigChannelAreaInialized, store, [&] { done = true; }, Qt::DirectConnection);
	QElapsedTimer total, sinceTurn;
	QTimer turns;
	turns.setInterval(0);
	QObject::connect(&turns, &QTimer::timeout, [&] {
		result.longestStallMs = std::max(result.longestStallMs, sinceTurn.nsecsElapsed() / 1e6);
		sinceTurn.restart();
		++result.turns;
	});
	total.start();
	sinceTurn.start();
	turns.start();
	emit store->toDoinitialize();
	while (!done)
		QCoreApplication::processEvents(QEventLoop::AllEvents);
	result.totalMs = total.nsecsElapsed() / 1e6;
	result.longestStallMs = std::max(result.longestStallMs, sinceTurn.nsecsElapsed() / 1e6);
	turns.stop();
	QObject::disconnect(connection);
	return result;
}

// The same widgets, made, refreshed and laid out in one go.
double time_plain_loop(const QList<QVariantMap> &records)
{
	QScrollArea area;
	auto *content = new QWidget;
	auto *row = new QHBoxLayout(content);
	auto *folded = new QHBoxLayout;
	row->addLayout(folded);
	area.setWidgetResizable(true);
	area.setWidget(content);
	area.resize(1280, 60);
	area.show();
	QCoreApplication::processEvents();

	QElapsedTimer timer;
	timer.start();
	for (const QVariantMap &record : records) {
		const QString uuid = record.value(g_channelUUID).toString();
		auto *capsule = new ChannelCapsule(content);
		capsule->setChannelID(uuid);
		capsule->setScrollArea(&area);
		row->addWidget(capsule);
		capsule->updateUi(false);
		capsule->show();
		auto *fold = new ChannelFoldCapsule(content);
		fold->setChannelUUID(uuid);
		folded->addWidget(fold);
		fold->updateUi();
		fold->hide();
	}
	QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
	return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const char *services[] = {"YouTube", "Twitch", "Facebook", "Torvu Shopping LIVE"};
	for (int i = 0; i < k_channels; ++i) {
		const QString uuid = QStringLiteral("{area-%1}").arg(i, 3, 10, QLatin1Char('0'));
		QVariantMap record{{g_channelUUID, uuid},
				   {g_channelStatus, int(Valid)},
				   {g_channelUserStatus, i % 3 == 0 ? int(Enabled) : 0},
				   {g_displayLine1, QStringLiteral("Channel number %1 of the evening").arg(i)},
				   {g_viewers, QString::number(137 * i + 999)}};
		if (i % 2 == 0) {
			record.insert(g_data_type, int(ChannelType));
			record.insert(QStringLiteral("channel_name"), QString::fromLatin1(services[i % 4]));
		} else {
			record.insert(g_data_type, int(RTMPType));
			record.insert(QStringLiteral("channel_name"), QStringLiteral("Custom RTMP"));
			record.insert(g_createTime, QDateTime::fromSecsSinceEpoch(1000 + i));
		}
		store->addChannelInfo(record, false);
	}

	QWidget host;
	auto *layout = new QHBoxLayout(&host);
	layout->setContentsMargins(0, 0, 0, 0);
	auto *area = new VTOChannelsArea(&host);
	layout->addWidget(area);
	host.resize(1280, 60);
	host.show();
	QCoreApplication::processEvents();

	std::vector<double> totals, stalls, floors;
	int turns = 0;
	for (int round = 0; round < rounds; ++round) {
		const InitResult init = time_initialisation(store);
		// The first round builds every capsule; later ones replace them and
		// also refresh the old ones the store's renumbering announces.
		std::printf("round %d: initialised after %.1f ms, longest stall %.1f ms\n", round + 1, init.totalMs,
			    init.longestStallMs);
		totals.push_back(init.totalMs);
		stalls.push_back(init.longestStallMs);
		turns = init.turns;
		// Unsorted: sorting again would queue a change for every capsule of the strip.
		floors.push_back(time_plain_loop(store->getAllChannelInfo().values()));
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		QCoreApplication::processEvents();
	}

	const double total = median(totals);
	const double stall = median(stalls);
	const double floor = median(floors);
	std::printf("platform: %s, rounds: %d, %d channels\n", qPrintable(QGuiApplication::platformName()), rounds,
		    k_channels);
	std::printf("strip initialised after:        %9.1f ms (median; %d turns of the loop)\n", total, turns);
	std::printf("longest stall between turns:    %9.1f ms (median)\n", stall);
	std::printf("plain loop, same capsules:      %9.1f ms (median; one stall)\n", floor);
	std::printf("ratio initialisation/plain loop: %.2f\n", floor > 0 ? total / floor : 0.0);
	std::printf("ratio longest stall/plain loop:  %.3f\n", floor > 0 ? stall / floor : 0.0);

	delete area;
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	store->exitApi();
	return 0;
}
