/*
 * Exercises the process-wide alert handler: a request passed to answer reaches the handler set
 * last, and its return value comes back as the button. With no handler set, the answer is nullopt.
 * Requests come from the test's thread and from others, and a handler may replace itself while it
 * runs. Since the handler is shared state, the fixture clears it after each test.
 */
#include <host-api/alert-sink.h>

#include <gtest/gtest.h>

#include <future>

using namespace std::chrono_literals;

namespace {

class HostApiAlertSink : public testing::Test {
protected:
	void TearDown() override { vto::alerts::clearHandler(); }
};

TEST_F(HostApiAlertSink, NoAnswerWithoutAHandler)
{
	EXPECT_FALSE(vto::alerts::hasHandler());
	EXPECT_EQ(vto::alerts::answer({}), std::nullopt);
}

TEST_F(HostApiAlertSink, HandlerSeesTheRequestAndAnswers)
{
	vto::alerts::AlertRequest seen;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		seen = request;
		return 0x4000; // Yes
	});
	ASSERT_TRUE(vto::alerts::hasHandler());

	vto::alerts::AlertRequest request;
	request.kind = QStringLiteral("question");
	request.title = QStringLiteral("Stop");
	request.message = QStringLiteral("Stop streaming?");
	// The default differs from the button the handler returns, so the 0x4000 expected below can
	// only be the handler's choice.
	request.buttons = 0x4000 | 0x10000;
	request.defaultButton = 0x10000;
	request.timeoutMs = 3000;
	request.properties.insert(QStringLiteral("id"), QStringLiteral("stop-stream"));

	EXPECT_EQ(vto::alerts::answer(request), 0x4000);
	EXPECT_EQ(seen.kind, request.kind);
	EXPECT_EQ(seen.title, request.title);
	EXPECT_EQ(seen.message, request.message);
	EXPECT_EQ(seen.buttons, request.buttons);
	EXPECT_EQ(seen.defaultButton, request.defaultButton);
	EXPECT_EQ(seen.timeoutMs, request.timeoutMs);
	EXPECT_EQ(seen.properties, request.properties);

	vto::alerts::clearHandler();
	EXPECT_EQ(vto::alerts::answer(request), std::nullopt);
}

TEST_F(HostApiAlertSink, AnswersFromAnotherThread)
{
	vto::alerts::setHandler([](const vto::alerts::AlertRequest &request) { return request.defaultButton; });
	// The test thread blocks in wait_for and runs no event loop, so an answer that had to be
	// handed to it would miss the five seconds.
	auto answered = std::async(std::launch::async, [] {
		vto::alerts::AlertRequest request;
		request.defaultButton = 0x400;
		return vto::alerts::answer(request);
	});
	ASSERT_EQ(answered.wait_for(5s), std::future_status::ready);
	EXPECT_EQ(answered.get(), 0x400);
}

TEST_F(HostApiAlertSink, AHandlerMayReplaceItselfWhileAnswering)
{
	// The outer lambda is replaced while still running, and its 1 must still reach the caller; the
	// new handler's 2 counts from the next request on.
	vto::alerts::setHandler([](const vto::alerts::AlertRequest &) {
		vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return 2; });
		return 1;
	});
	auto first = std::async(std::launch::async, [] { return vto::alerts::answer({}); });
	ASSERT_EQ(first.wait_for(5s), std::future_status::ready) << "deadlocked on the handler lock";
	EXPECT_EQ(first.get(), 1);
	EXPECT_EQ(vto::alerts::answer({}), 2);
}

} // namespace
