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

std::vector<std::string> g_messages;

bool keep(bool, vto_log_level_t, const char *, const vto_datetime_t &, unsigned, const char *, int, const char *message,
	  void *)
{
	g_messages.emplace_back(message);
	return true;
}

TEST(WebviewProcess, ChromiumsSandboxGoesOffOnlyForRootAndThatIsLoggedOnce)
{
	vto_log_reset_for_testing();
	vto_set_log_handler(keep, nullptr);
	::unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
	vto_webview_prepare_process();
	vto_webview_prepare_process();
	vto_reset_log_handler();

	EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
	const char *sandbox = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
	const std::string said = "running as root: the web pages' sandbox is off (QTWEBENGINE_DISABLE_SANDBOX=1)";
	if (::geteuid() == 0) {
		ASSERT_NE(sandbox, nullptr);
		EXPECT_STREQ(sandbox, "1");
		EXPECT_EQ(g_messages, std::vector<std::string>{said});
	} else {
		EXPECT_EQ(sandbox, nullptr);
		EXPECT_TRUE(g_messages.empty());
	}
}

} // namespace
