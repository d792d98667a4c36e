// Hand-run: a back-end list of 2,000 destinations applied over 2,000 stored
// ones, against parsing the same body and storing the same records one by
// one (the floor, measured in the same run). Prints both times and their
// ratio.

#include "channels/ChannelsDataApi/ChannelRtmpSync.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <libbasekit/basekit.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

using namespace channel_data;
using Clock = std::chrono::steady_clock;

namespace {

// Seeds the channel store, builds a JSON array that gives each stored record a new nickname, and
// times RtmpRun on that array. Stored records and array items come from one generator, so they
// share UUIDs and sequence numbers. The floor loop runs second, on the store the list run left
// behind. The exit code reflects the rename check, not the speed.
constexpr int k_destinations = 2000;
QString g_config;

int bench_config_path(char *buffer, size_t size, const char *name)
{
	// Returns the untruncated length, so a result of size or more means the path was cut.
	return std::snprintf(buffer, size, "%s/%s", g_config.toUtf8().constData(), name);
}

QVariantMap destination(int i)
{
	// Zero-padded to four digits: 7 gives {dest-0007}, and the last index gives the {dest-1999}
	// that main looks up.
	return {{g_channelUUID, QStringLiteral("{dest-%1}").arg(i, 4, 10, QLatin1Char('0'))},
		{g_data_type, int(RTMPType)},
		{QStringLiteral("channel_name"), QStringLiteral("Custom RTMP")},
		{g_nickName, QStringLiteral("destination %1").arg(i)},
		{g_channelRtmpUrl, QStringLiteral("rtmp://127.0.0.1/live")},
		{g_streamKey, QStringLiteral("key-%1").arg(i)},
		{g_channelStatus, int(Valid)}};
}

double ms_since(Clock::time_point begin)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

} // namespace

int main(int argc, char **argv)
{
	QCoreApplication app(argc, argv);
	QTemporaryDir config;
	g_config = config.path();
	// Set after g_config is filled and before the first instance() call, so paths requested from
	// then on land in the temporary directory.
	vto_set_config_path(bench_config_path);
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();

	QJsonArray items;
	for (int i = 0; i < k_destinations; ++i) {
		QVariantMap stored = destination(i);
		stored.insert(g_customUserDataSeq, QString::number(5000 + i));
		store->addChannelInfo(stored, false);
		QVariantMap changed = destination(i);
		changed.insert(g_nickName, QStringLiteral("renamed %1").arg(i));
		items.append(QJsonObject{{"customUserDataSeq", 5000 + i},
					 {"customData", QJsonObject::fromVariantMap(changed)}});
	}
	const QByteArray body = QJsonDocument(items).toJson(QJsonDocument::Compact);
	store->setInitialized(true);

	double applied = 0;
	{
		store->holdLocker();
		RtmpRun run(body, true);
		// The clock starts after RtmpRun is constructed, so construction is not counted.
		const Clock::time_point begin = Clock::now();
		run.run();
		applied = ms_since(begin);
	}
	// Must be read before the floor loop, which writes the same nicknames and would hide a list
	// that was not applied.
	const bool renamed = store->getChannelInfo(QStringLiteral("{dest-1999}")).value(g_nickName).toString() ==
			     QStringLiteral("renamed 1999");

	const Clock::time_point floorBegin = Clock::now();
	const QVariantList parsed = QJsonDocument::fromJson(body).array().toVariantList();
	for (const QVariant &item : parsed)
		store->setChannelInfo(item.toMap().value(g_customData).toMap(), false, false);
	const double floor = ms_since(floorBegin);

	std::printf("parse and store one by one (floor): %.1f ms\n", floor);
	std::printf("list applied over the stored ones: %.1f ms (%s)\n", applied, renamed ? "applied" : "NOT APPLIED");
	std::printf("ratio applied/floor: %.2f\n", floor > 0 ? applied / floor : 0.0);
	store->exitApi();
	return renamed ? 0 : 1;
}
