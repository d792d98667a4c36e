// Hand-run: a community-service login refresh of a 100-group account from
// the fake service (the code for a token, the groups, 100 records stored in
// the channel store), mean of 20 runs; against the floor measured in the
// same run, the same two requests sent plainly through libwebfetch. Prints
// both times and the ratio.

#include "fake-community.h"

#include "VTOPlatformApi/gavo/VTOGavoDataHandler.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <host-api/settings.h>
#include <libwebfetch/reply.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;
using namespace channel_data;

namespace {

constexpr int k_groups = 100;
constexpr int k_runs = 20;
// The first two passes of each loop do the full work but are not counted, so each loop makes 22
// passes and divides its sum by 20.
constexpr int k_warm_up = 2;
const QString k_code = QStringLiteral("bench-code-77");

// Polls without sleeping, so a finished request is noticed at once and no wake-up delay enters the
// timings. There is no time limit: the predicate must be one that pending events will make true.
template<typename Pred> void spin(Pred done)
{
	while (!done())
		QCoreApplication::processEvents(QEventLoop::AllEvents);
}

double ms_since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One plain GET, waited for.
bool plain_get(const QUrl &url, const QByteArray &authorization)
{
	bool done = false;
	bool ok = false;
	vto::http::Request request;
	// The callback writes to this function's locals by reference, so the function must not return
	// before it has run. The spin at the end ensures that.
	request.url(url).workInMainThread().result([&](const vto::http::Reply &reply) {
		ok = reply.isSuccess();
		done = true;
	});
	if (!authorization.isEmpty())
		request.rawHeader("Authorization", authorization);
	vto::http::request(request);
	spin([&] { return done; });
	return ok;
}

} // namespace

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	// Static so that the lambda below can name it without a capture.
	static QTemporaryDir folder;
	vto_set_config_path([](char *buffer, size_t size, const char *name) {
		return std::snprintf(buffer, size, "%s/%s", folder.path().toUtf8().constData(), name);
	});
	vto::services::FakeCommunity fake(QStringLiteral("bench-client"), QByteArray("bench-secret"));
	if (!fake.start()) {
		std::fprintf(stderr, "the fake community service did not start\n");
		return 1;
	}
	fake.setLoginCode(k_code);
	QList<vto::services::GavoGroup> groups;
	for (int i = 0; i < k_groups; ++i)
		groups.append({QStringLiteral("gk-%1").arg(i), QStringLiteral("Group %1").arg(i), {}});
	fake.setGroups(groups);
	const QString settings = folder.path() + "/service-settings.ini";
	if (!fake.writeSettings(settings, {}, false))
		return 1;
	vto::settings::useFile(settings);

	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	VTOGavoDataHandler handler;
	const QVariantMap login{{g_channelUUID, QStringLiteral("{bench-login}")},
				{g_data_type, ChannelType},
				{QStringLiteral("channel_name"), QStringLiteral("GAVO")},
				{QStringLiteral("fix_platform_name"), QStringLiteral("GAVO")},
				{QStringLiteral("channel_code"), k_code}};

	double refreshMs = 0;
	for (int run = 0; run < k_warm_up + k_runs; ++run) {
		// Clearing comes before the clock starts, so it costs the measurement nothing, and the
		// count taken after the refresh covers this run's records alone.
		store->clearAll();
		bool done = false;
		int stored = 0;
		const auto start = Clock::now();
		handler.tryToUpdate(login, [&](const QList<QVariantMap> &records) {
			int i = 0;
			for (QVariantMap record : records) {
				// The running index gives each record an id of its own, {bench-0} to {bench-99},
				// none equal to the login's {bench-login}.
				record[g_channelUUID] = QStringLiteral("{bench-%1}").arg(i++);
				record[g_data_type] = ChannelType;
				store->addChannelInfo(record, false);
			}
			done = true;
		});
		spin([&] { return done; });
		// Reading the records back happens before the time is taken, so it is part of the measured
		// refresh. The count is checked in warm-up passes too.
		stored = int(store->getAllChannelInfoByPlatform(QStringLiteral("GAVO"), ChannelType).size());
		if (run >= k_warm_up)
			refreshMs += ms_since(start);
		if (stored != k_groups) {
			std::fprintf(stderr, "stored %d records, not %d\n", stored, k_groups);
			return 1;
		}
	}
	refreshMs /= k_runs;

	// Must stay the same client id and secret as the fake was constructed with above.
	const QByteArray basic = "Basic " + QByteArray("bench-client:bench-secret").toBase64();
	double floorMs = 0;
	for (int run = 0; run < k_warm_up + k_runs; ++run) {
		const auto start = Clock::now();
		QUrl token(fake.baseUrl() + "/oauth/token");
		token.setQuery(QUrlQuery{{"code", k_code}});
		QUrl list(fake.baseUrl() + "/v1/gavos");
		if (!plain_get(token, basic))
			return 1;
		// The token is read from the fake only after the token request has been answered, so this
		// query cannot be built earlier beside the URL.
		list.setQuery(QUrlQuery{{"filter", "create_live"}, {"access_token", fake.currentToken()}});
		if (!plain_get(list, {}))
			return 1;
		if (run >= k_warm_up)
			floorMs += ms_since(start);
	}
	floorMs /= k_runs;

	// A ratio above 1 is the overhead over the bare requests: 12 ms against 8 ms prints 1.50.
	std::printf("community refresh of %d groups to %d stored records: %.3f ms; the two plain requests: %.3f ms; "
		    "ratio %.2f\n",
		    k_groups, k_groups, refreshMs, floorMs, refreshMs / floorMs);
	// Lets events that are still queued run while the store's records and the fake server are
	// still there.
	QCoreApplication::processEvents();
	store->clearAll();
	fake.stop();
	return 0;
}
