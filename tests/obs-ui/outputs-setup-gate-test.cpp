// The set-up answers of the stream outputs of one start attempt.

#include "main/stream-setup-gate.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

TEST(StreamSetupGate, FinishesOnceWhenEveryOutputAskedHasAnswered)
{
	// Answers are given in order: 0 horizontal, 1 vertical.
	struct Case {
		const char *name;
		bool horizontal;
		bool vertical;
		std::vector<std::pair<int, bool>> answers;
		std::optional<bool> expected;
	};
	const Case cases[] = {
		{"horizontal ready", true, false, {{0, true}}, true},
		{"horizontal refused", true, false, {{0, false}}, false},
		{"vertical ready", false, true, {{1, true}}, true},
		{"both ready", true, true, {{0, true}, {1, true}}, true},
		{"vertical refused after", true, true, {{0, true}, {1, false}}, false},
		{"vertical refused first", true, true, {{1, false}, {0, true}}, false},
		{"one of two answered", true, true, {{0, true}}, std::nullopt},
		{"an output not asked", true, false, {{1, true}}, std::nullopt},
		{"asked twice", true, true, {{0, true}, {0, false}, {1, true}}, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		StreamSetupGate gate;
		std::vector<bool> finished;
		auto callbacks = gate.begin(c.horizontal, c.vertical, [&](bool ok) { finished.push_back(ok); });
		for (const auto &[index, ok] : c.answers)
			(index == 0 ? callbacks.first : callbacks.second)(ok);
		if (c.expected)
			EXPECT_EQ(finished, std::vector<bool>{*c.expected});
		else
			EXPECT_TRUE(finished.empty());
	}
}

TEST(StreamSetupGate, LateAnswersOfAnEarlierAttemptCountForNothing)
{
	StreamSetupGate gate;
	std::vector<std::pair<int, bool>> finished;
	auto first = gate.begin(true, true, [&](bool ok) { finished.push_back({1, ok}); });
	first.first(true);
	auto second = gate.begin(false, true, [&](bool ok) { finished.push_back({2, ok}); });

	first.second(true);
	EXPECT_TRUE(finished.empty()) << "the first attempt's vertical answer finished something";

	second.second(false);
	EXPECT_EQ(finished, (std::vector<std::pair<int, bool>>{{2, false}}));
}

} // namespace
