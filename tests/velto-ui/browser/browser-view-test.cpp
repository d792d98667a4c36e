// The modal browser dialog on real pages: which URL changes reach the check,
// and how the dialog ends, with the cookie reads held where it matters.

#include "browser-test-app.hpp"
#include "frontend-api/RUZOriravAPI.h"
#include "journal-records.hpp"
#include "main/VTOBrowserView.h"
#include "panel-cookies.hpp"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libwebview/webview-testing.h>

#include <gtest/gtest.h>

#include <QTimer>
#include <QUrl>

using namespace std::chrono_literals;

namespace {

// A page that replaces itself with the next address once it has loaded.
QHttpServerResponse forward(const char *next)
{
	// next goes into a script string in single quotes as it is, so it must not hold a quote
	// itself.
	return QHttpServerResponse("text/html", QByteArray("<html><body><script>location.replace('") + next +
							"');</script></body></html>");
}

// Counts the journal records whose message is exactly this text; a longer message that merely
// contains it does not count, which matters for "cancel read browser cookies" and its "by close
// signal" form.
int count_message(const std::string &message)
{
	int count = 0;
	for (const auto &record : vto::test::journalRecords())
		count += record.value("message", "") == message;
	return count;
}

// Serves a chain of pages: /r1 sets a cookie and goes on to /r2, which goes on to /r3, where it
// ends. One dialog opened at /r1 thus sees three addresses in a row.
class BrowserViewTest : public testing::Test {
protected:
	void SetUp() override
	{
		browser_test::prepare();
		ASSERT_GT(server.start(), 0);
		server.route("/r1", [](const QHttpServerRequest &) {
			QHttpServerResponse response = forward("/r2");
			response.addHeader("Set-Cookie", "FIRST=one; Path=/");
			return response;
		});
		server.route("/r2", [](const QHttpServerRequest &) { return forward("/r3"); });
		server.route("/r3", [](const QHttpServerRequest &) {
			return QHttpServerResponse("text/html", "<html><body>end</body></html>");
		});
		browser_test::setPanel();
	}

	void TearDown() override
	{
		// Holding is switched off before the held reads are let go, and both happen before the
		// panel is released. Cases that held nothing pass through here too, so no hold is left for
		// the next one.
		vto_webview_hold_cookie_reads(false);
		vto_webview_release_cookie_reads();
		browser_test::releasePanel();
	}

	QUrl url(const char *path) const { return QUrl(server.baseUrl() + path); }

	// Runs step every few milliseconds inside the dialog's exec, cookie waits
	// included, until it returns true; the dialog is ended after a bound so
	// that a fault fails the case instead of hanging it.
	static int run(VTOBrowserView &view, const std::function<bool()> &step)
	{
		QTimer poll;
		poll.setInterval(5);
		QObject::connect(&poll, &QTimer::timeout, &view, [&] {
			if (step())
				poll.stop();
		});
		poll.start();
		// No case expects 7, so a dialog ended by this bound cannot pass for an accepted (1) or a
		// refused or closed one (0). The view is the timer's context, so nothing fires once the
		// dialog is gone.
		QTimer::singleShot(30000, &view, [&view] { view.done(7); });
		return view.exec();
	}

	vto::test::LocalHttpServer server;
	QHash<QString, QVariant> result;
};

// Three addresses arrive while their cookie reads are held, so each new one makes the read before
// it out of date. After the release two reads are cancelled and one completes, and the check runs
// once, for /r3. The cookie set by /r1 is in that read, and the value the check puts into its
// table arrives in result.
TEST_F(BrowserViewTest, ThreeAddressesWhileReadsAreHeldCheckOnlyTheLast)
{
	vto_webview_hold_cookie_reads(true);
	QStringList checked;
	QMap<QString, QString> cookies;
	VTOBrowserView view(
		true, result, url("/r1"),
		[&](QHash<QString, QVariant> &table, const QString &address, const QMap<QString, QString> &seen) {
			checked << QUrl(address).path();
			cookies = seen;
			table.insert("code", 42);
			return VTOResultCheckingAccept;
		});
	// Every read waits: each URL change arrives while the one before is pending.
	const int code = run(view, [&] {
		if (vto_webview_held_cookie_reads() < 3)
			return false;
		vto_webview_release_cookie_reads();
		return true;
	});
	EXPECT_EQ(code, 1);
	EXPECT_EQ(checked, QStringList{"/r3"});
	EXPECT_EQ(cookies.value("FIRST"), "one");
	EXPECT_EQ(result.value("code").toInt(), 42);
	EXPECT_EQ(count_message("cancel read browser cookies"), 2);
	EXPECT_EQ(count_message("complete read browser cookies"), 1);
}

// With false as the first argument the check gets no cookies. The step has nothing to do and stops
// at once, because the check's answer alone ends the dialog: 1 for accept, 0 for reject.
TEST_F(BrowserViewTest, TheAnswerDecidesTheResult)
{
	const struct {
		VTOResultCheckingResult answer;
		int code;
	} cases[] = {{VTOResultCheckingAccept, 1}, {VTOResultCheckingReject, 0}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.code);
		int calls = 0;
		VTOBrowserView view(
			false, result, url("/r3"),
			[&](QHash<QString, QVariant> &, const QString &, const QMap<QString, QString> &seen) {
				EXPECT_TRUE(seen.isEmpty());
				++calls;
				return c.answer;
			});
		EXPECT_EQ(run(view, [] { return true; }), c.code);
		EXPECT_EQ(calls, 1);
	}
}

// Without cookie reads nothing holds up the checks, so /r1, /r2 and /r3 are each checked, unlike
// the held case, where only the last is. The answer to continue leaves the dialog open, and
// closing it is what gives 0.
TEST_F(BrowserViewTest, KeepBrowsingStaysOpenUntilClosedAndThenGivesZero)
{
	QStringList checked;
	VTOBrowserView *viewPointer = nullptr;
	VTOBrowserView view(false, result, url("/r1"),
			    [&](QHash<QString, QVariant> &, const QString &address, const QMap<QString, QString> &) {
				    checked << QUrl(address).path();
				    return VTOResultCheckingContinue;
			    });
	viewPointer = &view;
	// The page went on past each answer: every address was checked.
	const int code = run(view, [&] {
		if (checked.size() < 3)
			return false;
		EXPECT_TRUE(viewPointer->isVisible());
		viewPointer->close();
		return true;
	});
	EXPECT_EQ(code, 0);
	EXPECT_EQ(checked, (QStringList{"/r1", "/r2", "/r3"}));
	EXPECT_EQ(count_message("close browser view"), 1);
}

TEST_F(BrowserViewTest, ClosingWhileAReadIsHeldGivesZeroWithoutACheck)
{
	vto_webview_hold_cookie_reads(true);
	int calls = 0;
	VTOBrowserView *viewPointer = nullptr;
	VTOBrowserView view(true, result, url("/r3"),
			    [&](QHash<QString, QVariant> &, const QString &, const QMap<QString, QString> &) {
				    ++calls;
				    return VTOResultCheckingAccept;
			    });
	viewPointer = &view;
	const int code = run(view, [&] {
		// Waits until a read is really held, so that the close falls in the middle of the wait for
		// cookies.
		if (vto_webview_held_cookie_reads() < 1)
			return false;
		viewPointer->close();
		return true;
	});
	EXPECT_EQ(code, 0);
	// The late answer finds the wait ended.
	vto_webview_release_cookie_reads();
	// Gives the released read a chance to deliver its answer before the counts are looked at;
	// without this the check could be missing merely because nothing had run yet.
	QCoreApplication::processEvents();
	EXPECT_EQ(calls, 0);
	EXPECT_EQ(count_message("cancel read browser cookies by close signal"), 1);
	EXPECT_EQ(count_message("complete read browser cookies"), 0);
}

// Calls exec directly instead of through run, since the dialog has to end by itself. TearDown
// releases the panel again, so a second release has to be harmless.
TEST_F(BrowserViewTest, WithoutThePanelsTheDialogEndsAtOnceWithZero)
{
	browser_test::releasePanel();
	int calls = 0;
	VTOBrowserView view(true, result, url("/r3"),
			    [&](QHash<QString, QVariant> &, const QString &, const QMap<QString, QString> &) {
				    ++calls;
				    return VTOResultCheckingAccept;
			    });
	EXPECT_EQ(view.pageWidget(), nullptr);
	EXPECT_EQ(view.exec(), 0);
	EXPECT_EQ(calls, 0);
}

// The host's call turns the dialog's result into a yes or no. A refused page still leaves what the
// check wrote in the table, so callers must go by the returned value and not by whether the table
// is filled.
TEST_F(BrowserViewTest, TheHostsLoginBrowserIsTrueOnlyForAnAcceptedPage)
{
	RUZOriravAPI table(nullptr);
	const struct {
		VTOResultCheckingResult answer;
		bool accepted;
	} cases[] = {{VTOResultCheckingAccept, true}, {VTOResultCheckingReject, false}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.accepted);
		QHash<QString, QVariant> filled;
		const bool accepted = table.vto_browser_view(
			filled, url("/r3"),
			[&](QHash<QString, QVariant> &table, const QString &address, const QMap<QString, QString> &) {
				table.insert("url", address);
				return c.answer;
			},
			nullptr, true);
		EXPECT_EQ(accepted, c.accepted);
		EXPECT_EQ(filled.value("url").toString(), url("/r3").toString());
	}

	// With no panel the answer is false and the check does not run, the same as for the dialog
	// itself.
	browser_test::releasePanel();
	int calls = 0;
	EXPECT_FALSE(table.vto_browser_view(
		result, url("/r3"),
		[&](QHash<QString, QVariant> &, const QString &, const QMap<QString, QString> &) {
			++calls;
			return VTOResultCheckingAccept;
		},
		nullptr, false));
	EXPECT_EQ(calls, 0);
}

} // namespace
