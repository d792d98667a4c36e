// Opening the log viewer on a 50 MB journal, against the floor of handing
// the same shown text to QPlainTextEdit::setPlainText:
//   obsui-log-viewer-benchmark [megabytes] [rounds]
// Runs offscreen unless QT_QPA_PLATFORM says otherwise; the journal goes to
// a temporary configuration folder.

#include "config-paths.hpp"
#include "log-files.hpp"
#include "log-viewer.hpp"

#include <libjournal/journal.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Journal lines like the program's own, a few with markup and line breaks.
QByteArray make_journal(qint64 bytes)
{
	QByteArray text;
	// The loop stops after the line that reaches the wanted size, so the text runs over by part of
	// a line; the extra 512 bytes leave room for that.
	text.reserve(bytes + 512);
	for (int i = 0; text.size() < bytes; ++i) {
		const char *message = i % 50 == 0   ? "<b>scene</b> \\\"Main\\\" & <i>item</i>"
				      : i % 97 == 0 ? "first line\\nsecond line"
						    : "output started with encoder obs_x264 at 6000 kbps";
		// The index counts as milliseconds: 61234 gives 15:01:01.234. Minutes wrap after 60, so a
		// very long journal repeats its times.
		text += QStringLiteral(
				"{\"time\":\"2026-12-29T15:%1:%2.%3+00:00\",\"level\":\"info\",\"kind\":\"log\","
				"\"module\":\"main/outputs\",\"file\":\"window-basic-main-outputs.cpp\","
				"\"line\":%4,\"thread\":4242,\"personal\":false,\"message\":\"%5\",\"fields\":{},"
				"\"project\":\"VeltoCast\",\"version\":\"1.0.0\",\"session\":\"s1\",\"global\":{}}\n")
				.arg(i / 60000 % 60, 2, 10, QLatin1Char('0'))
				.arg(i / 1000 % 60, 2, 10, QLatin1Char('0'))
				.arg(i % 1000, 3, 10, QLatin1Char('0'))
				.arg(i % 2000)
				.arg(QLatin1String(message))
				.toUtf8();
	}
	return text;
}

QString shown_text(const QByteArray &journal)
{
	QByteArray shown;
	shown.reserve(journal.size());
	qsizetype start = 0;
	while (start < journal.size()) {
		qsizetype end = journal.indexOf('\n', start);
		// A last line without a line break runs to the end of the data; start then lands beyond
		// the size and ends the loop.
		if (end < 0)
			end = journal.size();
		log_record_append(QByteArrayView(journal.constData() + start, end - start), shown);
		shown += '\n';
		start = end + 1;
	}
	return QString::fromUtf8(shown);
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty, which the
// minimum of one round ensures; for an even count it gives the upper middle value, index 2 of 4.
qint64 median(std::vector<qint64> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
	// atoi gives 0 for text that is no number, and max turns that into 1.
	const int megabytes = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
	const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
		qputenv("QT_QPA_PLATFORM", "offscreen");
	// Declared before the application, so the folder is removed after the application has been
	// destroyed. The variables below are set before any configuration path is asked for.
	QTemporaryDir home;
	qputenv("HOME", home.path().toUtf8());
	qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
	QApplication app(argc, argv);

	const std::string logs = config_path_string(k_log_folder);
	if (logs.empty() || !make_dirs_logged(logs.c_str()) || !vto_log_set_directory(logs.c_str())) {
		fprintf(stderr, "no log folder\n");
		return 1;
	}
	const QByteArray journal = make_journal(qint64(megabytes) * 1024 * 1024);
	{
		// The inner scope closes the file, which flushes it, before a viewer reads it. Truncate
		// drops anything already logged there.
		QFile file(QString::fromStdString(vto_log_file_path()));
		if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(journal) != journal.size()) {
			fprintf(stderr, "cannot write the journal\n");
			return 1;
		}
	}
	QElapsedTimer conversion;
	conversion.start();
	const QString text = shown_text(journal);
	const qint64 converted = conversion.elapsed();

	std::vector<qint64> viewerTimes, floorTimes;
	for (int round = 0; round < rounds; ++round) {
		QElapsedTimer timer;
		timer.start();
		auto *viewer = new OBSLogViewer();
		// Only the construction is timed; deleting the viewer falls outside.
		viewerTimes.push_back(timer.elapsed());
		delete viewer;

		QPlainTextEdit edit;
		// Restarted after the widget exists, so the floor is the cost of setPlainText alone.
		timer.restart();
		edit.setPlainText(text);
		floorTimes.push_back(timer.elapsed());
	}
	const qint64 viewer = median(viewerTimes);
	const qint64 floor = median(floorTimes);
	printf("journal: %lld bytes, %lld lines shown\n", static_cast<long long>(journal.size()),
	       static_cast<long long>(journal.count('\n')));
	printf("viewer open: %lld ms (median of %d)\n", static_cast<long long>(viewer), rounds);
	printf("setPlainText floor: %lld ms (median of %d)\n", static_cast<long long>(floor), rounds);
	printf("of it, records to lines alone: %lld ms (one run)\n", static_cast<long long>(converted));
	// A floor below one millisecond reads as 0, and the ratio is then printed as 0 instead of
	// dividing by it.
	printf("ratio: %.2f\n", floor > 0 ? double(viewer) / double(floor) : 0.0);
	return 0;
}
