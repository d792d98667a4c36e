// Runs the local back end until it is ended, printing its base URL first and
// then one line for each request it answers (method, path and whether its
// signature held: never a query, a body or a header).
//
//   velto-backend [--settings FILE] [--accounts FILE] [--content DIR] [--password-iterations N] [--help]
//
// With --settings it also writes a service-settings file that points the
// studio at it, to be passed as VELTOCAST_SERVICE_SETTINGS. E-mail accounts
// are kept in the --accounts file, by default in the user's data folder;
// --password-iterations sets the PBKDF2 rounds of passwords set from now on.
// The studio's own content (resource lists, their files, the product's
// pages) comes from --content, by default the folder installed beside it.

#include "velto-backend/backend.h"
#include "velto-backend/email-accounts.h"

#include "content.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <sys/signalfd.h>
#include <unistd.h>

namespace {

const char k_usage[] =
	"Usage: velto-backend [--settings FILE] [--accounts FILE] [--content DIR] [--password-iterations N]\n"
	"A local stand-in for VeltoCast's back end on 127.0.0.1, until it is ended.\n"
	"Prints its base URL, then one line for each request it answers.\n"
	"  --settings FILE  also write a service-settings file that points the studio here\n"
	"                   (for VELTOCAST_SERVICE_SETTINGS)\n"
	"  --accounts FILE  keep the e-mail accounts in FILE (default: the user's data folder,\n"
	"                   VeltoCast/local-backend/accounts.json)\n"
	"  --content DIR    serve the studio's own content from DIR (default: the folder installed\n"
	"                   beside the program, data/velto-backend/content)\n"
	"  --password-iterations N\n"
	"                   hash passwords set from now on with N PBKDF2 rounds (default 100000)\n"
	"  --help           print this and exit\n";

} // namespace

int main(int argc, char **argv)
{
	// A stop (SIGTERM, Ctrl-C) ends the event loop instead of the process, so
	// that what was answered last is still reported. Blocked before any
	// thread starts, so that every thread inherits it.
	sigset_t stops;
	sigemptyset(&stops);
	sigaddset(&stops, SIGTERM);
	sigaddset(&stops, SIGINT);
	pthread_sigmask(SIG_BLOCK, &stops, nullptr);
	QCoreApplication app(argc, argv);
	const int stopFd = signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);
	QSocketNotifier stopNotifier(stopFd, QSocketNotifier::Read);
	QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [&]() {
		signalfd_siginfo info;
		while (read(stopFd, &info, sizeof info) == sizeof info) {
		}
		app.quit();
	});
	const QStringList args = app.arguments();
	if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
		fputs(k_usage, stdout);
		return 0;
	}

	vto::backend::Backend backend;
	const qsizetype roundsAt = args.indexOf(QStringLiteral("--password-iterations"));
	if (roundsAt > 0) {
		bool number = false;
		const int rounds = roundsAt + 1 < args.size() ? args[roundsAt + 1].toInt(&number) : 0;
		if (!number || rounds < 1) {
			fprintf(stderr, "velto-backend: --password-iterations needs a count of at least 1\n");
			return 2;
		}
		backend.setPasswordIterations(rounds);
	}
	const qsizetype accountsAt = args.indexOf(QStringLiteral("--accounts"));
	const QString accounts = accountsAt > 0 && accountsAt + 1 < args.size()
					 ? args[accountsAt + 1]
					 : vto::backend::EmailAccounts::defaultFilePath();
	const qsizetype contentAt = args.indexOf(QStringLiteral("--content"));
	const QString content = contentAt > 0 && contentAt + 1 < args.size()
					? args[contentAt + 1]
					: vto::backend::ContentStore::installedRoot(app.applicationDirPath());
	if (contentAt > 0 && !QFileInfo(content).isDir()) {
		fprintf(stderr, "velto-backend: --content needs a folder\n");
		return 2;
	}
	backend.setContentRoot(content);
	QString why;
	if (!backend.useAccountsFile(accounts, &why))
		fprintf(stderr, "velto-backend: %s; sign-ups are refused\n", qPrintable(why));
	if (backend.start() <= 0) {
		fprintf(stderr, "velto-backend: cannot listen on 127.0.0.1\n");
		return 1;
	}

	const qsizetype settingsAt = args.indexOf(QStringLiteral("--settings"));
	if (settingsAt > 0 && settingsAt + 1 < args.size() && !backend.writeServiceSettings(args[settingsAt + 1])) {
		fprintf(stderr, "velto-backend: cannot write %s\n", qPrintable(args[settingsAt + 1]));
		return 1;
	}

	printf("%s\n", qPrintable(backend.baseUrl()));
	fflush(stdout);

	qsizetype shown = 0;
	const auto printNew = [&]() {
		const auto all = backend.requests();
		for (; shown < all.size(); ++shown) {
			const auto &r = all[shown];
			printf("%s %s signature=%s\n", qPrintable(r.method), qPrintable(r.path),
			       r.signatureOk ? "ok" : "bad");
		}
		fflush(stdout);
	};
	QTimer report;
	QObject::connect(&report, &QTimer::timeout, printNew);
	report.start(200);
	const int status = app.exec();
	// The requests of the last moments before a stop are reported too.
	printNew();
	close(stopFd);
	return status;
}
