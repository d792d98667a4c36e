// Hand-run: the cloud B2B platform refreshing a 200-channel account from
// the fake partner service, mean of 20 runs, and the reading of the same
// reply into records alone; against the floor measured in the same run,
// the reply parsed by QJsonDocument alone. Prints the three times and the
// ratios.

#include "fake-zrb2b.h"

#include "VTOPlatformApi/zrb2b/VTOPlatformZRB2B.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include <host-api/settings.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int k_channels = 200;
constexpr int k_runs = 20;
// These first runs are made but not timed, so one-time setup costs stay out of the mean.
constexpr int k_warm_up = 2;
constexpr int k_parse_runs = 2000;
const QByteArray k_key = "zrb2b-bench-key";
const QByteArray k_session = "QUIB_SES=bench-session";

// Polls without sleeping, so no wake-up delay enters the timing. It has no time limit: done has to
// turn true through an event handled here.
template<typename Pred> void spin(Pred done)
{
	while (!done())
		QCoreApplication::processEvents(QEventLoop::AllEvents);
}

double ms_since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	// Static because the lambda below is passed without captures and can name only a variable of
	// static storage. The folder is removed when the program exits.
	static QTemporaryDir folder;
	vto_set_config_path([](char *buffer, size_t size, const char *name) {
		return std::snprintf(buffer, size, "%s/%s", folder.path().toUtf8().constData(), name);
	});
	// The key, session and service id must match the settings file and the login written below, as
	// the fake checks requests against them.
	vto::services::FakeZrb2b fake(k_key, k_session, QStringLiteral("svc-bench"));
	if (!fake.start()) {
		std::fprintf(stderr, "the fake cloud B2B service did not start\n");
		return 1;
	}
	for (int i = 0; i < k_channels; ++i)
		fake.addChannel(
			{QStringLiteral("ch-%1").arg(i), QStringLiteral("Channel %1").arg(i), true, i % 7 != 3});
	const QString settings = folder.path() + "/service-settings.ini";
	QFile file(settings);
	if (!file.open(QIODevice::WriteOnly))
		return 1;
	file.write("[backend]\nbase_url=" + fake.baseUrl().toUtf8() + "\npc_hmac_key=" + k_key + "\n");
	// Closing flushes the text to disk before the settings are pointed at the file.
	file.close();
	vto::settings::useFile(settings);
	// The expiry is ten hours ahead of the real clock, which this program does not replace, so the
	// token stays valid throughout the runs.
	VTOLoginUserInfo::instance()->setUserInfo(
		QJsonObject{{"token", "bench-token"},
			    {"QUIB_SES", QString::fromUtf8(k_session)},
			    {"ZORP_service_id", "svc-bench"},
			    {"ZORP_access_token", fake.accessToken()},
			    {"ZORP_refresh_token", fake.refreshToken()},
			    {"ZORP_expires_in", QDateTime::currentSecsSinceEpoch() + 36000}});

	VTOPlatformZRB2B platform(QVariantMap{{"channel_name", zrb2b_data::g_platformName}});
	const QVariantMap source{{"channel_name", zrb2b_data::g_platformName}};
	int expected = 0;
	// Repeats the rule used when the channels were added: 3, 10, 17 and so on up to 199 are
	// disabled, 29 in all, which leaves 171 records to expect.
	for (int i = 0; i < k_channels; ++i)
		expected += i % 7 != 3 ? 1 : 0;

	double refreshMs = 0;
	for (int run = 0; run < k_warm_up + k_runs; ++run) {
		bool done = false;
		int records = 0;
		const auto start = Clock::now();
		// The callback writes to this round's locals by reference; the spin below keeps them alive
		// until it has run.
		platform.requestChannelInfo(source, [&](const QList<QVariantMap> &result) {
			records = int(result.size());
			done = true;
		});
		spin([&] { return done; });
		if (run >= k_warm_up)
			refreshMs += ms_since(start);
		// A wrong count ends the program, so no time is printed for a refresh that brought back
		// something else.
		if (records != expected) {
			std::fprintf(stderr, "got %d records, not %d\n", records, expected);
			return 1;
		}
	}
	refreshMs /= k_runs;

	// The reply as the fake sends it, for the reading alone and the floor.
	QByteArray body;
	{
		QJsonArray channels;
		for (int i = 0; i < k_channels; ++i)
			channels.append(QJsonObject{
				{"channelId", QStringLiteral("ch-%1").arg(i)},
				{"channelName", QStringLiteral("Channel %1").arg(i)},
				{"channelLink", fake.baseUrl() + QStringLiteral("/channel/ch-%1").arg(i)},
				{"channelThumbnailUrl", fake.baseUrl() + QStringLiteral("/avatar/ch-%1.png").arg(i)},
				{"channelEnabled", i % 7 != 3}});
		// Built once outside the timed loops, so both of them read the same bytes and neither pays
		// for making them.
		body = QJsonDocument(QJsonObject{{"channels", channels}}).toJson(QJsonDocument::Compact);
	}

	double readMs = 0;
	{
		int records = 0;
		const auto start = Clock::now();
		for (int run = 0; run < k_parse_runs; ++run)
			platform.dealRequestChannelInfoSucceed(
				source, body, [&](const QList<QVariantMap> &result) { records = int(result.size()); });
		readMs = ms_since(start) / k_parse_runs;
		// Checked without running the event loop in between, so the callback must have run inside
		// the call; otherwise the count is still 0 and the program fails.
		if (records != expected)
			return 1;
	}
	double floorMs = 0;
	{
		qsizetype size = 0;
		const auto start = Clock::now();
		for (int run = 0; run < k_parse_runs; ++run)
			size += QJsonDocument::fromJson(body).object().value("channels").toArray().size();
		floorMs = ms_since(start) / k_parse_runs;
		// The sum has to be 2000 × 200 = 400000, the disabled channels included, since this loop
		// only parses. Checking it also gives the parse a result that is used.
		if (size != qsizetype(k_parse_runs) * k_channels)
			return 1;
	}
	// The image downloads posted by the reads find no channel of the store.
	QCoreApplication::processEvents();
	// Both ratios divide by the bare parse, so they compare better between machines than the times
	// do.
	std::printf("refresh of %d channels (request and records): %.3f ms; reading the reply into records: %.3f ms; "
		    "QJsonDocument parse alone: %.3f ms; ratios %.1f and %.2f\n",
		    k_channels, refreshMs, readMs, floorMs, refreshMs / floorMs, readMs / floorMs);
	fake.stop();
	return 0;
}
