/*
 * Checks the C toast calls from both sides of the presenter hook. With a presenter set, message,
 * clear and count calls must reach its callbacks with their fields intact; without one, a message
 * must go to the log instead. The presenter is state shared by the whole process, so the fixture
 * removes it after each test.
 */
#include <gtest/gtest.h>

#include "host-api/toast.h"

#include <libjournal/journal-testing.h>
#include <libjournal/journal.h>

#include <QList>

#include <string>
#include <vector>

namespace {

class HostApiToastTest : public testing::Test {
protected:
	void TearDown() override { vto::toasts::clearPresenter(); }
};

TEST_F(HostApiToastTest, ThePresenterReceivesEveryField)
{
	QList<vto::toasts::ToastRequest> shown;
	int clears = 0;
	// These lambdas refer to locals of this test, so they must not stay installed once it has
	// ended; TearDown drops them.
	vto::toasts::setPresenter({[&](const vto::toasts::ToastRequest &r) { shown.append(r); }, [&] { ++clears; },
				   [&] { return int(shown.size()); }});

	vto_toast_message(VTO_TOAST_ERROR, "Stream failed", 5000);
	vto_toast_message(VTO_TOAST_WARNING, "See %1", "https://127.0.0.1/help", "the help page", 0);

	ASSERT_EQ(shown.size(), 2);
	EXPECT_EQ(shown[0].type, VTO_TOAST_ERROR);
	EXPECT_EQ(shown[0].message, "Stream failed");
	EXPECT_EQ(shown[0].autoCloseMs, 5000);
	EXPECT_TRUE(shown[0].url.isEmpty());
	EXPECT_EQ(shown[1].url, "https://127.0.0.1/help");
	EXPECT_EQ(shown[1].replaceStr, "the help page");
	EXPECT_EQ(vto_get_toast_message_count(), 2);
	vto_toast_clear();
	EXPECT_EQ(clears, 1);
}

std::vector<std::string> g_messages;

bool capture(bool, vto_log_level_t, const char *, const vto_datetime_t &, unsigned, const char *, int,
	     const char *message, void *)
{
	g_messages.emplace_back(message);
	return true;
}

TEST_F(HostApiToastTest, WithoutAPresenterTheNoticeIsLogged)
{
	vto_log_reset_for_testing();
	vto_set_log_handler(capture, nullptr);
	vto_toast_message(VTO_TOAST_WARNING, "Recording is off for the vertical canvas", 5000);
	vto_reset_log_handler();

	ASSERT_EQ(g_messages.size(), 1u);
	// The 3 is VTO_TOAST_WARNING printed as a number.
	EXPECT_EQ(g_messages[0], "toast (type 3): Recording is off for the vertical canvas");
	EXPECT_EQ(vto_get_toast_message_count(), 0);
	vto_toast_clear(); // nothing to clear, nothing to crash
}

} // namespace
