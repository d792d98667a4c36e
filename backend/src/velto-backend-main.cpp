// Runs the local back end until it is ended, printing its base URL first and
// then one line for each request it answers (method, path and whether its
// signature held: never a query, a body or a header).
//
//   velto-backend [--settings FILE] [--data DIR] [--accounts FILE] [--content DIR]
//                 [--password-iterations N] [--help]
//
// With --settings it also writes a service-settings file that points the
// studio at it, to be passed as VELTOCAST_SERVICE_SETTINGS. What users make
// (e-mail accounts, sessions, custom destinations and their keys) is kept in
// the --data folder, by default the user's data folder, and read back at the
// next start; --accounts names another file for the accounts alone.
// --password-iterations sets the PBKDF2 rounds of passwords set from now on.
// The studio's own content (resource lists, their files, the product's
// pages) comes from --content, by default the folder installed beside it.

#include "velto-backend/backend.h"
#include "velto-backend/data-folder.h"
#include "velto-backend/email-accounts.h"

#include "content.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <optional>
#include <utility>

#include <sys/signalfd.h>
#include <unistd.h>

namespace {

const char k_usage[] = "Usage: velto-backend [--settings FILE] [--data DIR] [--accounts FILE] [--content DIR]\n"
		       "                     [--password-iterations N]\n"
		       "A local stand-in for VeltoCast's back end on 127.0.0.1, until it is ended.\n"
		       "Prints its base URL, then one line for each request it answers.\n"
		       "  --settings FILE  also write a service-settings file that points the studio here\n"
		       "                   (for VELTOCAST_SERVICE_SETTINGS)\n"
		       "  --data DIR       keep what users make (accounts, sessions, custom channels and their\n"
		       "                   keys) in DIR, owner-only, and read it back at the next start (default:\n"
		       "                   the user's data folder, VeltoCast/local-backend); one back end a folder\n"
		       "  --accounts FILE  keep the e-mail accounts in FILE instead (default: DIR/accounts.json)\n"
		       "  --content DIR    serve the studio's own content from DIR (default: the folder installed\n"
		       "                   beside the program, data/velto-backend/content)\n"
		       "  --password-iterations N\n"
		       "                   hash passwords set from now on with N PBKDF2 rounds (default 100000)\n"
		       "  --help           print this and exit\n";

// The requests kept for the printing; the rest are let go, so that a back
// end that runs for days does not grow with every request.
constexpr int k_kept_requests = 256;

// The value after a switch; empty when the switch is not given, nullopt
// when it is given without one.
std::optional<QString> switch_value(const QStringList &args, const QString &name)
{
	const qsizetype at = args.indexOf(name);
	if (at <= 0)
		return QString();
	if (at + 1 >= args.size() || args[at + 1].isEmpty())
		return std::nullopt;
	return args[at + 1];
}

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
	const std::optional<QString> dataArg = switch_value(args, QStringLiteral("--data"));
	const std::optional<QString> accountsArg = switch_value(args, QStringLiteral("--accounts"));
	const std::optional<QString> contentArg = switch_value(args, QStringLiteral("--content"));
	for (const auto &[value, name] :
	     {std::pair{dataArg, "--data"}, {accountsArg, "--accounts"}, {contentArg, "--content"}}) {
		if (!value) {
			fprintf(stderr, "velto-backend: %s needs a value\n", name);
			return 2;
		}
	}
	const QString data = dataArg->isEmpty() ? vto::backend::DataFolder::defaultPath() : *dataArg;
	const QString content = contentArg->isEmpty()
					? vto::backend::ContentStore::installedRoot(app.applicationDirPath())
					: *contentArg;
	if (!contentArg->isEmpty() && !QFileInfo(content).isDir()) {
		fprintf(stderr, "velto-backend: --content needs a folder\n");
		return 2;
	}
	backend.setContentRoot(content);
	QString why;
	QStringList damaged;
	// Without its folder nothing a user makes would last the run.
	if (!backend.useDataFolder(data, &why, &damaged)) {
		fprintf(stderr, "velto-backend: %s\n", qPrintable(why));
		return 1;
	}
	for (const QString &file : damaged)
		fprintf(stderr, "velto-backend: %s; its requests are refused until it is mended or moved away\n",
			qPrintable(file));
	const QString accounts = accountsArg->isEmpty() ? data + QStringLiteral("/accounts.json") : *accountsArg;
	if (!backend.useAccountsFile(accounts, &why))
		fprintf(stderr, "velto-backend: %s; sign-ups are refused\n", qPrintable(why));
	// The cloud B2B service a user signs in with, and where its lives go.
	const QSettings ini(data + QStringLiteral("/backend.ini"), QSettings::IniFormat);
	vto::backend::Zrb2bSettings zrb2b;
	zrb2b.serviceName = ini.value(QStringLiteral("zrb2b/service_name"), zrb2b.serviceName).toString();
	zrb2b.ingestUrl = ini.value(QStringLiteral("zrb2b/ingest_url")).toString().trimmed();
	backend.setZrb2bSettings(zrb2b);
	backend.setRequestHistoryBound(k_kept_requests);
	// Lives with several channels still go out without it; the studio then
	// hears nothing of what the relay does with each channel.
	if (!backend.startLiveBroker(&why))
		fprintf(stderr, "velto-backend: %s; the studio is not told how each channel of a relayed live fares\n",
			qPrintable(why));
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

	qint64 shown = 0;
	const auto printNew = [&]() {
		const qint64 total = backend.receivedCount();
		for (const auto &r : backend.requestsSince(shown))
			printf("%s %s signature=%s\n", qPrintable(r.method), qPrintable(r.path),
			       r.signatureOk ? "ok" : "bad");
		shown = total;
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
