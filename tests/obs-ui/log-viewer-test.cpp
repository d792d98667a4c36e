// The log viewer and the upload reply dialog.

#include "frame-app.hpp"

#include "log-files.hpp"
#include "log-viewer.hpp"
#include "window-log-reply.hpp"

#include "config-paths.hpp"
#include "log/log-wrappers.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <host-api/settings.h>
#include <libjournal/journal-testing.h>
#include <libjournal/journal.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrlQuery>

namespace {

// The tests check how journal records become lines in the log viewer and how the reply dialog
// hands on an uploaded log's address. Viewer tests write records through the logging wrappers into
// a fresh log folder, construct a viewer and read its text widget by object name, so the log
// folder has to be set before the viewer is made. The record formatter is also tested alone on
// literal JSON lines. Dialog tests click the real buttons and catch the opened address with a URL
// handler of their own.
class LogViewerTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(frame_test::freshAppWithTexts());
		vto_log_reset_for_testing();
		ASSERT_TRUE(vto_log_set_directory(config_path_string(k_log_folder).c_str()));
	}

	static QString shownText(OBSLogViewer *viewer)
	{
		return viewer->findChild<QPlainTextEdit *>("textArea")->toPlainText();
	}
};

// Markup must arrive as typed, with neither the tags nor the entity interpreted, and a line break
// inside a message becomes a space so that one record stays one line.
TEST_F(LogViewerTest, EachRecordIsOnePlainLineWithItsMarkupLiteral)
{
	log_warn(false, "test/viewer", __FILE__, __LINE__, "<b>bold</b> &amp; <font color=red>x</font>");
	log_info(false, "test/viewer", __FILE__, __LINE__, "first\nsecond");
	auto *viewer = new OBSLogViewer();
	const QStringList lines = shownText(viewer).split('\n');
	// Matches the end of a line because the start holds a time that differs from run to run. The
	// result is empty if no line fits.
	auto lineWith = [&](const QString &text) {
		for (const QString &line : lines)
			if (line.endsWith(text))
				return line;
		return QString();
	};
	const QString markup = lineWith(" warn test/viewer <b>bold</b> &amp; <font color=red>x</font>");
	ASSERT_FALSE(markup.isEmpty()) << shownText(viewer).toStdString();
	// The record's time leads the line.
	EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT").match(markup).hasMatch()) << markup.toStdString();
	EXPECT_FALSE(lineWith(" info test/viewer first second").isEmpty());
	delete viewer;
}

TEST_F(LogViewerTest, ClearEmptiesTheViewOnlyAndANewViewerReadsTheFileAgain)
{
	log_info(false, "test/viewer", __FILE__, __LINE__, "kept in the file");
	const QString path = QString::fromStdString(vto_log_file_path());
	// Compared byte by byte after the click, so even a rewrite of the file with fewer records
	// would show.
	const QByteArray before = vto::test::readFile(path);
	auto *viewer = new OBSLogViewer();
	viewer->findChild<QPushButton *>("clearButton")->click();
	EXPECT_TRUE(shownText(viewer).isEmpty());
	EXPECT_EQ(vto::test::readFile(path), before);
	delete viewer;

	auto *again = new OBSLogViewer();
	EXPECT_TRUE(shownText(again).contains("kept in the file"));
	delete again;
}

TEST_F(LogViewerTest, StartupChoiceAndGeometrySurviveTheWindow)
{
	config_t *config = frame_test::frameApp().GlobalConfig();
	auto *viewer = new OBSLogViewer();
	// Belongs to the viewer, so it must not be used after the close below deletes it.
	QCheckBox *box = viewer->findChild<QCheckBox *>("showStartup");
	EXPECT_FALSE(box->isChecked());
	box->click();
	EXPECT_TRUE(config_get_bool(config, "LogViewer", "ShowLogStartup"));
	box->click();
	EXPECT_FALSE(config_get_bool(config, "LogViewer", "ShowLogStartup"));
	// The third click leaves the choice on, which differs from the starting state, so the second
	// viewer can show it only by reading it back.
	box->click();
	viewer->setGeometry(40, 50, 640, 280);
	viewer->show();
	viewer->close(); // delete on close
	// The deletion runs from the event loop and not inside close(). The second viewer waits for
	// it, so the geometry and the choice have been through the whole life of the first.
	EXPECT_TRUE(vto::test::waitUntil([] { return !obsLogViewer; }, std::chrono::seconds(5)));

	auto *again = new OBSLogViewer();
	EXPECT_TRUE(again->findChild<QCheckBox *>("showStartup")->isChecked());
	EXPECT_EQ(again->size(), QSize(640, 280));
	delete again;
}

TEST(LogRecordLine, RecordsReadTheSameWithOrWithoutEscapes)
{
	// The second record also has a "message" inside its fields; only the outer one counts. A
	// record without module and message, like text that is no record, comes back unchanged, so
	// nothing is lost from the view.
	const struct {
		const char *line;
		const char *shown;
	} cases[] = {
		{R"({"time":"T","level":"info","module":"m","message":"plain <b>","fields":{}})", "T info m plain <b>"},
		{R"({"time":"T","level":"warn","module":"m","message":"say \"hi\"\nbye","fields":{"message":"x"}})",
		 R"(T warn m say "hi" bye)"},
		// A key's text inside another value is no key.
		{R"({"time":"T","level":"info","module":"a\"module\":\"b","message":"ok"})",
		 R"(T info a"module":"b ok)"},
		{R"({"time":"T","level":"info"})", R"({"time":"T","level":"info"})"},
		{"not a record at all", "not a record at all"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(log_record_line(c.line), QString::fromUtf8(c.shown)) << c.line;
}

class LogReplyTest : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(frame_test::freshAppWithTexts()); }
	// The URL handler and the settings file are process-wide. Undoing them here also covers a test
	// that leaves early at a failed ASSERT.
	void TearDown() override
	{
		QDesktopServices::unsetUrlHandler("https");
		vto::settings::useFile(QString());
	}
};

// Takes what the desktop would open, through its setSource slot.
class LogReplyUrlRecorder : public QTextBrowser {
public:
	QList<QUrl> opened;

protected:
	// setSource is already a slot of QTextBrowser and ends up in this virtual method, so the class
	// needs no slot of its own. The base method is not called, so nothing is loaded.
	void doSetSource(const QUrl &url, QTextDocument::ResourceType) override { opened << url; }
};

TEST_F(LogReplyTest, TheCrashVariantHasItsOwnTextAndNoAnalyzer)
{
	for (bool crash : {false, true}) {
		SCOPED_TRACE(crash ? "crash" : "log");
		OBSLogReply dialog(nullptr, "https://logs.test/a", crash);
		EXPECT_EQ(dialog.findChild<QLineEdit *>("urlEdit")->text(), "https://logs.test/a");
		// The button is hidden exactly when the dialog is told of a crash, so one comparison
		// serves both rounds.
		EXPECT_EQ(dialog.findChild<QPushButton *>("analyzeURL")->isHidden(), crash);
		if (crash) {
			EXPECT_EQ(dialog.findChild<QLabel *>("description")->text(),
				  "Your crash report has been uploaded. You can now share the URL for debugging "
				  "purposes.");
		}
	}
}

TEST_F(LogReplyTest, CopyAndAnalyzeTakeTheAddressWhole)
{
	const QString settings = vto::test::makeTempDir("log-reply") + "/service.ini";
	ASSERT_TRUE(vto::test::writeFile(settings, "[log]\nanalyzer_url=https://analyzer.test/check\n"));
	vto::settings::useFile(settings);
	LogReplyUrlRecorder recorder;
	// From here on, https addresses opened through QDesktopServices go to the recorder and no
	// browser starts.
	QDesktopServices::setUrlHandler("https", &recorder, "setSource");

	// The address has its own "&" and "=". Put into the analyzer's query without encoding,
	// "key=a=b" would become a second item; a single item that decodes to the full address shows
	// that it was encoded.
	const QString address = "https://logs.test/view?id=1&key=a=b";
	OBSLogReply dialog(nullptr, address, false);
	dialog.findChild<QPushButton *>("copyURL")->click();
	EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
	dialog.findChild<QPushButton *>("analyzeURL")->click();
	ASSERT_EQ(recorder.opened.size(), 1);
	const QUrl opened = recorder.opened.first();
	EXPECT_EQ(opened.host(), "analyzer.test");
	const QUrlQuery query(opened);
	EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 1);
	EXPECT_EQ(query.queryItemValue("log_url", QUrl::FullyDecoded), address);
}

} // namespace
