// The help menu's log upload against a local service: what is sent (never
// the personal records), the reply dialog, failures and a silent server.

#include "frame-app.hpp"

#include "log-files.hpp"
#include "window-basic-main.hpp"
#include "window-log-reply.hpp"

#include "config-paths.hpp"
#include "log/log-wrappers.hpp"

#include <harness/http-server.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libjournal/journal-testing.h>
#include <libjournal/journal.h>

#include <obs.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// The tests drive the main window's log upload against an HTTP server in the same process and look
// at both ends: the request that the server recorded and the dialog or alert that the window
// raised. The fixture writes the service address into a settings file, collects alerts in a vector
// and closes the reply dialog from a timer. Uploads run while the event loop turns, so each test
// starts one, waits, and then checks. The window has to be gone before the alert handler is
// removed, and one upload at a time is accepted.
struct SeenReply {
	bool seen = false;
	QString url;
	bool analyzeHidden = false;
};

class LogUploadTest : public testing::Test {
protected:
	// The server starts before its base address is read, and the log folder, the endpoint and the
	// alert handler are in place before the window exists. The window therefore never runs against
	// another test's log or service.
	void SetUp() override
	{
		ASSERT_TRUE(frame_test::freshAppWithTexts());
		vto_log_reset_for_testing();
		ASSERT_TRUE(vto_log_set_directory(config_path_string(k_log_folder).c_str()));
		ASSERT_GT(server.start(), 0);
		server.route("/upload", [](const QHttpServerRequest &) {
			return QHttpServerResponse(QJsonObject{{"url", "https://logs.test/view/abc"}});
		});
		server.route("/broken", [](const QHttpServerRequest &) {
			return QHttpServerResponse("text/plain", "down",
						   QHttpServerResponse::StatusCode::InternalServerError);
		});
		useEndpoint(server.baseUrl() + "/upload");
		// The handler captures the fixture, so it must not outlive it; TearDown clears it after
		// the window has gone.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			return 0;
		});
		window = std::make_unique<OBSBasic>();
	}
	void TearDown() override
	{
		// The close test resets the window itself, so there may be none left to wait for.
		if (window) {
			EXPECT_TRUE(window->WaitForLogUpload(10s));
		}
		window.reset();
		vto::alerts::clearHandler();
		vto::settings::useFile(QString());
	}

	// Writes a new settings file in its own temporary folder and makes it the active one. A test
	// may call it again to change the address or the time-out for the next upload.
	void useEndpoint(const QString &url, int timeoutMs = 5000)
	{
		const QString file = vto::test::makeTempDir("log-upload") + "/service.ini";
		ASSERT_TRUE(vto::test::writeFile(file, QStringLiteral("[log]\nupload_url=%1\nupload_timeout_ms=%2\n")
							       .arg(url)
							       .arg(timeoutMs)
							       .toUtf8()));
		vto::settings::useFile(file);
	}

	// Notes and closes the reply dialog once it shows; the wait turns the
	// event loop, so the dialog's own loop runs inside it.
	SeenReply awaitReply()
	{
		// Stays with seen false if no dialog appears within ten seconds, so callers assert on seen
		// before they read the rest.
		SeenReply reply;
		QTimer poll;
		poll.setInterval(10);
		// The dialog is modal and blocks in its own loop, so only something that loop delivers,
		// such as this timer, can reach it.
		QObject::connect(&poll, &QTimer::timeout, [&] {
			auto *dialog = qobject_cast<OBSLogReply *>(QApplication::activeModalWidget());
			if (!dialog)
				return;
			reply.seen = true;
			reply.url = dialog->findChild<QLineEdit *>("urlEdit")->text();
			reply.analyzeHidden = dialog->findChild<QPushButton *>("analyzeURL")->isHidden();
			// The fields are copied before this call, since the dialog may be gone once its loop
			// has ended.
			dialog->reject();
			poll.stop();
		});
		poll.start();
		vto::test::waitUntil([&] { return reply.seen; }, 10s);
		return reply;
	}

	vto::test::LocalHttpServer server;
	std::unique_ptr<OBSBasic> window;
	std::vector<vto::alerts::AlertRequest> alerts;
};

TEST_F(LogUploadTest, TheCurrentLogGoesWithoutItsPersonalRecords)
{
	// The personal record stands between two ordinary ones, so the check for the later record
	// shows that filtering skips one record and does not cut the rest.
	log_info(false, "test/upload", __FILE__, __LINE__, "an ordinary record");
	log_info(true, "test/upload", __FILE__, __LINE__, "a personal record from /home/someone");
	log_info(false, "test/upload", __FILE__, __LINE__, "a later record");

	ASSERT_TRUE(window->SendLogFile(k_log_folder, current_log_file_name(), false));
	const SeenReply reply = awaitReply();
	ASSERT_TRUE(reply.seen);
	EXPECT_EQ(reply.url, "https://logs.test/view/abc");
	EXPECT_FALSE(reply.analyzeHidden);

	// Asserted, because first() on an empty list is not allowed.
	ASSERT_EQ(server.requests().size(), 1);
	const vto::test::RecordedRequest request = server.requests().first();
	EXPECT_EQ(request.method, "POST");
	EXPECT_EQ(request.headers.value("content-type"), "text/plain");
	const QString body = QString::fromUtf8(request.body);
	const QString head = QStringLiteral("VeltoCast %1 log file uploaded at ").arg(obs_get_version_string());
	// The expression below is applied to what follows this head, so it means nothing unless the
	// head matches.
	ASSERT_TRUE(body.startsWith(head)) << body.left(200).toStdString();
	// After the head come the time with milliseconds, an empty line and the opening brace of the
	// first JSON record.
	EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\n\n\\{")
			    .match(body.mid(head.size()))
			    .hasMatch())
		<< body.left(200).toStdString();
	EXPECT_TRUE(body.contains("an ordinary record"));
	EXPECT_TRUE(body.contains("a later record"));
	EXPECT_FALSE(body.contains("personal record")) << "a personal record left the machine";
	EXPECT_FALSE(body.contains("/home/someone"));
}

TEST_F(LogUploadTest, TheLastCrashNoteOpensTheCrashVariant)
{
	const QString crashes = QString::fromStdString(config_path_string(k_crash_folder));
	ASSERT_TRUE(vto::test::writeFile(crashes + "/older.txt", "old crash\n"));
	// QFile changes a file's time only while the file is open. Setting this one 60 seconds back
	// makes the order certain even where both files would be written within the same clock tick.
	QFile older(crashes + "/older.txt");
	ASSERT_TRUE(older.open(QIODevice::ReadWrite));
	older.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
	older.close();
	ASSERT_TRUE(vto::test::writeFile(crashes + "/newest.txt", "signal 11 at frame 3\n"));
	EXPECT_EQ(last_crash_log_file_name(), "newest.txt");

	window->on_actionUploadLastCrashLog_triggered();
	const SeenReply reply = awaitReply();
	ASSERT_TRUE(reply.seen);
	// The hidden analyze button is how the test tells the crash variant of the dialog from the log
	// variant.
	EXPECT_TRUE(reply.analyzeHidden);
	ASSERT_EQ(server.requests().size(), 1);
	// The note follows the header's empty line unchanged, although it is plain text and not
	// journal records.
	EXPECT_TRUE(server.requests().first().body.endsWith("\n\nsignal 11 at frame 3\n"));
}

TEST_F(LogUploadTest, AFailedUploadTellsTheErrorAndNothingIsSentWithoutText)
{
	useEndpoint(server.baseUrl() + "/broken");
	log_info(false, "test/upload", __FILE__, __LINE__, "a record");
	ASSERT_TRUE(window->SendLogFile(k_log_folder, current_log_file_name(), false));
	// The route answers with status 500, so the failure arrives as an alert and no reply dialog
	// has to be closed.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.empty(); }, 10s));
	EXPECT_EQ(alerts.front().kind, "critical");
	EXPECT_EQ(alerts.front().title, "Error uploading log file");
	EXPECT_FALSE(alerts.front().message.isEmpty());

	// An empty file and a missing one send nothing.
	const QString logs = QString::fromStdString(config_path_string(k_log_folder));
	ASSERT_TRUE(vto::test::writeFile(logs + "/empty.log", ""));
	// A running upload makes SendLogFile return false as well. Waiting for its end ensures that
	// the two refusals below come from the files.
	EXPECT_TRUE(window->WaitForLogUpload(5s));
	EXPECT_FALSE(window->SendLogFile(k_log_folder, "empty.log", false));
	EXPECT_FALSE(window->SendLogFile(k_log_folder, "missing.log", false));
	// The one request is the failed upload from above.
	EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(LogUploadTest, ASilentServerEndsAtTheTimeOutWhileTheWindowAnswers)
{
	// Takes the connection and never answers.
	QTcpServer silent;
	ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
	useEndpoint(QStringLiteral("http://127.0.0.1:%1/upload").arg(silent.serverPort()), 1000);
	log_info(false, "test/upload", __FILE__, __LINE__, "a record");

	QElapsedTimer clock;
	clock.start();
	ASSERT_TRUE(window->SendLogFile(k_log_folder, current_log_file_name(), false));
	// The second is refused at once rather than waited for.
	EXPECT_FALSE(window->SendLogFile(k_log_folder, current_log_file_name(), false));
	// Covers both calls: neither may block for the one-second time-out set above.
	EXPECT_LT(clock.elapsed(), 500);

	int ticks = 0;
	QTimer tick;
	QObject::connect(&tick, &QTimer::timeout, [&] { ticks++; });
	tick.start(50);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.empty(); }, 10s));
	// Over a wait of about one second a 50 ms timer can fire some 20 times. More than 5 proves
	// that the loop kept turning and still leaves room for a slow machine.
	EXPECT_GT(ticks, 5) << "the event loop stood still during the upload";
	// Slightly less than the 1000 ms time-out, to allow for coarse timers; the upper bound shows
	// that the configured value was used and not the 5000 ms default of useEndpoint.
	EXPECT_GE(clock.elapsed(), 900);
	EXPECT_LT(clock.elapsed(), 5000);
	EXPECT_EQ(alerts.front().title, "Error uploading log file");
	EXPECT_FALSE(window->LogUploadRunning());
}

} // namespace

namespace {

TEST_F(LogUploadTest, TheCloseWaitsForARunningUploadOnlyWithinItsBound)
{
	QTcpServer silent;
	ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
	// The 3000 ms time-out is far longer than the 200 ms wait below, so the wait has to give up
	// while the request is still open.
	useEndpoint(QStringLiteral("http://127.0.0.1:%1/upload").arg(silent.serverPort()), 3000);
	log_info(false, "test/upload", __FILE__, __LINE__, "a record");
	ASSERT_TRUE(window->SendLogFile(k_log_folder, current_log_file_name(), false));

	QElapsedTimer clock;
	clock.start();
	EXPECT_FALSE(window->WaitForLogUpload(200ms));
	EXPECT_LT(clock.elapsed(), 1000);
	// Left to end on its own; the window goes without waiting more and a
	// new upload may start.
	EXPECT_FALSE(window->LogUploadRunning());
	window.reset();
	// Counted from before the wait, so the 200 ms wait and the window's destruction together stay
	// well below the request's own time-out.
	EXPECT_LT(clock.elapsed(), 1500);
	// The silent server closing ends the released request at once.
	silent.close();
	EXPECT_TRUE(alerts.empty()) << "a closed window was told of the upload";
}

} // namespace
