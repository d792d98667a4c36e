// The encoder tests' arithmetic, against the figures users are promised:
// the area cap, the bit-rate estimates, the snap to a service's sizes, the
// processor limits, the tried candidates and the one kept.
#include "window-basic-auto-config-test-math.hpp"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace auto_config_math_test {
namespace {

using namespace auto_config;

// The cap starts above 2,304,000 pixels but shrinks to 1920 x 1080 = 2,073,600, so 1920x1200 stays
// although it is larger than full HD. For 3440x1440 the height is sqrt(2,073,600 * 1440 / 3440) =
// 931.68, cut to 931, and the width follows from the cut height: 931 * 3440 / 1440 = 2224.06, cut
// to 2224.
TEST(AutoConfigMath, LargeCanvasesAreCappedToTheAreaOfFullHd)
{
	const struct {
		int w, h, wantW, wantH;
	} table[] = {
		{3440, 1440, 2224, 931},  {3840, 2160, 1920, 1080}, {1920, 1200, 1920, 1200},
		{1920, 1080, 1920, 1080}, {2560, 900, 2560, 900}, // 2,304,000 exactly stays
	};
	for (const auto &row : table) {
		// CapCanvasArea changes its arguments in place, so it gets copies and the row keeps the
		// original size for the failure text.
		int w = row.w, h = row.h;
		CapCanvasArea(w, h);
		EXPECT_EQ(w, row.wantW) << row.w << "x" << row.h;
		EXPECT_EQ(h, row.wantH) << row.w << "x" << row.h;
	}
}

TEST(AutoConfigMath, EstimatesMatchTheirReferencePoints)
{
	const struct {
		int w, h, n, d;
		// A negative stream value marks a row with no reference figure; the loop compares such a
		// row with its neighbouring whole rates instead.
		double stream, minimum;
	} table[] = {
		{1920, 1080, 60, 1, 5800.00, 8750.70},
		{1280, 720, 30, 1, 1988.41, 3000.00},
		// 29.97 counts as 29.
		{1280, 720, 30000, 1001, -1, -1},
	};
	for (const auto &row : table) {
		SCOPED_TRACE(testing::Message() << row.w << "x" << row.h << "@" << row.n << "/" << row.d);
		if (row.stream < 0) {
			// 30000/1001 has to give exactly the estimate of 29 fps. The second check shows that
			// the rate matters at this size; without it, an estimate that ignored the rate would
			// pass too.
			EXPECT_DOUBLE_EQ(EstimateStreamKbps(row.w, row.h, row.n, row.d),
					 EstimateStreamKbps(row.w, row.h, 29, 1));
			EXPECT_LT(EstimateStreamKbps(row.w, row.h, row.n, row.d),
				  EstimateStreamKbps(row.w, row.h, 30, 1));
			continue;
		}
		// The reference figures carry two decimals, so half of the last digit is the tolerance.
		EXPECT_NEAR(EstimateStreamKbps(row.w, row.h, row.n, row.d), row.stream, 0.005);
		EXPECT_NEAR(EstimateMinimumKbps(row.w, row.h, row.n, row.d), row.minimum, 0.005);
	}
	// The first measured candidate of a 4000 kb/s stream on a full-HD canvas.
	EXPECT_GT(EstimateStreamKbps(1920, 1080, 60, 1), 4000);
	// At 4000 kb/s full HD at 60 fps is over the rate with 5800, while 30 fps fits with 3961, the
	// fraction cut off.
	EXPECT_EQ(int(EstimateStreamKbps(1920, 1080, 30, 1)), 3961);
}

TEST(AutoConfigMath, SnapTakesTheFirstNearestSize)
{
	// 1024x576 lies 256 x 144 away from 1280x720 but 172 x 96 from 852x480, so it snaps down. In
	// the tie row 1000x600 is 100 pixels of width from both sizes. An empty list leaves the size
	// as it was.
	const std::vector<std::pair<int, int>> service = {{1280, 720}, {852, 480}};
	const struct {
		int w, h;
		std::vector<std::pair<int, int>> sizes;
		int wantW, wantH;
	} table[] = {
		{1024, 576, service, 852, 480},
		{1280, 720, service, 1280, 720},
		{1000, 600, {{1100, 600}, {900, 600}}, 1100, 600}, // a tie keeps the first
		{1024, 576, {}, 1024, 576},
	};
	for (const auto &row : table) {
		int w = row.w, h = row.h;
		SnapToSupportedResolution(w, h, row.sizes);
		EXPECT_EQ(std::make_pair(w, h), std::make_pair(row.wantW, row.wantH)) << row.w << "x" << row.h;
	}
}

TEST(AutoConfigMath, ProcessorLimits)
{
	// Both counts matter: with 4 logical processors in software, 4 physical ones allow 62,209,000
	// and 2 allow 15,553,000. The same 8/4 processor gets 124,417,000 in software and 138,241,000
	// otherwise.
	const struct {
		bool software;
		int logical, physical, limit;
	} table[] = {
		{true, 16, 8, 138241000}, {true, 12, 4, 138241000}, {true, 8, 4, 124417000},  {true, 4, 4, 62209000},
		{true, 4, 2, 15553000},   {false, 4, 2, 27649000},  {false, 8, 4, 138241000},
	};
	for (const auto &row : table)
		EXPECT_EQ(MaxPixelRate(row.software, row.logical, row.physical), row.limit)
			<< row.software << " " << row.logical << "/" << row.physical;
}

TEST(AutoConfigMath, CandidatesAreTriedTallestFirstAndOnlyTheLastIsForced)
{
	// A fixed rate gives one candidate for each of the seven heights, and the fraction is handed
	// through unreduced.
	const std::vector<CandidateCall> fixed = CandidateSequence(30000, 1001);
	// The size is asserted, not merely expected, because front() and back() on an empty vector are
	// undefined.
	ASSERT_EQ(fixed.size(), 7u);
	EXPECT_EQ(fixed.front().height, 2160);
	EXPECT_EQ(fixed.back().height, 240);
	EXPECT_EQ(fixed.back().fpsNumerator, 30000);

	// 0/0 stands for no fixed rate: each height is then tried at 60 and at 30, which makes 7 * 2 =
	// 14 candidates.
	const std::vector<CandidateCall> free = CandidateSequence(0, 0);
	ASSERT_EQ(free.size(), 14u);
	const int expected[][2] = {{2160, 60}, {2160, 30}, {1440, 60}, {1440, 30}, {1080, 60}, {1080, 30}, {720, 60},
				   {720, 30},  {480, 60},  {480, 30},  {360, 60},  {360, 30},  {240, 60},  {240, 30}};
	for (size_t i = 0; i < free.size(); ++i) {
		EXPECT_EQ(free[i].height, expected[i][0]) << i;
		EXPECT_EQ(free[i].fpsNumerator, expected[i][1]) << i;
		// The forced flag belongs to the last entry alone, here 240 at 30 fps, so that the
		// sequence ends with a size that is kept whatever it skips.
		EXPECT_EQ(free[i].forced, i + 1 == free.size()) << i;
	}
	// Widths are cut, not rounded: 240 * 1920 / 1080 = 426.67 gives 426, and 480 * 1280 / 720 =
	// 853.33 gives 853.
	EXPECT_EQ(CandidateWidth(1920, 1080, 240), 426);
	EXPECT_EQ(CandidateWidth(1280, 720, 480), 853);
}

TEST(AutoConfigMath, SkippedFramesDecideWhatIsKept)
{
	// Ten skipped frames are still accepted and eleven are not; a forced candidate is kept even
	// with 500.
	const struct {
		bool forced;
		unsigned long long skipped;
		bool kept;
	} table[] = {{false, 0, true}, {false, 10, true}, {false, 11, false}, {true, 500, true}};
	for (const auto &row : table)
		EXPECT_EQ(KeepMeasured(row.forced, row.skipped), row.kept) << row.forced << " " << row.skipped;
}

TEST(AutoConfigMath, TheHighRateRulePrefersALargeEnoughSixty)
{
	// The order inside each collected list counts: without the high-rate rule the first entry is
	// the one chosen. A 60 fps entry of 720 lines can overtake it, one of 480 lines cannot.
	const ResolutionCandidate hd30{1920, 1080, 30, 1}, hd60{1280, 720, 60, 1}, p720{1280, 720, 30, 1},
		p480{853, 480, 60, 1};
	const struct {
		const char *name;
		std::vector<ResolutionCandidate> collected;
		bool fixedRate, favour;
		ResolutionCandidate want;
	} table[] = {
		{"60 fps large enough wins", {hd30, hd60}, false, true, hd60},
		{"60 fps too small", {p720, p480}, false, true, p720},
		{"not favoured", {hd30, hd60}, false, false, hd30},
		{"fixed rate", {hd30, hd60}, true, true, hd30},
		{"one collected", {hd30}, false, true, hd30},
	};
	for (const auto &row : table) {
		const ResolutionCandidate got = ChooseCandidate(row.collected, row.fixedRate, row.favour);
		EXPECT_EQ(got.width, row.want.width) << row.name;
		EXPECT_EQ(got.fpsNumerator, row.want.fpsNumerator) << row.name;
	}
	// With nothing collected the result has a width of 0 instead of an out-of-range read of the
	// first entry.
	EXPECT_EQ(ChooseCandidate({}, false, true).width, 0);
}

TEST(AutoConfigMath, ACanvasBelowEveryHeightKeepsItsOwnSize)
{
	// 320 x 180 is lower than 240: every candidate, the forced one too, is
	// taller than the canvas.
	for (const CandidateCall &call : CandidateSequence(0, 0))
		EXPECT_GT(call.height, 180);
	// Without a fixed rate the fallback runs at 30/1; with one, as in the next call, it keeps the
	// fraction given.
	const ResolutionCandidate free = CanvasFallback(320, 180, 0, 0);
	EXPECT_EQ(std::make_tuple(free.width, free.height, free.fpsNumerator, free.fpsDenominator),
		  std::make_tuple(320, 180, 30, 1));
	const ResolutionCandidate fixed = CanvasFallback(320, 180, 60000, 1001);
	EXPECT_EQ(std::make_tuple(fixed.fpsNumerator, fixed.fpsDenominator), std::make_tuple(60000, 1001));
}

TEST(AutoConfigMath, TheMinimumBitRateLowersOnlyHigherRates)
{
	// These are the minimum estimates cut to whole numbers, 8750.70 becoming 8750. Passing false
	// adds 14 %: 3000 * 1.14 = 3420.
	EXPECT_EQ(MinimumStreamKbps({1280, 720, 30, 1}, true), 3000);
	EXPECT_EQ(MinimumStreamKbps({1920, 1080, 60, 1}, true), 8750);
	EXPECT_EQ(MinimumStreamKbps({1280, 720, 30, 1}, false), 3420);
}

TEST(AutoConfigMath, RatesAreWrittenWholeOrWithTwoDecimals)
{
	// Fractions are rounded to two places, 30000/1001 = 29.970 giving "29.97", while a whole rate
	// carries no ".00".
	const struct {
		int n, d;
		const char *text;
	} table[] = {{60, 1, "60"}, {30, 1, "30"}, {120, 1, "120"}, {30000, 1001, "29.97"}, {60000, 1001, "59.94"}};
	for (const auto &row : table)
		EXPECT_EQ(FpsText(row.n, row.d).toStdString(), row.text);
}

// The service with test rules, as a setting would name it.
const QString kRuleService = QStringLiteral("rules.local");

TEST(AutoConfigBandwidth, TestKeysPerService)
{
	// Trailing blanks, tabs and line ends go before the query is appended, or they would end up
	// inside the key. The FTL variant of the rule service gets a query without a value. A service
	// without a rule keeps its key untouched, trailing blanks included.
	const struct {
		const char *key;
		bool twitch;
		QString service;
		const char *sent;
	} table[] = {
		{"live_123  \t\r\n", true, QStringLiteral("Twitch"), "live_123?bandwidthtest"},
		{"abc ", false, kRuleService, "abc?test=true"},
		{"abc ", false, kRuleService + " - RTMP", "abc?test=true"},
		{"abc\n", false, kRuleService + " - FTL", "abc?test"},
		{"keep me  ", false, QStringLiteral("YouTube - RTMPS"), "keep me  "},
	};
	for (const auto &row : table)
		EXPECT_EQ(BandwidthTestKey(QString::fromUtf8(row.key), row.twitch, row.service, kRuleService)
				  .toStdString(),
			  row.sent)
			<< row.service.toStdString();
}

TEST(AutoConfigBandwidth, TheServiceRateIsCreditedFromThreeQuartersWithoutDrops)
{
	// Three quarters of 6000 is 4500, and from there the full rate is credited if nothing was
	// dropped. Otherwise 70 % of the measured rate counts: 4400 gives 3080, and one drop turns
	// 4600 into 3220.
	const struct {
		int measured, dropped, credited;
	} table[] = {{4600, 0, 6000}, {4500, 0, 6000}, {4400, 0, 3080}, {4600, 1, 3220}, {9000, 3, 6300}};
	for (const auto &row : table)
		EXPECT_EQ(CreditedKbps(6000, row.measured, row.dropped), row.credited)
			<< row.measured << " kb/s, " << row.dropped << " dropped";
	// 1,250,000 bytes in 2 s: 5000 kb/s; a zero span does not divide by zero.
	EXPECT_EQ(MeasuredKbps(1000, 1251000, 2'000'000'000ull), 5000);
	EXPECT_EQ(MeasuredKbps(0, 0, 0), 0);
}

TEST(AutoConfigBandwidth, CloseRatesGoToTheQuickerConnection)
{
	// The numbers are the measured rate and the connect time. Rows one and three are mirror
	// images, so the position in the list does not decide. In row two a lead of 500 kb/s outweighs
	// twice the connect time. A time of -1 must not win as the shortest one, and an empty list
	// gives -1.
	const struct {
		std::vector<ServerCandidate> list;
		int chosen;
	} table[] = {
		{{{"a", "a", 3000, 80}, {"b", "b", 3300, 40}}, 1},
		{{{"a", "a", 3000, 40}, {"b", "b", 3500, 80}}, 1},
		{{{"a", "a", 3300, 40}, {"b", "b", 3000, 80}}, 0},
		{{{"a", "a", 0, -1}, {"b", "b", 2500, 60}}, 1}, // never measured
		{{}, -1},
	};
	for (size_t i = 0; i < std::size(table); ++i)
		EXPECT_EQ(ChooseServer(table[i].list), table[i].chosen) << "row " << i;
}

TEST(AutoConfigBandwidth, TheTriedServersAreTrimmed)
{
	const auto names = [](const std::vector<ServerCandidate> &list) {
		QStringList out;
		for (const ServerCandidate &c : list)
			out.append(c.name);
		return out;
	};
	const std::vector<ServerCandidate> five = {{"auto", "rtmp://auto"},
						   {"near", "rtmp://near"},
						   {"b", "rtmp://b"},
						   {"c", "rtmp://c"},
						   {"d", "rtmp://d"}};
	// "g1" has the address of "c" under another name: duplicates are found by address, so "c"
	// disappears from the expected lists that start with the go-live servers.
	const std::vector<ServerCandidate> goLive = {{"g1", "rtmp://c"}, {"g2", "rtmp://g2"}};
	// Twitch with automatic ingest leaves out "near" and stops at three servers. With go-live
	// servers in front, "auto" is left out as well, and the three are g1, g2 and b. A list of two
	// is already short enough to try just its first server.
	const struct {
		const char *name;
		std::vector<ServerCandidate> list;
		QString service;
		bool autoIngest;
		std::vector<ServerCandidate> goLive;
		QStringList tried;
	} table[] = {
		{"two servers: the first", {five[0], five[1]}, "Any", false, {}, {"auto"}},
		{"none: one empty", {}, "Any", false, {}, {""}},
		{"single-server service", five, kRuleService + " - FTL", false, {}, {"auto"}},
		{"Nimo TV", five, "Nimo TV", false, {}, {"auto"}},
		{"others keep all", five, "Any", false, {}, {"auto", "near", "b", "c", "d"}},
		{"Twitch auto ingest", five, "Twitch", true, {}, {"auto", "b", "c"}},
		{"go-live servers first", five, "Any", false, goLive, {"g1", "g2", "auto", "near", "b", "d"}},
		{"Twitch with go-live", five, "Twitch", true, goLive, {"g1", "g2", "b"}},
	};
	for (const auto &row : table)
		EXPECT_EQ(names(TrimCandidates(row.list, row.service, kRuleService, row.autoIngest, row.goLive)),
			  row.tried)
			<< row.name;
}

} // namespace
} // namespace auto_config_math_test
