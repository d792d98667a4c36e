// The watermark: the policy read into its record (faults stop the reading,
// negative schedule values count as 0), the image's size and corner on each
// canvas, always-on and scheduled showing on its output channel, the program's
// pixels, and a stop that ends any wait at once.

#include "overlay-fixture.hpp"

#include "outro/VTOWatermark.h"

#include <harness/test-env.h>
#include <libobs-vto/vertical-canvas.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace overlay_test {
namespace {

constexpr uint32_t k_watermark_channel = 20;

// One policy and the record expected from it. The json pointer is borrowed from strings in the
// test body, which must outlive the case list.
struct ParseCase {
	const char *name;
	const char *json;
	int32_t startUpMs, intervalMs, periodicMs, animationMs;
	WatermarkTransition transition;
	uint32_t alignment;
	float paddingH, paddingV;
	bool fails;
};

// Ties the schedule to the "velto" entry through the schema name "periodic". Without a resource of
// its own a case gets paddings of 20 and 30 in the bottom right corner. The closing braces end the
// resource, the channel entry, the policy and the whole object.
std::string periodic_policy(const std::string &schedule, const std::string &resource = "")
{
	return R"({"schemas":{"periodic":{)" + schedule + R"(}},"policy":{"velto":{"schema":"periodic","resource":{)" +
	       (resource.empty() ? R"("paddingH":20,"paddingV":30,"alignmentH":"right","alignmentV":"bottom")"
				 : resource) +
	       "}}}}";
}

// What was not yet read at the first fault stays 0. A missing transition therefore leaves the
// times, paddings and alignment at 0 even though the text holds them.
TEST(WatermarkConfig, ReadsThePolicyUpToItsFirstFault)
{
	const std::string full = periodic_policy(
		R"("transition":"fade","animationMs":500,"startUpMs":5000,"intervalMs":60000,"periodicMs":10000)");
	const std::string noTransition =
		periodic_policy(R"("animationMs":500,"startUpMs":5000,"intervalMs":60000,"periodicMs":10000)");
	// Each negative time becomes 0 without counting as a fault, so the transition and the resource
	// after it are still read.
	const std::string negative = periodic_policy(
		R"("transition":"slide","animationMs":1,"startUpMs":-5000,"intervalMs":-1,"periodicMs":-10)");
	// Loose values are converted, not refused: 12.7 gives 12, 2.9 gives 2, true gives 1 and false
	// gives 0. An unknown transition word counts as None, and a negative padding is kept as it is.
	const std::string loose = periodic_policy(
		R"("transition":"wipe","animationMs":2.9,"startUpMs":12.7,"intervalMs":true,"periodicMs":false)",
		R"("paddingH":-4.5,"paddingV":7,"alignmentH":"left","alignmentV":"top")");
	// A padding given as text is a fault, so the valid vertical padding and the alignment after it
	// are not taken over either.
	const std::string textPadding = R"({"policy":{"velto":{"resource":{"paddingH":"20","paddingV":30,)"
					R"("alignmentH":"right","alignmentV":"bottom"}}}})";
	const std::string centre = R"({"policy":{"velto":{"schema":"none","resource":{"paddingH":20,"paddingV":30,)"
				   R"("alignmentH":"center","alignmentV":"center"}}}})";
	const std::string otherChannel = R"({"policy":{"other":{"resource":{"paddingH":20,"paddingV":30,)"
					 R"("alignmentH":"right","alignmentV":"bottom"}}}})";
	// The alignment is a sum of flags: 1 left, 2 right, 4 top, 8 bottom. Right and bottom make 2 |
	// 8 = 10, and centre adds no flag, which leaves 0.
	const std::vector<ParseCase> cases = {
		{"full periodic", full.c_str(), 5000, 60000, 10000, 500, WatermarkTransition::Fade, 2 | 8, 20, 30,
		 false},
		{"periodic without transition", noTransition.c_str(), 0, 0, 0, 0, WatermarkTransition::None, 0, 0, 0,
		 true},
		{"negative schedule", negative.c_str(), 0, 0, 0, 1, WatermarkTransition::Slide, 2 | 8, 20, 30, false},
		{"fractions, booleans, other words", loose.c_str(), 12, 1, 0, 2, WatermarkTransition::None, 1 | 4,
		 -4.5f, 7, false},
		{"padding as text", textPadding.c_str(), 0, 0, 0, 0, WatermarkTransition::None, 0, 0, 0, true},
		{"always on in the centre", centre.c_str(), 0, 0, 0, 0, WatermarkTransition::None, 0, 20, 30, false},
		{"no entry for the channel", otherChannel.c_str(), 0, 0, 0, 0, WatermarkTransition::None, 0, 0, 0,
		 true},
		{"not JSON", "{policy", 0, 0, 0, 0, WatermarkTransition::None, 0, 0, 0, true},
	};
	for (const ParseCase &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<std::string> log;
		const VTOWatermarkConfig config(c.json, "velto", [&log](const std::string &m) { log.push_back(m); });
		EXPECT_EQ(config.startUpMs, c.startUpMs);
		EXPECT_EQ(config.intervalMs, c.intervalMs);
		EXPECT_EQ(config.periodicMs, c.periodicMs);
		EXPECT_EQ(config.animationMs, c.animationMs);
		EXPECT_EQ(config.transition, c.transition);
		EXPECT_EQ(config.alignment, c.alignment);
		EXPECT_FLOAT_EQ(config.paddingH, c.paddingH);
		EXPECT_FLOAT_EQ(config.paddingV, c.paddingV);
		EXPECT_EQ(config.outputChannel, 32u);
		// A fault adds one message in front of the closing one, which is logged either way.
		ASSERT_EQ(log.size(), c.fails ? 2u : 1u);
		if (c.fails) {
			// Searching backwards from position 0 can match only at the start, so this tests for
			// the prefix and leaves the parser's own wording open.
			EXPECT_EQ(log.front().rfind("[watermark] Failed to parse config json: ", 0), 0u) << log.front();
		}
		EXPECT_EQ(log.back(),
			  std::string("[watermark] Create watermark with config json: ") + c.json + " channel: velto");
	}
}

class WatermarkTest : public OverlayEngineTest {
protected:
	// Fills in what the policy text doesn't carry, the picture's path and the output channel,
	// before a watermark takes the config. The log callback writes into this fixture, so the
	// config must not outlive it.
	std::shared_ptr<VTOWatermarkConfig> config(const std::string &json, const QString &path)
	{
		auto made = std::make_shared<VTOWatermarkConfig>(json, "velto",
								 [this](const std::string &m) { log.push_back(m); });
		made->path = path.toStdWString();
		made->outputChannel = k_watermark_channel;
		return made;
	}
	// A policy with the schema "none" and no schedule, which keeps the image on from start() until
	// it is cleared.
	static std::string always(const char *h, const char *v, float padH = 20, float padV = 30)
	{
		return QJsonDocument(
			       QJsonObject{{"policy",
					    QJsonObject{{"velto",
							 QJsonObject{{"schema", "none"},
								     {"resource", QJsonObject{{"paddingH", padH},
											      {"paddingV", padV},
											      {"alignmentH", h},
											      {"alignmentV", v}}}}}}}})
			.toJson()
			.toStdString();
	}
	static obs_source_t *onChannel()
	{
		// As the reference is released on return, the pointer serves only for comparisons.
		OBSSourceAutoRelease shown = obs_get_output_source(k_watermark_channel);
		return shown.Get();
	}
	std::vector<std::string> log;
};

// Images 100 and 240 px high are shown 48 high, those of 480 and more 96 high, with the width in
// proportion: 1950 × 48 / 240 = 390, and 100 × 96 / 2000 = 4.8. The width ends at 936: 4000×100
// would be 1920 wide, and its height stays 48 all the same.
TEST_F(WatermarkTest, SizesTheImageByItsHeightAndWidth)
{
	struct Case {
		int w, h;
		float bw, bh;
	};
	for (const Case &c : std::vector<Case>{{1950, 240, 390, 48},
					       {960, 480, 192, 96},
					       {1000, 100, 480, 48},
					       {300, 600, 48, 96},
					       {4000, 100, 936, 48},
					       {100, 2000, 4.8f, 96}}) {
		SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
		VTOWatermark watermark(config(always("left", "top"), picture(c.w, c.h)));
		const auto source = watermark.horizontalSource();
		ASSERT_TRUE(source && source->item());
		EXPECT_EQ(obs_sceneitem_get_bounds_type(source->item()), OBS_BOUNDS_STRETCH);
		EXPECT_NEAR(bounds_of(source->item()).x, c.bw, 0.01);
		EXPECT_NEAR(bounds_of(source->item()).y, c.bh, 0.01);
		// Without dual output there is no vertical source at all.
		EXPECT_FALSE(watermark.verticalSource());
	}
}

// The image is 390×48 here, so right means 1920 - 390 - 20 = 1510 and bottom means 1080 - 48 - 30
// = 1002. Negative paddings give the same place, so only their size counts on those sides. Centre
// has no alignment flag and lands on the paddings themselves, just as left and top do.
TEST_F(WatermarkTest, PlacesTheImageInItsCorner)
{
	struct Case {
		const char *h, *v;
		float padH, padV, x, y;
	};
	const QString image = picture(1950, 240);
	for (const Case &c : std::vector<Case>{{"right", "bottom", 20, 30, 1510, 1002},
					       {"right", "bottom", -20, -30, 1510, 1002},
					       {"center", "center", 20, 30, 20, 30},
					       {"left", "top", 20, 30, 20, 30},
					       {"right", "top", 20, 30, 1510, 30},
					       {"left", "bottom", 20, 30, 20, 1002}}) {
		SCOPED_TRACE(std::string(c.h) + "/" + c.v + " " + std::to_string(c.padH));
		VTOWatermark watermark(config(always(c.h, c.v, c.padH, c.padV), image));
		const auto source = watermark.horizontalSource();
		ASSERT_TRUE(source && source->item());
		EXPECT_FLOAT_EQ(pos_of(source->item()).x, c.x);
		EXPECT_FLOAT_EQ(pos_of(source->item()).y, c.y);
	}
}

TEST_F(WatermarkTest, AlwaysOnShowsOnTheProgramUntilCleared)
{
	showProgram();
	VTOWatermark watermark(config(always("right", "bottom"), picture(1950, 240, Qt::red)));
	watermark.start();
	// Checked with no wait in between: an always-on image has to be on its channel by the time
	// start() returns.
	EXPECT_EQ(onChannel(), obs_scene_get_source(watermark.scene()));

	// Inside the image at (1510, 1002)-(1900, 1050), grey beside it.
	Pixels pixels = readProgram();
	EXPECT_TRUE(near(pixels.at(1700, 1025), Qt::red)) << pixels.at(1700, 1025).name().toStdString();
	EXPECT_TRUE(near(pixels.at(1500, 1025), QColor(0x80, 0x80, 0x80)));
	EXPECT_TRUE(near(pixels.at(1700, 990), QColor(0x80, 0x80, 0x80)));

	// The thread is stopped before the scene and its sources are cleared, an order that the tests
	// which start a watermark all keep.
	watermark.stopThread();
	watermark.clear();
	EXPECT_EQ(onChannel(), nullptr);
	EXPECT_FALSE(watermark.horizontalSource());
	pixels = readProgram();
	EXPECT_TRUE(near(pixels.at(1700, 1025), QColor(0x80, 0x80, 0x80)));
}

// Covers the two long waits of a schedule, the pause between showings and the delay before the
// first. stopThread() has to return within two seconds although a minute is still to run, and
// leave the channel empty.
TEST_F(WatermarkTest, AStopDuringALongWaitEndsItAtOnce)
{
	const QString image = picture(1950, 240);
	// Shown 100 ms, then hidden for a minute; and a first showing a minute away.
	for (const char *schedule :
	     {R"("transition":"fade","animationMs":0,"startUpMs":0,"intervalMs":60000,"periodicMs":100)",
	      R"("transition":"fade","animationMs":0,"startUpMs":60000,"intervalMs":60000,"periodicMs":100)"}) {
		SCOPED_TRACE(schedule);
		// Read from the schedule text itself: "startUpMs":60000 doesn't contain "startUpMs":0, so
		// only the first schedule counts as showing at once.
		const bool showsFirst = std::string(schedule).find("\"startUpMs\":0") != std::string::npos;
		VTOWatermark watermark(config(periodic_policy(schedule), image));
		watermark.start();
		if (showsFirst) {
			ASSERT_TRUE(vto::test::waitUntil([&] { return onChannel() != nullptr; }, 5s));
			ASSERT_TRUE(vto::test::waitUntil([&] { return onChannel() == nullptr; }, 5s));
		} else {
			// The wait is meant to run out, which shows that nothing appears during the first 300
			// ms.
			ASSERT_FALSE(vto::test::waitUntil([&] { return onChannel() != nullptr; }, 300ms));
		}
		const auto before = std::chrono::steady_clock::now();
		watermark.stopThread();
		EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
		EXPECT_EQ(onChannel(), nullptr);
		watermark.clear();
	}
}

// A length of 0 is replaced by 10000 ms while the watermark is being constructed, so the config
// already shows it before start().
TEST_F(WatermarkTest, AShowingWithoutALengthLastsTenSeconds)
{
	const std::string schedule =
		periodic_policy(R"("transition":"none","animationMs":0,"startUpMs":0,"intervalMs":100,"periodicMs":0)");
	VTOWatermark withImage(config(schedule, picture(1950, 240)));
	EXPECT_EQ(withImage.getConfig()->periodicMs, 10000);
	withImage.start();
	ASSERT_TRUE(vto::test::waitUntil([&] { return onChannel() != nullptr; }, 5s));
	// Still on well past the 100 ms interval: the showing is the ten seconds.
	EXPECT_FALSE(vto::test::waitUntil([&] { return onChannel() == nullptr; }, 500ms));
	withImage.stopThread();
	withImage.clear();

	// With no picture there is no source to show, and the length stays at the 0 that was read.
	VTOWatermark withoutImage(config(schedule, QString()));
	EXPECT_EQ(withoutImage.getConfig()->periodicMs, 0);
	EXPECT_FALSE(withoutImage.horizontalSource());
}

// The missing transition stops the reading before the schedule is taken over, so the image is
// treated as always on. Had the 100 ms showing been applied, the channel would have gone empty
// well within the 500 ms waited here.
TEST_F(WatermarkTest, APeriodicSchemaWithoutTransitionStaysOn)
{
	VTOWatermark watermark(
		config(periodic_policy(R"("animationMs":0,"startUpMs":0,"intervalMs":100,"periodicMs":100)"),
		       picture(1950, 240)));
	watermark.start();
	EXPECT_EQ(onChannel(), obs_scene_get_source(watermark.scene()));
	EXPECT_FALSE(vto::test::waitUntil([&] { return onChannel() == nullptr; }, 500ms));
	watermark.stopThread();
	watermark.clear();
}

// The same policy is placed separately on each canvas. On the vertical one the image starts at
// 1080 - 390 - 20 = 670 and 1920 - 48 - 30 = 1842. Dual output must be on before the program and
// the watermark are made.
TEST_F(WatermarkTest, DualOutputGivesEachCanvasItsOwnImage)
{
	ASSERT_TRUE(dualOutputOn());
	showProgram();
	VTOWatermark watermark(config(always("right", "bottom"), picture(1950, 240, Qt::blue)));
	const auto horizontal = watermark.horizontalSource();
	const auto vertical = watermark.verticalSource();
	ASSERT_TRUE(horizontal && horizontal->item());
	ASSERT_TRUE(vertical && vertical->item());
	EXPECT_FALSE(vto_is_vertical_sceneitem(horizontal->item()));
	EXPECT_TRUE(vto_is_vertical_sceneitem(vertical->item()));
	EXPECT_NE(horizontal->source(), vertical->source());
	EXPECT_FLOAT_EQ(pos_of(horizontal->item()).x, 1510);
	EXPECT_FLOAT_EQ(pos_of(vertical->item()).x, float(kVerticalCx) - 390 - 20);
	EXPECT_FLOAT_EQ(pos_of(vertical->item()).y, float(kVerticalCy) - 48 - 30);

	watermark.start();
	const Pixels program = readProgram();
	EXPECT_TRUE(near(program.at(1700, 1025), Qt::blue));
	// Its vertical twin is not drawn there: only the one image in the corner.
	EXPECT_TRUE(near(program.at(1500, 1025), QColor(0x80, 0x80, 0x80)));
	const Pixels tall = readVertical();
	// The vertical image covers rows 1842 to 1890, so row 1866 runs through its middle, and row
	// 1820 lies above it in the grey.
	EXPECT_TRUE(near(tall.at(860, 1866), Qt::blue)) << tall.at(860, 1866).name().toStdString();
	EXPECT_TRUE(near(tall.at(860, 1820), QColor(0x80, 0x80, 0x80)));
	watermark.stopThread();
	watermark.clear();
}

} // namespace
} // namespace overlay_test
