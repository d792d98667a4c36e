// The end-of-live outro on a running engine: black, picture and text on its
// channel for its duration (3000 ms when none or a bad one is given), the
// picture's size and the block's place, the mutes the user had kept, a
// missing picture, and the vertical canvas's own "_v" set.

#include "overlay-fixture.hpp"

#include "journal-records.hpp"
#include "outro/VTOOutro.h"

#include <harness/test-env.h>
#include <host-api/audio-mute.h>
#include <libobs-vto/vertical-canvas.h>

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace overlay_test {
namespace {

constexpr int k_outro_channel = 21;

// Collects the states an outro reports, so that a test can wait for the second entry, which marks
// the end, by turning the event loop. The journal is started for every test because several of
// them look up the messages an outro writes.
class OutroTest : public OverlayEngineTest {
protected:
	void SetUp() override
	{
		OverlayEngineTest::SetUp();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	}
	std::shared_ptr<VTOOutro> make(const QJsonObject &info)
	{
		// The callback writes into this fixture's states, so an outro must not outlive the
		// fixture. The tests hold theirs in local variables.
		return VTOOutro::create(info, k_outro_channel, [this](OutroState state) { states.push_back(state); });
	}
	// The default of 60 seconds keeps the duration from ending an outro while a test is still
	// measuring it. Tests that want the timed end pass 100 or 400 ms instead.
	QJsonObject info(const QString &file, int timeoutMs = 60000) const
	{
		return {{"file", file}, {"text", "Thanks for watching"}, {"timeoutMs", timeoutMs}};
	}
	// The cast is unchecked, so it relies on create() having returned a VTOOutroReruzed. It opens
	// up the scene and the source sets, which the tests compare with what is on the channel.
	static VTOOutroReruzed &real(const std::shared_ptr<VTOOutro> &outro)
	{
		return static_cast<VTOOutroReruzed &>(*outro);
	}
	static obs_source_t *onChannel()
	{
		// The reference is given back when this function returns, so the result is good only for
		// comparing with another pointer or with null, not for calling into.
		OBSSourceAutoRelease shown = obs_get_output_source(k_outro_channel);
		return shown.Get();
	}
	static bool logged(const std::string &message)
	{
		return vto::test::indexOfMessage(vto::test::journalRecords(), message) >= 0;
	}
	std::vector<OutroState> states;
};

// Follows one outro through its whole life: nothing on the channel after creation, its own scene
// there after start(), and channel, scene and started flag all cleared once the 400 ms are over.
TEST_F(OutroTest, PlaysForItsDurationThenTakesItselfOff)
{
	showProgram();
	auto outro = make(info(picture(2600, 240, Qt::green), 400));
	EXPECT_FALSE(outro->isStarted());
	EXPECT_EQ(onChannel(), nullptr);
	outro->start();
	ASSERT_TRUE(outro->isStarted());
	EXPECT_EQ(states, std::vector<OutroState>{OutroState::Started});
	EXPECT_EQ(onChannel(), obs_scene_get_source(real(outro).scene()));
	EXPECT_EQ(outro->getDurationMs(), 400);
	EXPECT_TRUE(QFileInfo::exists(vto::test::tempHome() +
				      "/.config/VeltoCast/resources/library/Library_Policy_PC/outro_text.png"));
	// A second start changes nothing.
	obs_scene_t *scene = real(outro).scene();
	outro->start();
	EXPECT_EQ(real(outro).scene(), scene);
	EXPECT_EQ(states.size(), 1u);

	// Black all over, the picture in the middle: read before its 400 ms can
	// end it, however slowly a loaded machine draws.
	const uint32_t pictureMiddle = uint32_t(pos_of(real(outro).sourceSet(false).imageItem).y + 40.0f);
	const Pixels pixels = readProgramHoldingTimers();
	ASSERT_TRUE(outro->isStarted());
	EXPECT_TRUE(near(pixels.at(20, 20), Qt::black)) << pixels.at(20, 20).name().toStdString();
	EXPECT_TRUE(near(pixels.at(960, pictureMiddle), Qt::green))
		<< pixels.at(960, pictureMiddle).name().toStdString();

	// Waiting here turns the event loop again, which lets the end that was held back during the
	// pixel read arrive.
	ASSERT_TRUE(vto::test::waitUntil([&] { return states.size() == 2; }, 5s));
	EXPECT_EQ(states.back(), OutroState::Stopped);
	EXPECT_FALSE(outro->isStarted());
	EXPECT_EQ(onChannel(), nullptr);
	EXPECT_EQ(real(outro).scene(), nullptr);
	// The grey of the program scene is back where black was, so the background has left the
	// picture as well as the channel.
	EXPECT_TRUE(near(readProgram().at(20, 20), QColor(0x80, 0x80, 0x80)));
}

// Only an absent duration is logged. A text or a fraction falls back to 3000 ms silently: "1500"
// is not read as a number, and 150.5 is not cut to 150.
TEST_F(OutroTest, ADurationThatIsMissingOrNotWholeIsThreeSeconds)
{
	const QString file = picture(640, 480);
	struct Case {
		const char *name;
		QJsonValue timeout;
		int expected;
		bool warns;
	};
	for (const Case &c : std::vector<Case>{{"absent", QJsonValue(QJsonValue::Undefined), 3000, true},
					       {"text", QJsonValue("1500"), 3000, false},
					       {"fraction", QJsonValue(150.5), 3000, false},
					       {"whole", QJsonValue(1500), 1500, false}}) {
		SCOPED_TRACE(c.name);
		QJsonObject description = info(file);
		description.remove("timeoutMs");
		if (!c.timeout.isUndefined())
			description.insert("timeoutMs", c.timeout);
		// The expected message holds the outro's address, and a later outro may be allocated at
		// the address of an earlier one. Starting the journal in a new folder for each case keeps
		// the warning of the "absent" case from being taken for a later one.
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		auto outro = make(description);
		outro->start();
		EXPECT_EQ(outro->getDurationMs(), c.expected);
		char expected[128];
		std::snprintf(expected, sizeof(expected),
			      "[%p] Failed to apply outro duration, use default value: 3000 ms.", (void *)outro.get());
		EXPECT_EQ(logged(expected), c.warns);
		outro->stop();
	}
}

// Pictures 100 and 240 px high are shown 80 high, those of 480 and more 160 high. The width
// follows the proportion up to 650: 1300×240 gives 1300 × 80 / 240 = 433.33, and 640×480 gives
// 213.33. At the limit the height stays: 2600×240 would be 866.67 wide and 2000×100 would be 1600,
// yet both become 650×80, which is why the bounds type has to be a stretch.
TEST_F(OutroTest, SizesThePictureAndCentresItAboveTheText)
{
	struct Case {
		int w, h;
		float bw, bh;
	};
	for (const Case &c : std::vector<Case>{{2600, 240, 650, 80},
					       {1300, 240, 433.33f, 80},
					       {640, 480, 213.33f, 160},
					       {500, 500, 160, 160},
					       {2000, 100, 650, 80},
					       {200, 800, 40, 160}}) {
		SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
		auto outro = make(info(picture(c.w, c.h)));
		outro->start();
		const VTOOutroReruzed::OutroSourceSet &set = real(outro).sourceSet(false);
		ASSERT_TRUE(set.imageItem && set.textItem && set.backgroundItem);
		EXPECT_EQ(obs_sceneitem_get_bounds_type(set.imageItem), OBS_BOUNDS_STRETCH);
		EXPECT_NEAR(bounds_of(set.imageItem).x, c.bw, 0.01);
		EXPECT_NEAR(bounds_of(set.imageItem).y, c.bh, 0.01);

		// The text image as written: the block (picture, 26 px, text) sits in
		// the middle of the 1920×1080 canvas.
		const QImage text(VTOOutroReruzed::textImagePath(false));
		ASSERT_FALSE(text.isNull());
		EXPECT_EQ(obs_source_get_height(set.text), uint32_t(text.height()));
		// Half the block's height is taken off the canvas middle at 540. The text height is read
		// from the written image because it depends on the fonts of the machine.
		const float top = 540.0f - (float(text.height()) + c.bh + 26.0f) / 2.0f;
		EXPECT_NEAR(pos_of(set.imageItem).x, 960.0f - c.bw / 2.0f, 0.01);
		EXPECT_NEAR(pos_of(set.imageItem).y, top, 0.01);
		EXPECT_NEAR(pos_of(set.textItem).x, 960.0f - float(text.width()) / 2.0f, 0.01);
		EXPECT_NEAR(pos_of(set.textItem).y, top + c.bh + 26.0f, 0.01);
		EXPECT_FLOAT_EQ(pos_of(set.backgroundItem).x, 0);
		EXPECT_EQ(obs_source_get_width(set.background), 1920u);
		EXPECT_EQ(obs_source_get_height(set.background), 1080u);
		for (obs_sceneitem_t *item : {set.imageItem.Get(), set.textItem.Get(), set.backgroundItem.Get()})
			EXPECT_TRUE(obs_sceneitem_visible(item));
		outro->stop();
	}
}

// Pins the layout to whole numbers. With a 60 px text the block is 80 + 26 + 60 = 166 high, so the
// picture starts at 540 - 83 = 457 and the text at 457 + 80 + 26 = 563. The picture's left edge is
// 960 - 650 / 2 = 635.
TEST_F(OutroTest, ASixtyPixelTextUnderAWidePictureSitsAt563)
{
	// The font size whose one line is 60 px high here.
	const QString line = QStringLiteral("Thanks for watching");
	int points = 0;
	// Stops at the smallest size that fits, since a nonzero points ends the loop. Font metrics
	// differ between machines, so a size can't be written down here, and finding none skips the
	// test instead of failing it.
	for (int size = 8; size <= 80 && !points; ++size) {
		QFont font(QStringLiteral("Malgun Gothic"));
		font.setPointSize(size);
		const QRect box = QFontMetrics(font).boundingRect(
			QRect(0, 0, 1920, 1000), Qt::TextWordWrap | Qt::AlignTop | Qt::AlignHCenter, line);
		if (box.height() == 60)
			points = size;
	}
	if (!points)
		GTEST_SKIP() << "no font size gives a 60 px line on this machine";
	QJsonObject description = info(picture(2600, 240));
	description.insert("size", points);
	auto outro = make(description);
	outro->start();
	const VTOOutroReruzed::OutroSourceSet &set = real(outro).sourceSet(false);
	ASSERT_TRUE(set.imageItem && set.textItem);
	// Checks that the outro's own text image came out as high as the measurement above promised.
	// The fixed positions below hold only then.
	ASSERT_EQ(obs_source_get_height(set.text), 60u);
	EXPECT_FLOAT_EQ(pos_of(set.imageItem).x, 635);
	EXPECT_FLOAT_EQ(pos_of(set.imageItem).y, 457);
	EXPECT_FLOAT_EQ(pos_of(set.textItem).y, 563);
	outro->stop();
}

// One source starts unmuted and one muted by the user. Both must be silent during the outro, and
// afterwards only the first may sound again, so the outro has to remember the earlier state rather
// than unmute everything.
TEST_F(OutroTest, MutesEverythingAndGivesBackTheUsersOwnMutes)
{
	OBSSourceAutoRelease music = obs_source_create("ffmpeg_source", "music", nullptr, nullptr);
	OBSSourceAutoRelease microphone = obs_source_create("ffmpeg_source", "microphone", nullptr, nullptr);
	ASSERT_TRUE(music && microphone);
	obs_source_set_muted(microphone, true);

	auto outro = make(info(picture(640, 480), 100));
	outro->start();
	EXPECT_TRUE(obs_source_muted(music));
	EXPECT_TRUE(obs_source_muted(microphone));
	ASSERT_TRUE(vto::test::waitUntil([&] { return states.size() == 2; }, 5s));
	EXPECT_FALSE(obs_source_muted(music));
	EXPECT_TRUE(obs_source_muted(microphone)) << "the user's mute was lost";

	// Its destruction cleans up again and leaves the mutes alone.
	obs_source_set_muted(music, true);
	outro.reset();
	EXPECT_TRUE(obs_source_muted(music));
	EXPECT_TRUE(obs_source_muted(microphone));
	obs_source_remove(music);
	obs_source_remove(microphone);
}

// A missing file must not stop the outro from running: it still reaches its second state after 100
// ms and frees the channel.
TEST_F(OutroTest, AMissingPictureIsLoggedAndTheOutroStillEnds)
{
	auto outro = make(info(folder + "/gone.png", 100));
	outro->start();
	char expected[96];
	std::snprintf(expected, sizeof(expected), "[%p] Failed to load outro: outro file does not exist.",
		      (void *)outro.get());
	EXPECT_TRUE(logged(expected));
	// The picture source is there but empty: nothing of it is drawn.
	const VTOOutroReruzed::OutroSourceSet &set = real(outro).sourceSet(false);
	ASSERT_TRUE(set.image);
	EXPECT_EQ(obs_source_get_width(set.image), 0u);
	ASSERT_TRUE(vto::test::waitUntil([&] { return states.size() == 2; }, 5s));
	EXPECT_EQ(onChannel(), nullptr);
}

// Dual output has to be on before showProgram() and before the outro is made, because the program
// gets its vertical grey only then and the test expects a vertical set right after start().
TEST_F(OutroTest, DualOutputLaysTheVerticalSetOnItsOwnCanvas)
{
	ASSERT_TRUE(dualOutputOn());
	showProgram();
	auto outro = make(info(picture(2600, 240, Qt::green)));
	outro->start();
	ASSERT_TRUE(real(outro).hasDualOutput());
	const VTOOutroReruzed::OutroSourceSet &h = real(outro).sourceSet(false);
	const VTOOutroReruzed::OutroSourceSet &v = real(outro).sourceSet(true);
	ASSERT_TRUE(v.imageItem && v.textItem && v.backgroundItem);
	EXPECT_STREQ(obs_source_get_name(h.image), "Outro image");
	EXPECT_STREQ(obs_source_get_name(v.image), "Outro image_v");
	EXPECT_STREQ(obs_source_get_name(v.text), "Outro text_v");
	EXPECT_STREQ(obs_source_get_name(v.background), "Outro background color_v");
	EXPECT_TRUE(vto_is_vertical_sceneitem(v.imageItem));
	EXPECT_EQ(obs_source_get_width(v.background), kVerticalCx);
	EXPECT_EQ(obs_source_get_height(v.background), kVerticalCy);
	// The vertical canvas is 1080 wide, so its middle is 540, and the picture keeps the 650 px
	// width it has on the horizontal one: 540 - 325 = 215. Its vertical middle is 960.
	EXPECT_NEAR(pos_of(v.imageItem).x, 540.0f - 325.0f, 0.01);
	const QImage text(VTOOutroReruzed::textImagePath(true));
	ASSERT_FALSE(text.isNull());
	EXPECT_LE(text.width(), int(kVerticalCx));
	EXPECT_NEAR(pos_of(v.imageItem).y, 960.0f - (float(text.height()) + 80.0f + 26.0f) / 2.0f, 0.01);

	const Pixels tall = readVertical();
	EXPECT_TRUE(near(tall.at(20, 20), Qt::black)) << tall.at(20, 20).name().toStdString();
	EXPECT_TRUE(near(tall.at(540, int(pos_of(v.imageItem).y) + 40), Qt::green));
	outro->stop();
	EXPECT_EQ(states.back(), OutroState::Stopped);
}

} // namespace
} // namespace overlay_test
