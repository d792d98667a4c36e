// The check box of an alert as the sink sees it: the request names it, and a
// handler may tick or clear it in its answer.

#include <host-api/alert-sink.h>

#include <gtest/gtest.h>

namespace {

// The handler outlives a test unless it is cleared, so each test must leave none behind for the
// next.
class HostApiAlertCheckBox : public testing::Test {
protected:
	void TearDown() override { vto::alerts::clearHandler(); }
};

TEST_F(HostApiAlertCheckBox, PlainHandlersLeaveTheBoxAsItOpenedAndCheckBoxHandlersDecide)
{
	// For a plain handler answeredChecked is set against the expected value, so a box that wrongly
	// took it would fail the row.
	const struct {
		bool opensChecked;
		bool checkBoxHandler;
		bool answeredChecked; // what a check-box handler answers
		bool expected;
	} cases[] = {
		{false, false, true, false},
		{true, false, false, true},
		{false, true, true, true},
		{true, true, false, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "opens " << c.opensChecked << " check-box handler "
						<< c.checkBoxHandler << " answers " << c.answeredChecked);
		// The handlers hold references to this string and to the row, so they are good for this
		// round only. The next round replaces them and TearDown drops the last.
		QString seenText;
		if (c.checkBoxHandler) {
			// What the lambda returns decides its kind: an AlertAnswer carries button and box, a
			// bare int the button alone.
			vto::alerts::setHandler([&seenText, &c](const vto::alerts::AlertRequest &request) {
				seenText = request.checkBoxText;
				return vto::alerts::AlertAnswer{0x400, c.answeredChecked};
			});
		} else {
			vto::alerts::setHandler([&seenText](const vto::alerts::AlertRequest &request) {
				seenText = request.checkBoxText;
				return 0x400;
			});
		}
		vto::alerts::AlertRequest request;
		request.checkBoxText = QStringLiteral("Do not show again");
		request.checkBoxChecked = c.opensChecked;

		const std::optional<vto::alerts::AlertAnswer> full = vto::alerts::answerWithCheckBox(request);
		ASSERT_TRUE(full.has_value());
		EXPECT_EQ(full->button, 0x400);
		EXPECT_EQ(full->checkBoxChecked, c.expected);
		EXPECT_EQ(seenText, request.checkBoxText);
		EXPECT_EQ(vto::alerts::answer(request), 0x400) << "the button alone, for callers without a box";
	}
}

TEST_F(HostApiAlertCheckBox, NoAnswerWithoutAHandlerOfEitherKind)
{
	EXPECT_EQ(vto::alerts::answerWithCheckBox({}), std::nullopt);
	vto::alerts::setHandler(vto::alerts::Handler{});
	EXPECT_FALSE(vto::alerts::hasHandler()) << "an empty handler answers nothing";
	// Clearing has to remove a check-box handler too, not just the plain kind.
	vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return vto::alerts::AlertAnswer{1, true}; });
	vto::alerts::clearHandler();
	EXPECT_EQ(vto::alerts::answerWithCheckBox({}), std::nullopt);
}

} // namespace
