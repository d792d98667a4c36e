// The GIF sticker: an image file animated by frame time, reloaded when it
// changes on disk, freed while hidden when asked to.

#include "sticker-fixture.h"

#include <harness/test-env.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <set>

namespace {

using namespace std::chrono_literals;
using vto::test::Hue;
using vto::test::JournalCapture;
using vto::test::waitUntil;

constexpr const char *k_module = "GIPHY_Sticker";

class GifSticker : public vto::test::StickerTest {
protected:
	void SetUp() override
	{
		StickerTest::SetUp();
		if (!HasFatalFailure()) {
			ASSERT_TRUE(setCanvas(160, 90));
		}
	}
	void TearDown() override
	{
		sticker = nullptr;
		StickerTest::TearDown();
	}

	void create(const QString &file, bool unload = false)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "file", file.toUtf8().constData());
		obs_data_set_bool(settings, "unload", unload);
		obs_data_set_string(settings, "id", "g-1");
		obs_data_set_string(settings, "title", "wave");
		obs_data_set_int(settings, "original_width", 480);
		sticker = obs_source_create_private("velto_sticker_source", "gif", settings);
		ASSERT_TRUE(sticker);
	}

	bool hasSize(uint32_t width, uint32_t height)
	{
		return waitUntil(
			[&] {
				return obs_source_get_width(sticker) == width &&
				       obs_source_get_height(sticker) == height;
			},
			5s);
	}

	OBSSourceAutoRelease sticker;
};

TEST_F(GifSticker, TheTwoColoursTakeTurnsWithFrameTime)
{
	const QString gif = makeGif("two.gif", "red", "blue", "32x32", 0.2);
	ASSERT_FALSE(gif.isEmpty());
	// Also under the name the sticker cache gives an original: no suffix.
	const QString cached = QFileInfo(gif).absolutePath() + "/g-1_original";
	ASSERT_TRUE(QFile::copy(gif, cached));
	for (const QString &file : {gif, cached}) {
		SCOPED_TRACE(file.toStdString());
		create(file);
		ASSERT_EQ(obs_source_get_width(sticker), 32u);
		ASSERT_EQ(obs_source_get_height(sticker), 32u);

		// Red, blue, red again: the animation goes round with the frames.
		std::vector<Hue> seen;
		const bool turned = waitUntil(
			[&] {
				const Hue hue = centreHue(sticker);
				if (hue != Hue::Red && hue != Hue::Blue) {
					ADD_FAILURE() << "drawn: " << vto::test::hueName(hue);
					return true;
				}
				if (seen.empty() || seen.back() != hue)
					seen.push_back(hue);
				return seen.size() >= 4;
			},
			5s);
		EXPECT_TRUE(turned) << "colour changes seen: " << seen.size();
		sticker = nullptr;
	}
}

TEST_F(GifSticker, AStillImageIsDrawnWithoutAnimating)
{
	const QString still = makeStill("still.png", "lime", "24x16");
	ASSERT_FALSE(still.isEmpty());
	create(still);
	EXPECT_TRUE(hasSize(24, 16));
	ASSERT_TRUE(waitFrames(10));
	EXPECT_EQ(centreHue(sticker), Hue::Green);
}

TEST_F(GifSticker, AFileReplacedOnDiskIsLoadedAgainWithinASecond)
{
	const QString file = makeGif("sticker.gif", "red", "blue", "32x32", 0.2);
	const QString next = makeGif("next.gif", "lime", "yellow", "48x24", 0.2);
	ASSERT_FALSE(file.isEmpty() || next.isEmpty());
	create(file);
	ASSERT_TRUE(hasSize(32, 32));

	ASSERT_TRUE(QFile::remove(file));
	ASSERT_TRUE(QFile::rename(next, file));
	const auto replaced = std::chrono::steady_clock::now();
	ASSERT_TRUE(hasSize(48, 24));
	// A second of ticks between checks, and the frames that take it.
	EXPECT_LT(std::chrono::steady_clock::now() - replaced, 1500ms);
	const Hue hue = centreHue(sticker);
	EXPECT_TRUE(hue == Hue::Green || hue == Hue::Yellow) << vto::test::hueName(hue);
}

TEST_F(GifSticker, UnloadFreesTheImageWhileHidden)
{
	const QString gif = makeGif("two.gif", "red", "blue", "32x32", 0.2);
	ASSERT_FALSE(gif.isEmpty());
	struct Case {
		const char *name;
		bool unload;
		uint32_t hiddenWidth; // before the first show and after a hide
	};
	const Case cases[] = {
		{"unload", true, 0},
		{"persistent", false, 32},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		create(gif, c.unload);
		// Longer than the file check: a hidden image stays as it is.
		ASSERT_TRUE(waitFrames(35));
		EXPECT_EQ(obs_source_get_width(sticker), c.hiddenWidth);
		obs_source_inc_showing(sticker);
		EXPECT_TRUE(hasSize(32, 32));
		EXPECT_NE(centreHue(sticker), Hue::None);
		obs_source_dec_showing(sticker);
		EXPECT_TRUE(hasSize(c.hiddenWidth, c.hiddenWidth));
		ASSERT_TRUE(waitFrames(35));
		EXPECT_EQ(obs_source_get_width(sticker), c.hiddenWidth);
		sticker = nullptr;
	}
}

TEST_F(GifSticker, AMissingOrBrokenFileIsReportedOnceAndDrawsNothing)
{
	const QString broken = QDir(dir).filePath("broken.gif");
	ASSERT_TRUE(vto::test::writeFile(broken, "GIF89a but nothing after"));
	struct Case {
		const char *name;
		QString file;
		const char *loading; // the debug record, naming the file without its folders
		int failed;          // "failed to load texture ''" records
		const char *invalid; // the reason named once, or none
	};
	const Case cases[] = {
		{"missing", QDir(dir).filePath("gone.gif"), "loading texture 'gone.gif'", 1, "not found"},
		{"undecodable", broken, "loading texture 'broken.gif'", 1, "unknown"},
		{"empty path", QString(), nullptr, 0, nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		JournalCapture journal;
		create(c.file);
		EXPECT_EQ(obs_source_get_width(sticker), 0u);
		// The validity check runs when the source is drawn.
		for (int i = 0; i < 5; ++i)
			drawOnce(sticker);
		if (c.loading) {
			EXPECT_EQ(journal.count(k_module, c.loading), 1);
		}
		EXPECT_EQ(journal.count(k_module, "failed to load texture ''"), c.failed);
		int warnings = 0;
		for (const auto &r : journal.records())
			warnings += r.message.rfind("giphy sticker source is invalid for: ", 0) == 0;
		if (c.invalid) {
			EXPECT_EQ(journal.count(k_module,
						std::string("giphy sticker source is invalid for: ") + c.invalid),
				  1);
			EXPECT_EQ(warnings, 1);
		} else {
			EXPECT_EQ(warnings, 0);
		}
		sticker = nullptr;
	}
}

} // namespace
