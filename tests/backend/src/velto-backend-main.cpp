// Runs the local back end until it is ended, printing its base URL first and
// then one line for each request it answers.
//
//   velto-backend [--settings FILE]
//
// With --settings it also writes a service-settings file that points the
// studio at it, to be passed as VELTOCAST_SERVICE_SETTINGS.

#include "velto-backend/backend.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
	QCoreApplication app(argc, argv);
	const QStringList args = app.arguments();

	vto::backend::Backend backend;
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
	QTimer report;
	QObject::connect(&report, &QTimer::timeout, [&]() {
		const auto all = backend.requests();
		for (; shown < all.size(); ++shown) {
			const auto &r = all[shown];
			printf("%s %s signature=%s\n", qPrintable(r.method), qPrintable(r.path),
			       r.signatureOk ? "ok" : "bad");
		}
		fflush(stdout);
	});
	report.start(200);
	return app.exec();
}
