// Hand-run: the fake Twitch for a run of the real studio. It serves the
// authorize page (the user presses Authorize), the token validation, Helix
// (users, stream key, channels, videos), the editor page and an ingest list
// naming the RTMP address given, on 127.0.0.1, and prints the settings that
// point the studio at it. Ends on SIGINT or SIGTERM.
//
//   twitch-fake-run rtmp://127.0.0.1:<port>/live

#include "fake-twitch.h"
#include "twitch-dashboard-page.h"

#include <QCoreApplication>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signal_pipe[2] = {-1, -1};

void on_signal(int)
{
	const char byte = 1;
	[[maybe_unused]] const ssize_t written = write(g_signal_pipe[1], &byte, 1);
}

} // namespace

int main(int argc, char **argv)
{
	QCoreApplication app(argc, argv);
	if (argc != 2) {
		fprintf(stderr, "usage: %s rtmp://127.0.0.1:<port>/<app>\n", argv[0]);
		return 2;
	}
	const QString ingest = QString::fromLocal8Bit(argv[1]);
	using vto::services::FakeTwitch;
	using vto::services::TwitchDashboardPage;
	FakeTwitch twitch;
	TwitchDashboardPage page;
	const vto::services::TwitchChannel channel{"141981764",          "velto_tester",  "twitch-run-access-token",
						   "live_141981764_run", "Just Chatting", "Velto Tester"};
	twitch.addChannel(channel);
	twitch.setSignIn(channel.login, vto::services::TwitchSignIn::Wait);
	const QByteArray ingests =
		QJsonDocument(
			QJsonObject{{"ingests", QJsonArray{QJsonObject{{"name", "local"},
								       {"url_template", ingest + "/{stream_key}"}}}}})
			.toJson(QJsonDocument::Compact);
	twitch.route(QStringLiteral("/ingests"), [ingests](const QHttpServerRequest &) {
		return QHttpServerResponse("application/json", ingests);
	});
	if (!twitch.start() || !page.start()) {
		fprintf(stderr, "twitch-fake-run: the servers did not start\n");
		return 1;
	}
	page.addUser(channel.login, TwitchDashboardPage::Behaviour::Saves);
	printf("%s[pages]\ntwitch_dashboard_url=%s\n; under [backend]:\ntwitch_ingests_url=%s/ingests\n",
	       twitch.settingsText().constData(), qPrintable(page.baseUrl()), qPrintable(twitch.baseUrl()));
	fflush(stdout);

	if (pipe(g_signal_pipe) != 0)
		return 1;
	std::signal(SIGINT, on_signal);
	std::signal(SIGTERM, on_signal);
	QSocketNotifier notifier(g_signal_pipe[0], QSocketNotifier::Read);
	QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
	const int code = app.exec();
	for (const vto::services::TwitchRequest &request : twitch.requests())
		fprintf(stderr, "%s %d\n", qPrintable(request.route), request.status);
	return code;
}
