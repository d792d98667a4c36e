// What the process settles for pages before its application object exists.

#include <libjournal/journal-testing.h>
#include <libjournal/journal.h>
#include <libwebview/webview-process.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Global because the log handler is a plain function and cannot capture. Both tests use it, so the
// second clears it before each case.
std::vector<std::string> g_messages;

bool keep(bool, vto_log_level_t, const char *, const vto_datetime_t &, unsigned, const char *, int, const char *message,
	  void *)
{
	g_messages.emplace_back(message);
	return true;
}

// Prepares the process twice and compares the whole message list, so a repeated message fails as
// well as a wrong one. The drawing backend is already "software" here, which leaves no replaced
// choice to be logged beside it.
TEST(WebviewProcess, ChromiumsSandboxGoesOffOnlyForRootAndThatIsLoggedOnce)
{
	vto_log_reset_for_testing();
	vto_set_log_handler(keep, nullptr);
	::unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
	::setenv("QT_QUICK_BACKEND", "software", 1);
	vto_webview_prepare_process();
	vto_webview_prepare_process();
	vto_reset_log_handler();

	// Qt wants this attribute set before the application object is made; it is static, so it can
	// be read without one.
	EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
	const char *sandbox = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
	const std::string said = "running as root: the web pages' sandbox is off (QTWEBENGINE_DISABLE_SANDBOX=1)";
	// The user running the test picks the branch, so one run covers one of the two.
	if (::geteuid() == 0) {
		ASSERT_NE(sandbox, nullptr);
		EXPECT_STREQ(sandbox, "1");
		EXPECT_EQ(g_messages, std::vector<std::string>{said});
	} else {
		EXPECT_EQ(sandbox, nullptr);
		EXPECT_TRUE(g_messages.empty());
	}
}

// Pages drawn by Qt Quick through OpenGL turned the window they were docked
// into black: whatever was chosen, they draw in software.
TEST(WebviewProcess, PagesDrawInSoftwareWhateverWasChosenAndAReplacedChoiceIsTold)
{
	// Unset, empty and "software" lose no choice and are not told; "opengl" and "rhi" are
	// replaced, and told.
	struct Case {
		const char *chosen; // null: not set
		bool told;
	};
	for (const Case &c : {Case{nullptr, false}, Case{"", false}, Case{"software", false}, Case{"opengl", true},
			      Case{"rhi", true}}) {
		SCOPED_TRACE(c.chosen ? c.chosen : "(not set)");
		if (c.chosen)
			::setenv("QT_QUICK_BACKEND", c.chosen, 1);
		else
			::unsetenv("QT_QUICK_BACKEND");
		// Drops the messages of the case before, which could otherwise be found again here.
		g_messages.clear();
		vto_log_reset_for_testing();
		vto_set_log_handler(keep, nullptr);
		vto_webview_prepare_process();
		vto_reset_log_handler();

		const char *backend = std::getenv("QT_QUICK_BACKEND");
		ASSERT_NE(backend, nullptr);
		EXPECT_STREQ(backend, "software");
		const std::string told =
			std::string("QT_QUICK_BACKEND=") + (c.chosen ? c.chosen : "") + " replaced by software";
		bool found = false;
		// rfind from position 0 tests for a prefix, such as "QT_QUICK_BACKEND=opengl replaced by
		// software". Other messages, like the sandbox one when run as root, do not count.
		for (const std::string &message : g_messages)
			found = found || message.rfind(told, 0) == 0;
		EXPECT_EQ(found, c.told);
	}
	g_messages.clear();
}

} // namespace
