// Hand-run: 10,000 requests to a local server, 32 in flight, with the
// network monitor tool started for every id (each request copied, handed to
// the window and listed), against the floor measured in the same run: the
// same requests with the tool stopped. Prints both and the ratio.
//
//   QT_QPA_PLATFORM=offscreen build-ci/tests/bin/network-monitor-bench

#include "developer-tools/VTONetworkMonitorTool.h"

#include <harness/http-server.h>
#include <libwebfetch/webfetch.h>

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int k_requests = 10000;
constexpr int k_in_flight = 32;
constexpr int k_warm_up = 300;

// Sends count requests, k_in_flight at a time, and waits until done() holds.
double run(const QString &url, int count, const std::function<bool(int answered)> &done)
{
	int sent = 0;
	int answered = 0;
	int failed = 0;
	std::function<void()> sendOne = [&] {
		++sent;
		vto::http::request(vto::http::Request()
					   .url(QUrl(url))
					   .id(QStringLiteral("bench"))
					   .workInMainThread()
					   .result([&](const vto::http::Reply &reply) {
						   ++answered;
						   if (!reply.isOk())
							   ++failed;
						   if (sent < count)
							   sendOne();
					   }));
	};
	const auto start = Clock::now();
	for (int i = 0; i < k_in_flight && sent < count; ++i)
		sendOne();
	while (!done(answered))
		QCoreApplication::processEvents(QEventLoop::AllEvents);
	const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
	if (failed)
		std::fprintf(stderr, "%d of %d requests failed\n", failed, count);
	return seconds;
}

} // namespace

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	vto::test::LocalHttpServer server;
	if (server.start() <= 0) {
		std::fprintf(stderr, "the local server did not start\n");
		return 1;
	}
	server.route(QStringLiteral("/api/item"), [](const QHttpServerRequest &) {
		return QHttpServerResponse("application/json", R"({"id":1,"name":"item","tags":["a","b"]})");
	});
	const QString url = server.baseUrl() + QStringLiteral("/api/item");
	VTONetworkMonitorTool tool;
	auto *startStop = tool.findChild<QPushButton *>(QStringLiteral("startStopButton"));
	auto *clear = tool.findChild<QPushButton *>(QStringLiteral("clearButton"));
	if (!qEnvironmentVariableIsSet("BENCH_HIDDEN"))
		tool.show();

	run(url, k_warm_up, [&](int answered) { return answered == k_warm_up; });
	const double floor = run(url, k_requests, [&](int answered) { return answered == k_requests; });

	startStop->click();
	const double monitored = run(url, k_requests, [&](int answered) {
		return answered == k_requests && tool.requestCount() == k_requests;
	});
	startStop->click();
	const int rows = tool.findChild<QTableWidget *>(QStringLiteral("requests"))->rowCount();
	clear->click();

	std::printf("%d requests, %d in flight\n", k_requests, k_in_flight);
	std::printf("monitor stopped (floor): %.3f s (%.1f us a request)\n", floor, floor * 1e6 / k_requests);
	std::printf("monitor started, all ids: %.3f s (%.1f us a request), %d rows listed\n", monitored,
		    monitored * 1e6 / k_requests, rows);
	std::printf("ratio: %.2f\n", monitored / floor);
	vto::http::shutdown();
	return 0;
}
