// Hand-run: the fake Google sign-in and YouTube Data API with one account,
// and its nginx-rtmp ingest, for trying the studio by hand on this machine.
//   youtube-fake-serve SETTINGS-FILE
// appends the [youtube] group pointing at the fake to SETTINGS-FILE, prints
// the ingest's address and serves until SIGINT or SIGTERM.

#include "fake-youtube.h"
#include "ingest.h"

#include <QCoreApplication>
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
		std::fprintf(stderr, "usage: %s SETTINGS-FILE\n", argv[0]);
		return 2;
	}
	vto::services::Ingest *ingest = vto::services::Ingest::shared();
	if (!ingest) {
		std::fprintf(stderr, "nginx-rtmp did not start\n");
		return 1;
	}
	vto::services::FakeYoutube youtube;
	if (!youtube.start()) {
		std::fprintf(stderr, "the fake did not start\n");
		return 1;
	}
	youtube.setIngest(ingest);
	const vto::services::YoutubeChannel channel{"UCvelto-by-hand", "", "1//refresh-by-hand", "Velto by Hand"};
	youtube.addChannel(channel);
	youtube.setSignIn(channel.id, vto::services::GoogleSignIn::Consent);
	if (!youtube.writeSettings(QString::fromLocal8Bit(argv[1]), true)) {
		std::fprintf(stderr, "could not write %s\n", argv[1]);
		return 1;
	}
	std::printf("fake YouTube at %s, ingest %s\n", qPrintable(youtube.baseUrl()), qPrintable(ingest->url()));
	std::fflush(stdout);
	// The recordings go with this program's temporary folder: probe them while it runs.
	ingest->listen([ingest](const vto::services::PublishEvent &event) {
		std::printf("%s %s\n", event.started ? "publishing:" : "published:",
			    qPrintable(ingest->server().recordingPath(event.streamKey, event.application)));
		std::fflush(stdout);
	});

	if (socketpair(AF_UNIX, SOCK_STREAM, 0, g_signal_pipe) != 0)
		return 1;
	QSocketNotifier notifier(g_signal_pipe[0], QSocketNotifier::Read);
	QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
	std::signal(SIGINT, on_signal);
	std::signal(SIGTERM, on_signal);
	return app.exec();
}
