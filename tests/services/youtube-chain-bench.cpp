// Hand-run (under xvfb-run): the YouTube platform's new-broadcast chain
// (insert the broadcast, insert its stream, bind them, update the video)
// against the fake YouTube, mean of 50 runs; against the floor measured in
// the same run, the same four requests sent one after the other as plain
// libwebfetch requests with the bodies the chain sent. Prints both and the
// ratio.

#include "fake-youtube.h"
#include "platform-driver.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libwebfetch/webfetch.h>

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>

using Clock = std::chrono::steady_clock;
using vto::services::FakeYoutube;
using vto::services::SeenRequest;

namespace {

// Each measured turn adds one chain and one plain replay to the totals, and both means divide by
// this count, so it must stay above zero.
constexpr int k_runs = 50;
// Rounds of each kind that run before measuring, so that first-use costs stay out of the means.
constexpr int k_warm_up = 3;

// Polls without sleeping: AllEvents returns when nothing is pending, so no wait of the loop's own
// is added to a measured time. The predicate has to turn true through an event handled on this
// thread.
template<typename Pred> void spin(Pred done)
{
	while (!done())
		QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A route is the verb, a space and the path. "PUT /videos" gives Put, a GET route gives Get, and
// the rest fall to Post, which the inserts and the bind need.
int methodCode(const QString &route)
{
	if (route.startsWith("PUT "))
		return vto::http::Request::Put;
	return route.startsWith("GET ") ? vto::http::Request::Get : vto::http::Request::Post;
}

// The recorded requests again, each sent when the previous one answered.
void replay(const QList<SeenRequest> &requests, const QString &apiBase, int index, bool *ok, bool *done)
{
	// With four requests this is reached at index 4. The success flag is left as it was, so the
	// caller has to start it as true.
	if (index == requests.size()) {
		*done = true;
		return;
	}
	const SeenRequest &seen = requests[index];
	// For "PUT /videos" the space is at 3, so mid(4) leaves "/videos" to follow the base address.
	// The query was recorded apart from the route and is set on its own.
	QUrl url(apiBase + seen.route.mid(seen.route.indexOf(' ') + 1));
	url.setQuery(seen.query);
	vto::http::Request request(vto::http::Request::ExcludeDefaultHeaders);
	request.method(methodCode(seen.route))
		.url(url)
		.rawHeader("Authorization", seen.headers.value("authorization"))
		.workInMainThread();
	// Content type and body are set just where the recorded request had them, so the replay sends
	// what the chain sent.
	if (seen.headers.contains("content-type"))
		request.contentType(QString::fromUtf8(seen.headers.value("content-type")));
	if (!seen.body.isEmpty())
		request.body(seen.body);
	// The capture copies the request list, so it outlives this call. The two flags are copied as
	// pointers, so the caller's variables must live until done is set.
	request.result([=](const vto::http::Reply &reply) {
		// A failure also sets done, or the caller's spin would never end; the remaining requests
		// are not sent.
		if (!reply.isSuccess()) {
			*ok = false;
			*done = true;
			return;
		}
		replay(requests, apiBase, index + 1, ok, done);
	});
	vto::http::request(request);
}

} // namespace

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	if (!vto::test::startEngineOnX11() || !vto::test::resetVideo(320, 180)) {
		std::fprintf(stderr, "needs the X server (run under xvfb-run)\n");
		return 1;
	}
	// Static because the path callback below is a plain function pointer: its lambda can capture
	// nothing and reaches the folder through static storage alone.
	static QTemporaryDir folder;
	vto_set_config_path([](char *buffer, size_t size, const char *name) {
		return std::snprintf(buffer, size, "%s/%s", folder.path().toUtf8().constData(), name);
	});
	FakeYoutube youtube;
	const vto::services::YoutubeChannel channel{"UCbench", "ya29.bench-token", "1//bench-refresh"};
	youtube.addChannel(channel);
	if (!youtube.start()) {
		std::fprintf(stderr, "the fake YouTube did not start\n");
		return 1;
	}
	const QString settings = folder.path() + "/service-settings.ini";
	youtube.writeSettings(settings);
	vto::settings::useFile(settings);

	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	VTOPlatformApi *api = VTOPlatformApi::instance();
	store->connectUIsignals();
	api->initialize();
	vto::services::PlatformTestDriver driver;
	if (!driver.seedYoutubeChannel("{bench}", channel)) {
		std::fprintf(stderr, "the channel was not taken\n");
		return 1;
	}
	VTOPlatformYoutube *platform = api->getPlatformYoutube();
	if (!platform) {
		std::fprintf(stderr, "no YouTube platform\n");
		return 1;
	}

	// One full chain from fresh data. The callback writes to locals by reference, which holds
	// because spin keeps this frame alive until the callback has run.
	const auto chain = [&]() -> bool {
		platform->createNormalData();
		platform->setTrySaveDataForTesting(platform->getNormalData());
		bool done = false;
		bool ok = false;
		platform->requestStartToInsertLiveBroadcasts(
			[&](bool result) {
				ok = result;
				done = true;
			},
			platform);
		spin([&] { return done; });
		return ok;
	};
	for (int i = 0; i < k_warm_up; ++i)
		if (!chain()) {
			std::fprintf(stderr, "the chain failed: %s\n", qPrintable(youtube.routes().join(", ")));
			return 1;
		}
	// The requests one chain sends, as it sent them, for the floor.
	const int before = youtube.requests().size();
	if (!chain()) {
		std::fprintf(stderr, "the chain failed\n");
		return 1;
	}
	// The list grows over the whole run, so the earlier count is the offset: with 15 requests seen
	// before, mid(15) starts at this chain's first.
	const QList<SeenRequest> four = youtube.requests().mid(before);
	if (four.size() != 4) {
		std::fprintf(stderr, "the chain sent %lld requests, not 4\n", (long long)four.size());
		return 1;
	}
	const auto plain = [&]() -> bool {
		bool done = false;
		// Starts true, unlike in the chain above, because replay never sets it and merely clears
		// it on a failure.
		bool ok = true;
		replay(four, youtube.apiBaseUrl(), 0, &ok, &done);
		spin([&] { return done; });
		return ok;
	};
	for (int i = 0; i < k_warm_up; ++i)
		plain();

	// Taken in turns, so that a change of load on the machine weighs on both alike.
	double chainTotal = 0;
	double plainTotal = 0;
	for (int run = 0; run < k_runs; ++run) {
		auto start = Clock::now();
		if (!chain()) {
			std::fprintf(stderr, "the chain failed\n");
			return 1;
		}
		// A double count of microseconds keeps fractions: 1.5 ms adds 1500.0.
		chainTotal += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
		start = Clock::now();
		if (!plain()) {
			std::fprintf(stderr, "a plain request failed\n");
			return 1;
		}
		plainTotal += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
	}

	const double chainMean = chainTotal / k_runs;
	const double floor = plainTotal / k_runs;
	std::printf("new-broadcast chain, 4 requests: %.1f us (mean of %d)\n", chainMean, k_runs);
	std::printf("the same 4 requests, plain libwebfetch, one after another: %.1f us (mean of %d)\n", floor, k_runs);
	// A chain mean of 3000 us over a floor of 2000 us prints 1.50; a zero floor prints 0.00
	// instead of dividing.
	std::printf("ratio: %.2f\n", floor > 0 ? chainMean / floor : 0.0);
	vto::settings::useFile({});
	// Taken down in the reverse order of the start: the store, then the server it talked to, then
	// the engine.
	store->exitApi();
	youtube.stop();
	vto::test::shutdownEngine();
	return 0;
}
