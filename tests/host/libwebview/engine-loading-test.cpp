// The pages' engine module: loaded by the first page from libwebview.so's own
// folder, not before, and refused with one error when it is missing or
// foreign, while every call that makes a page answers null.

#include "webview-test-support.h"

#include <harness/test-env.h>
#include <libjournal/journal-testing.h>
#include <libjournal/journal.h>
#include <libwebview/browser-panel.h>
#include <libwebview/browser.h>
#include <libwebview/webview-testing.h>

#include <gtest/gtest.h>

#include <QWidget>

#include <util/bmem.h>

#include <string>
#include <vector>

namespace {

// Holds copies of the text as std::string, so a record can still be read after the log handler has
// returned.
struct EngineRecord {
	vto_log_level_t level;
	std::string module;
	std::string message;
};

std::vector<EngineRecord> g_engine_records;

// Keeps what is logged while it is installed, at any level; the test sorts out the errors
// afterwards. A null module or message becomes an empty string, because a std::string cannot be
// built from null.
bool keepEngineRecord(bool, vto_log_level_t level, const char *module, const vto_datetime_t &, unsigned, const char *,
		      int, const char *message, void *)
{
	g_engine_records.push_back({level, module ? module : "", message ? message : ""});
	return true;
}

QString fixtureEngine(const char *name)
{
	return vto::test::buildPath(QStringLiteral("tests/bin/%1").arg(QLatin1String(name)));
}

struct RefusedEngine {
	const char *label;
	QString file;
	// What the error says after "web pages are not available: <file> ".
	std::string reason;
};

class EngineRefusal : public testing::TestWithParam<RefusedEngine> {};

// Makes the page calls of both interfaces against one refused file and expects null from each. The
// dialog call is made a second time at the end: with that repeat, and with the different calls
// before it, there must still be a single error, so the refusal is remembered rather than reported
// per call.
TEST_P(EngineRefusal, IsSaidOnceAndEveryPageCallAnswersNull)
{
	const RefusedEngine &engine = GetParam();
	vto::test::app();
	webview_test::useTempConfigFolder();
	vto_log_reset_for_testing();
	vto_set_log_handler(keepEngineRecord, nullptr);
	// Has to come before the first call that makes a page, since that call is what tries the file.
	vto_webview_set_engine_file_for_testing(engine.file.toUtf8().constData());

	vto::browser::Params params;
	params.url = QStringLiteral("http://127.0.0.1:9/page");
	EXPECT_EQ(vto::browser::newBrowserDialog(params), nullptr);
	EXPECT_EQ(vto::browser::newBrowserWidget(params), nullptr);
	// The panel object is made even though the engine is refused, so a caller learns of the
	// refusal from the null results of its calls.
	std::unique_ptr<VTOQCef> panel = vto_create_qcef();
	ASSERT_TRUE(panel);
	EXPECT_EQ(panel->newBrowserWidget(nullptr, "http://127.0.0.1:9/page", nullptr), nullptr);
	EXPECT_EQ(panel->newBrowserWidgetEx(nullptr, "http://127.0.0.1:9/page", "", nullptr, {}, false,
					    QColor(Qt::white), "", false),
		  nullptr);
	EXPECT_EQ(panel->newCookieStore("panel", false), nullptr);
	QWidget plain;
	EXPECT_EQ(vto::browser::browserOf(&plain), nullptr);
	EXPECT_EQ(vto::browser::newBrowserDialog(params), nullptr);
	vto_reset_log_handler();

	std::vector<EngineRecord> errors;
	for (const EngineRecord &record : g_engine_records) {
		if (record.level == VTO_LOG_ERROR)
			errors.push_back(record);
	}
	ASSERT_EQ(errors.size(), 1u);
	EXPECT_EQ(errors[0].module, "libwebview");
	// Just the start of the message is compared, as the tail varies: the loader's own words follow
	// "cannot be loaded: ", and the library's own version follows "this library needs ". A message
	// shorter than the expected text fails the comparison, as substr then returns all of it.
	const std::string said = "web pages are not available: " + engine.file.toStdString() + " " + engine.reason;
	EXPECT_EQ(errors[0].message.substr(0, said.size()), said) << errors[0].message;
	EXPECT_TRUE(webview_test::mappedFiles("libQt6WebEngineCore").empty());
}

INSTANTIATE_TEST_SUITE_P(
	WebviewEngine, EngineRefusal,
	testing::Values(RefusedEngine{"Missing", fixtureEngine("no-such-webview-engine.so"), "cannot be loaded: "},
			RefusedEngine{"WithoutTable", fixtureEngine("webview-engine-without-table.so"),
				      "has no vto_webview_engine"},
			RefusedEngine{"OfAnotherVersion", fixtureEngine("webview-engine-future-table.so"),
				      "has table version 1000, this library needs "}),
	[](const testing::TestParamInfo<RefusedEngine> &info) { return std::string(info.param.label); });

TEST(WebviewEngine, CallsThatMakeNoPageLeaveTheEngineUnloaded)
{
	vto::test::app();
	webview_test::useTempConfigFolder();
	std::unique_ptr<VTOQCef> panel = vto_create_qcef();
	ASSERT_TRUE(panel);
	EXPECT_TRUE(panel->startBrowser());
	char *folder = panel->cookieStorePath("velto_profile_cookies/A1");
	ASSERT_NE(folder, nullptr);
	EXPECT_EQ(QString::fromUtf8(folder),
		  vto::test::tempHome() + "/config/VeltoCast/plugin_config/obs-browser/velto_profile_cookies/A1");
	// The path comes back as a C string the caller owns, and bfree is the call that releases it.
	bfree(folder);
	// A name that climbs out of the base folder gives null, so there is nothing to free.
	EXPECT_EQ(panel->cookieStorePath("../outside"), nullptr);
	QWidget plain;
	EXPECT_EQ(vto::browser::browserOf(&plain), nullptr);
	EXPECT_EQ(vto_cookie_store_profile(nullptr), nullptr);
	vto_webview_hold_cookie_reads(true);
	EXPECT_EQ(vto_webview_held_cookie_reads(), 0);
	vto_webview_release_cookie_reads();
	vto_webview_hold_cookie_reads(false);

	// Comparing with an empty list, instead of asking whether it is empty, makes a failure print
	// the paths that were mapped.
	EXPECT_EQ(webview_test::mappedFiles("/libwebview-engine.so"), std::vector<std::string>());
	EXPECT_EQ(webview_test::mappedFiles("libQt6WebEngine"), std::vector<std::string>());
	EXPECT_EQ(webview_test::mappedFiles("libQt6Quick"), std::vector<std::string>());
}

} // namespace
