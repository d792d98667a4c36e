// Hand-run benchmark: the start-up batch (getAppInitDataFromRemote) against
// the same five GET requests, signed the same way, sent straight through one
// QNetworkAccessManager, both to the local back end answering at once.
// Prints the median of each and their ratio.
//
//   appinit-batch-bench [rounds]

#include "velto-login/VTOLoginDataHandler.h"

#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/webfetch.h>
#include <velto-backend/backend.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A global, because the path builder is a plain function without a context argument. It has to be
// filled before the builder is registered.
QByteArray g_root;

// Returns what snprintf returns: the length the full path needs without its terminator, which is
// size or more when the path was cut.
int build_in_root(char *buffer, size_t size, const char *name)
{
	return snprintf(buffer, size, "%s/%s", g_root.constData(), name);
}

// The items keep the order given, and setQuery() replaces a query that the address already had.
QUrl with_query(const QString &url, const QList<std::pair<QString, QString>> &items)
{
	QUrl result(url);
	QUrlQuery query;
	for (const auto &[name, value] : items)
		query.addQueryItem(name, value);
	result.setQuery(query);
	return result;
}

// Works on its own copy, so sorting leaves the caller's samples in order. For 1, 2, 3, 4 the two
// middle values give 2.5; for 1, 2, 9 the result is 2. It needs at least one value, which the
// lower bound on the rounds in main() ensures.
double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	const size_t n = values.size();
	return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The five requests of the batch, each as it goes out.
QList<QUrl> batch_urls(const QString &base, const QByteArray &key, const QByteArray &pcKey)
{
	return {
		vto::http::buildHmacUrl(
			with_query(base + vto::backend::Backend::gpopPath(),
				   {{"serviceId", "velto_pc"}, {"deviceType", "linux64"}, {"appVersion", "4.4.2"}}),
			key),
		vto::http::buildHmacUrl(
			with_query(base + vto::backend::Backend::appInitPath(),
				   {{"platformType", "LINUX64"}, {"appType", "VELTO_CAST"}, {"version", "4.4.2"}}),
			key),
		vto::http::buildHmacUrl(
			with_query(base + vto::backend::Backend::updateCheckPath(),
				   {{"platformType", "LINUX64"}, {"appType", "VELTO_CAST"}, {"version", "4.4.2.618"}}),
			pcKey),
		vto::http::buildHmacUrl(QUrl(base + vto::backend::Backend::k_notice_path), key),
		QUrl(base + vto::backend::Backend::k_twitch_ingests_path),
	};
}

double send_straight(QNetworkAccessManager &manager, const QString &base, const QByteArray &key,
		     const QByteArray &pcKey)
{
	QElapsedTimer clock;
	// Started before the addresses are built, so building and signing them is part of the measured
	// time.
	clock.start();
	const QList<QUrl> urls = batch_urls(base, key, pcKey);
	QEventLoop loop;
	int pending = int(urls.size());
	for (const QUrl &url : urls) {
		QNetworkRequest request(url);
		request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
		request.setTransferTimeout(15000);
		QNetworkReply *reply = manager.get(request);
		// finished is emitted after an error or a time-out as well, so a failed request still
		// counts down and cannot keep the loop waiting. The reply is the sender here and is
		// therefore released with deleteLater().
		QObject::connect(reply, &QNetworkReply::finished, &loop, [&loop, &pending, reply] {
			reply->readAll();
			reply->deleteLater();
			if (--pending == 0)
				loop.quit();
		});
	}
	loop.exec();
	return clock.nsecsElapsed() / 1e6;
}

// The same five through the studio's HTTP library, with nothing done on
// the answers: what the library adds, apart from the batch's own work.
double send_through_library(const QList<QUrl> &urls)
{
	QElapsedTimer clock;
	clock.start();
	// Takes finished addresses, so unlike send_straight() this time holds no signing.
	vto::http::Requests batch;
	for (const QUrl &url : urls) {
		vto::http::Request request;
		request.method(vto::http::Request::Get).url(url).jsonContentType().timeout(15000);
		batch.add(request);
	}
	QEventLoop loop;
	// The result handler is asked for in the main thread, where the loop it quits is running. It
	// is called once for the whole batch, so no countdown is needed.
	batch.workInMainThread().results([&loop](const vto::http::Replies &) { loop.quit(); });
	vto::http::requests(batch);
	loop.exec();
	return clock.nsecsElapsed() / 1e6;
}

// Needs no event loop of its own: the call comes back only when its requests have ended. The
// continuation is left empty, as nothing waits for it.
double run_batch()
{
	QElapsedTimer clock;
	clock.start();
	VTOLoginDataHandler::instance()->getAppInitDataFromRemote({});
	return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
	// The platform is chosen while QApplication is constructed, so the variable must be set before
	// that. A value set by the caller is kept.
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
		qputenv("QT_QPA_PLATFORM", "offscreen");
	QApplication app(argc, argv);
	// atoi gives 0 for text that is no number, which the lower bound turns into 3. So "1" and
	// "abc" both mean 3 rounds, and no argument means 30.
	const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;

	QTemporaryDir root;
	if (!root.isValid())
		return 1;
	g_root = root.path().toUtf8();
	vto_set_config_path_builder(build_in_root);

	vto::backend::Backend backend;
	if (backend.start() <= 0) {
		fprintf(stderr, "appinit-batch-bench: no local back end\n");
		return 1;
	}
	const QByteArray key = vto::backend::testGatewayKey();
	const QString settings = root.path() + "/service-settings.ini";
	if (!backend.writeServiceSettings(settings))
		return 1;
	// The settings name the back end's address, so this comes after its start and before the first
	// batch.
	vto::settings::useFile(settings);
	// Notices answer at once whatever the headers.
	backend.script(vto::backend::Backend::k_notice_path, {{200, "[]"}});

	// One manager serves every straight round, so connections it keeps open can be used again, as
	// in a running program.
	QNetworkAccessManager manager;
	// Warm both paths up: the network thread, connections, the cache file.
	run_batch();
	send_straight(manager, backend.baseUrl(), key, vto::settings::pcHmacKey());

	const QList<QUrl> urls = batch_urls(backend.baseUrl(), key, vto::settings::pcHmacKey());
	send_through_library(urls);

	std::vector<double> batch;
	std::vector<double> straight;
	std::vector<double> library;
	// The three ways take turns within each round, so a change in the machine's load falls on all
	// of them and not on one series.
	for (int i = 0; i < rounds; ++i) {
		batch.push_back(run_batch());
		straight.push_back(send_straight(manager, backend.baseUrl(), key, vto::settings::pcHmacKey()));
		library.push_back(send_through_library(urls));
	}
	const double b = median(batch);
	const double s = median(straight);
	const double l = median(library);
	printf("start-up batch:                 median %.2f ms over %d rounds\n", b, rounds);
	printf("five straight QNAM GETs:        median %.2f ms\n", s);
	printf("five GETs through the library:  median %.2f ms\n", l);
	printf("ratio batch / straight:         %.2f\n", s > 0 ? b / s : 0.0);
	printf("ratio library / straight:       %.2f\n", s > 0 ? l / s : 0.0);
	// The HTTP library is shut down while the back end still runs, and the path builder is removed
	// last, before the temporary directory goes with the end of main().
	vto::http::shutdown();
	backend.stop();
	vto_set_config_path_builder(nullptr);
	return 0;
}
