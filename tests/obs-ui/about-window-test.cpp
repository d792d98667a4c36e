// The About window: the supporter page from a local server, the data-file
// pages and the close that waits for the fetch within its time-out.

#include "frame-app.hpp"

#include "clickable-label.hpp"
#include "launch-switches.hpp"
#include "locale.hpp"
#include "window-basic-about.hpp"
#include "window-basic-main.hpp"

#include <harness/events.h>
#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBrowser>

#include <memory>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// The amounts sit on both sides of the large-type limit: 5000 still counts as large, 4999 does
// not. The entries also cover markup characters in a name, an empty link and a link that is
// absent.
const char *const k_about_supporters = R"([
	{"name": "Big <One> & Co", "link": "https://example.org/?a=1&b=2", "amount": 9000},
	{"name": "Second", "link": "", "amount": 5000},
	{"name": "Small", "link": "https://example.org/small", "amount": 4999},
	{"name": "Smaller", "amount": 10}
])";

class AboutWindowTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(frame_test::freshAppWithTexts());
		window = std::make_unique<OBSBasic>();
		frame_test::frameApp().setMainWindow(window.get());
	}
	void TearDown() override
	{
		// The application must let go of the window before it is destroyed, or it would keep a
		// dangling pointer.
		frame_test::frameApp().setMainWindow(nullptr);
		window.reset();
		// The switch and the settings file are shared by the whole process, so they are reset here
		// for the next test.
		launch_switches::steam = false;
		vto::settings::useFile(QString());
		vto::settings::resetForTesting();
	}
	// Must run before openAbout(), since opening the window is what starts the fetch. A failed
	// assertion in here ends only this helper, not the calling test.
	void useSupporterUrl(const QString &url, int timeoutMs = 5000)
	{
		const QString path = vto::test::makeTempDir("about") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(path, QStringLiteral("[about]\nsupporters_url=%1\ntimeout_ms=%2\n")
							       .arg(url)
							       .arg(timeoutMs)
							       .toUtf8()));
		vto::settings::useFile(path);
	}
	// An earlier window may still be a child of the main window after it was closed, so hidden
	// ones are dropped first. Returns null unless exactly one is visible, which also catches two
	// windows open at once.
	OBSAbout *openAbout()
	{
		window->on_actionShowAbout_triggered();
		auto windows = window->findChildren<OBSAbout *>();
		windows.removeIf([](OBSAbout *about) { return !about->isVisible(); });
		return windows.size() == 1 ? windows.front() : nullptr;
	}

	std::unique_ptr<OBSBasic> window;
};

TEST(AboutSupporterPage, LargeTypeLastsUntilTheFirstEntryBelowTheFloor)
{
	struct Case {
		const char *json;
		const char *html;
	};
	// The large paragraph closes at the first amount below 5000 and never reopens: with 10
	// followed by 20000 it closes empty and both names are small. With no amount below the limit
	// it stays open at the end. Input that is not a list gives just the heading and the open
	// paragraph.
	const Case cases[] = {
		{R"([{"name":"A","link":"","amount":5000},{"name":"B","link":"","amount":4999},{"name":"C","amount":1}])",
		 "<p style=\"font-size:16px;\">A</p>B<br/>C"},
		{R"([{"name":"A","link":"","amount":10},{"name":"B","link":"","amount":20000}])",
		 "<p style=\"font-size:16px;\"></p>A<br/>B"},
		{R"([{"name":"<b>","link":"http://x/?a=1&b=\"2\"","amount":6000}])",
		 "<p style=\"font-size:16px;\"><a href=\"http://x/?a=1&amp;b=&quot;2&quot;\">&lt;b&gt;</a>"},
		// Only web pages are linked: a local file or a program's scheme shows as text.
		{R"([{"name":"F","link":"file:///etc/passwd","amount":9000},{"name":"S","link":"steam://run/1","amount":9000}])",
		 "<p style=\"font-size:16px;\">F<br/>S"},
		{R"({"name":"not a list"})", "<p style=\"font-size:16px;\">"},
		{"not json", "<p style=\"font-size:16px;\">"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(about_supporters_html(c.json),
			  QStringLiteral("<h1>Top Patreon contributors:</h1>") + QString::fromUtf8(c.html))
			<< c.json;
}

TEST_F(AboutWindowTest, TheSupporterListIsFetchedOnceARunAndShownLiterally)
{
	vto::test::LocalHttpServer server;
	ASSERT_GT(server.start(), 0);
	server.route("/supporters", [](const QHttpServerRequest &) {
		return QHttpServerResponse("application/json", k_about_supporters);
	});
	useSupporterUrl(server.baseUrl() + "/supporters");

	// A QPointer, because opening the second window closes this one and may delete it.
	QPointer<OBSAbout> first = openAbout();
	ASSERT_TRUE(first);
	// The fetch runs in the background, so the page is empty at first and fills in once the answer
	// has arrived.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !first->ui->textBrowser->toPlainText().isEmpty(); }, 10s));
	const QString shown = first->ui->textBrowser->toPlainText();
	EXPECT_TRUE(shown.startsWith("Top Patreon contributors:")) << shown.toStdString();
	EXPECT_TRUE(shown.contains("Big <One> & Co")) << shown.toStdString();
	const QString html = first->ui->textBrowser->toHtml();
	EXPECT_TRUE(html.contains("https://example.org/?a=1&amp;b=2")) << html.toStdString();
	// Only the two leading entries keep the large type.
	for (const auto &[name, large] : {std::pair{"Big", true}, std::pair{"Second", true}, std::pair{"Small", false},
					  std::pair{"Smaller", false}}) {
		QTextCursor cursor = first->ui->textBrowser->document()->find(QString::fromUtf8(name));
		ASSERT_FALSE(cursor.isNull()) << name;
		// Compares two truth values, so a small entry that wrongly has 16 pixels fails as well as
		// a large one that lacks them.
		EXPECT_EQ(cursor.charFormat().font().pixelSize() == 16, large) << name;
	}

	QPointer<OBSAbout> second = openAbout();
	ASSERT_TRUE(second);
	EXPECT_TRUE(first.isNull() || !first->isVisible()) << "the earlier window closes";
	// No waiting comes before this check: the second window must already hold the text when it
	// opens.
	EXPECT_EQ(second->ui->textBrowser->toPlainText(), shown) << "shown at once from the stored list";
	// Gives queued work a chance to run, so that a second request would have time to show up in
	// the count.
	vto::test::drainEvents();
	EXPECT_EQ(server.requests().size(), 1) << "one fetch per run";
	EXPECT_EQ(server.requests().front().headers.value("content-type"), "application/json");
}

TEST_F(AboutWindowTest, AFailedFetchShowsNothingAndIsNotRepeated)
{
	vto::test::LocalHttpServer server;
	ASSERT_GT(server.start(), 0);
	// No route is added for this path, so the fetch brings back no list.
	useSupporterUrl(server.baseUrl() + "/gone");
	QPointer<OBSAbout> about = openAbout();
	ASSERT_TRUE(about);
	ASSERT_TRUE(vto::test::waitUntil([&] { return window->supporterFetchThread->isFinished(); }, 10s));
	// The thread can be finished while its result still waits in the event queue, so the queue is
	// emptied before the state is checked.
	vto::test::drainEvents();
	EXPECT_TRUE(window->supporterJson.empty());
	EXPECT_TRUE(about->ui->textBrowser->toPlainText().isEmpty());
	// Returning to the About page renders it again, and it must still be empty after the failure.
	about->ui->about->clicked();
	EXPECT_TRUE(about->ui->textBrowser->toPlainText().isEmpty());
	ASSERT_TRUE(openAbout());
	vto::test::drainEvents();
	// The failed attempt counts as the one fetch of the run: opening the window again sends
	// nothing.
	EXPECT_EQ(server.requests().size(), 1);
}

// A server that takes the connection and never answers.
TEST_F(AboutWindowTest, ASilentServerEndsAtTheTimeOutAndTheCloseWaitsNoLonger)
{
	QTcpServer silent;
	ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
	// The accepted sockets are kept but never written to, so the client sees an open connection
	// without an answer. The server object owns them, so they need no deletion here.
	std::vector<QTcpSocket *> held;
	QObject::connect(&silent, &QTcpServer::newConnection, [&] { held.push_back(silent.nextPendingConnection()); });
	useSupporterUrl(QStringLiteral("http://127.0.0.1:%1/supporters").arg(silent.serverPort()), 1000);

	QPointer<OBSAbout> about = openAbout();
	ASSERT_TRUE(about);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !held.empty(); }, 5s)) << "the request arrived";
	// The window answers while the fetch runs.
	QElapsedTimer ui;
	ui.start();
	about->ui->authors->clicked();
	// The click is handled on this thread while the request is still pending. If the fetch ran
	// here too, the click could return only after the time-out of 1000 ms.
	EXPECT_LT(ui.elapsed(), 500);
	EXPECT_TRUE(about->isVisible());

	QElapsedTimer closing;
	closing.start();
	// Same order as in TearDown(), done here to time the destruction. TearDown() repeats it on a
	// null pointer, which does nothing.
	frame_test::frameApp().setMainWindow(nullptr);
	window.reset();
	// The time-out is 1000 ms, which leaves 2000 ms of margin for ending the thread and destroying
	// the window.
	EXPECT_LT(closing.elapsed(), 3000) << "within the time-out and its margin";
	silent.close();
}

TEST_F(AboutWindowTest, WithoutAnAddressNothingIsFetched)
{
	QPointer<OBSAbout> about = openAbout();
	ASSERT_TRUE(about);
	// Not even a thread is created when no address is configured.
	EXPECT_EQ(window->supporterFetchThread, nullptr);
	EXPECT_TRUE(about->ui->textBrowser->toPlainText().isEmpty());
}

TEST_F(AboutWindowTest, TheDonationLineGoesWithTheSteamSwitch)
{
	for (const bool steam : {false, true}) {
		// Set before the window is opened, because the donation label is decided while the window
		// is built.
		launch_switches::steam = steam;
		QPointer<OBSAbout> about = openAbout();
		ASSERT_TRUE(about);
		// Looked up by name because the label may no longer exist; ui->donate is touched only
		// after it was found.
		const bool hasDonate = about->findChild<QLabel *>("donate") != nullptr;
		EXPECT_EQ(hasDonate, !steam);
		if (hasDonate) {
			EXPECT_TRUE(about->ui->donate->text().contains(lookup_text("About.Donate")));
			EXPECT_TRUE(about->ui->donate->openExternalLinks());
		}
		EXPECT_TRUE(about->ui->getInvolved->text().contains("Get involved"));
		EXPECT_TRUE(about->ui->version->text().endsWith(" (64 bit)"));
		EXPECT_EQ(about->windowTitle(), "About");
	}
}

TEST_F(AboutWindowTest, TheAuthorsAndLicencePagesShowTheirFilesOrWhereToFindThem)
{
	// A program folder of its own, with the data folder beside it.
	const QString root = vto::test::makeTempDir("about-install");
	// The data folder is looked for below the program folder, so the override further down
	// redirects both pages to this tree.
	const QString data = root + "/bin/64bit/data/velto-studio";
	ASSERT_TRUE(QDir().mkpath(root + "/bin/64bit"));
	vto_set_app_dir_override(root + "/bin/64bit");
	// Registered right after the override, so it is also undone when an assertion ends the test
	// early.
	vto::test::atCaseEnd([] { vto_set_app_dir_override(QString()); });
	const QByteArray authors = vto::test::readFile(vto::test::sourcePath("data/velto-studio/authors/AUTHORS"));
	ASSERT_FALSE(authors.isEmpty());
	ASSERT_TRUE(vto::test::writeFile(data + "/authors/AUTHORS", authors));
	// The file exists but has no content, which must lead to the same message as a missing one.
	ASSERT_TRUE(vto::test::writeFile(data + "/license/gplv2.txt", ""));

	QPointer<OBSAbout> about = openAbout();
	ASSERT_TRUE(about);
	about->ui->authors->clicked();
	EXPECT_EQ(about->ui->textBrowser->toPlainText().trimmed().toStdString(), authors.trimmed().toStdString());
	about->ui->license->clicked();
	const QString error = about->ui->textBrowser->toPlainText();
	EXPECT_TRUE(error.startsWith("The file could not be read.")) << error.toStdString();
	EXPECT_TRUE(error.contains("COPYING")) << "an empty file is as good as none";

	// Removed while the window is open: the next click must read the file again and not show text
	// kept from the first one.
	ASSERT_TRUE(QFile::remove(data + "/authors/AUTHORS"));
	about->ui->authors->clicked();
	EXPECT_TRUE(about->ui->textBrowser->toPlainText().contains("/AUTHORS"));
	EXPECT_TRUE(about->ui->textBrowser->toPlainText().startsWith("The file could not be read."));
}

} // namespace
} // namespace obsui_test
