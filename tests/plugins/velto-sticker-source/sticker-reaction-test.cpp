// The reaction sticker: the clip and still of the canvas orientation, played
// through its own media source and composed at the clip's size.

#include "sticker-fixture.h"

#include <harness/test-env.h>

#include <libobs-vto/private-data.h>

#include <atomic>
#include <chrono>

namespace {

using namespace std::chrono_literals;
using vto::test::Hue;
using vto::test::hueName;
using vto::test::waitUntil;

// Gives each case four files whose colours tell them apart, and a sticker to play them. Cases set
// the canvas, create the sticker, then poll its size and centre colour, since its media loads and
// plays over later frames. Those that follow playback call watchChild() first, which fills `child`
// for childState() and childFile() and starts the restart count.
class ReactionSticker : public vto::test::StickerTest {
protected:
	void SetUp() override
	{
		StickerTest::SetUp();
		if (HasFatalFailure())
			return;
		// Each file has its own hue, so the centre pixel alone says which is drawn: Red and Blue
		// for the landscape clip and still, Green and Yellow for the portrait ones. An empty path
		// means ffmpeg failed, and the case stops here.
		landscapeVideo = makeClip("landscape.mp4", "red", "320x180");
		landscapeImage = makeStill("landscape.png", "blue", "320x180");
		portraitVideo = makeClip("portrait.mp4", "lime", "180x320");
		portraitImage = makeStill("portrait.png", "yellow", "180x320");
		ASSERT_FALSE(landscapeVideo.isEmpty() || landscapeImage.isEmpty() || portraitVideo.isEmpty() ||
			     portraitImage.isEmpty());
	}
	void TearDown() override
	{
		// The order matters: the handler is removed while the sticker still keeps its child alive,
		// and the sticker is released before the engine shuts down.
		disconnectChild();
		sticker = nullptr;
		StickerTest::TearDown();
	}

	// Creates the sticker as the studio does: "loop" on, then the paths in
	// its private settings and a private-data push.
	void createSticker(const QString &lv, const QString &li, const QString &pv, const QString &pi)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_bool(settings, "loop", true);
		sticker = obs_source_create_private("velto_sticker_reaction", "reaction", settings);
		ASSERT_TRUE(sticker);
		pushPaths(lv, li, pv, pi);
	}

	void pushPaths(const QString &lv, const QString &li, const QString &pv, const QString &pi)
	{
		// This is the source's own settings object, not a copy, so the paths are in place before
		// the push below. The message itself is empty and only tells the sticker to look again.
		OBSDataAutoRelease paths = obs_source_get_private_settings(sticker);
		obs_data_set_string(paths, "landscapeVideo", lv.toUtf8().constData());
		obs_data_set_string(paths, "landscapeImage", li.toUtf8().constData());
		obs_data_set_string(paths, "portraitVideo", pv.toUtf8().constData());
		obs_data_set_string(paths, "portraitImage", pi.toUtf8().constData());
		obs_data_set_string(paths, "resourceId", "r-1");
		OBSDataAutoRelease message = obs_data_create();
		vto_source_set_private_data(sticker, message);
	}

	void createFullSticker() { createSticker(landscapeVideo, landscapeImage, portraitVideo, portraitImage); }

	bool hasSize(uint32_t width, uint32_t height)
	{
		// Width and height are checked in the same poll, so a match needs both at once.
		return waitUntil(
			[&] {
				return obs_source_get_width(sticker) == width &&
				       obs_source_get_height(sticker) == height;
			},
			5s);
	}

	// The sticker's media child, found among the engine's sources by its
	// name and file folder; its restarts are counted from then on.
	bool watchChild()
	{
		// Callers poll this until it succeeds, and the handler is connected only on that success.
		// Restarts before then are not counted, so tests compare with an earlier reading, not with
		// a fixed number.
		obs_source_t *found = findChild();
		if (!found)
			return false;
		child = found;
		signal_handler_connect(obs_source_get_signal_handler(child), "media_restart", countRestart, &restarts);
		return true;
	}
	// Weak, as the sticker owns it.
	obs_source_t *findChild()
	{
		struct Find {
			QString dir;
			obs_source_t *found = nullptr;
		} find{dir};
		obs_enum_all_sources(
			[](void *param, obs_source_t *source) {
				auto *f = static_cast<Find *>(param);
				// Type and name alone could match another sticker's child, so the file must also
				// lie in this case's folder. Returning true goes on to the next source.
				if (std::string(obs_source_get_id(source)) != "ffmpeg_source" ||
				    std::string(obs_source_get_name(source) ? obs_source_get_name(source) : "") !=
					    "ffmpeg_sticker")
					return true;
				OBSDataAutoRelease settings = obs_source_get_settings(source);
				// The reference can be null for a source already being destroyed, and the search
				// then goes on.
				if (QString(obs_data_get_string(settings, "local_file")).startsWith(f->dir))
					f->found = obs_source_get_ref(source);
				return !f->found;
			},
			&find);
		// The reference only guards the pointer during the search. Afterwards it is valid just as
		// long as the sticker keeps the child.
		if (find.found)
			obs_source_release(find.found);
		return find.found;
	}
	void disconnectChild()
	{
		if (!child)
			return;
		// Callback and parameter must be the same pair as in watchChild(), or the handler would
		// stay connected.
		signal_handler_disconnect(obs_source_get_signal_handler(child), "media_restart", countRestart,
					  &restarts);
		child = nullptr;
	}
	// Atomic, because the signal may come from an engine thread while the test reads the count.
	static void countRestart(void *param, calldata_t *) { ++*static_cast<std::atomic<int> *>(param); }

	obs_media_state childState() { return obs_source_media_get_state(child); }
	std::string childFile()
	{
		OBSDataAutoRelease settings = obs_source_get_settings(child);
		// The text is copied into the returned string before the settings that own it are
		// released.
		return obs_data_get_string(settings, "local_file");
	}

	bool showsHue(Hue hue)
	{
		Hue last = Hue::None;
		const bool seen = waitUntil(
			[&] {
				last = centreHue(sticker);
				return last == hue;
			},
			// The first clip of a process may start slowly on a loaded machine.
			15s);
		if (!seen) {
			// Looked up afresh because not every case calls watchChild(). A state or time of -1
			// means no child was found.
			obs_source_t *media = findChild();
			ADD_FAILURE() << "drawn: " << hueName(last) << ", expected " << hueName(hue) << "; clip "
				      << (media ? int(obs_source_media_get_state(media)) : -1) << " active "
				      << (media && obs_source_active(media)) << " size "
				      << (media ? obs_source_get_width(media) : 0) << " showing "
				      << (media && obs_source_showing(media)) << " time "
				      << (media ? obs_source_media_get_time(media) : -1);
		}
		return seen;
	}

	QString landscapeVideo, landscapeImage, portraitVideo, portraitImage;
	OBSSourceAutoRelease sticker;
	// Weak: the sticker owns it.
	obs_source_t *child = nullptr;
	std::atomic<int> restarts{0};
};

TEST_F(ReactionSticker, TheCanvasOrientationPicksThePair)
{
	struct Case {
		const char *name;
		uint32_t canvasWidth, canvasHeight;
		uint32_t width, height;
		Hue clip;
	};
	// The square canvas pins the tie: 100x100 counts as landscape and gives the red 320x180 clip.
	const Case cases[] = {
		{"landscape canvas", 160, 90, 320, 180, Hue::Red},
		{"portrait canvas", 90, 160, 180, 320, Hue::Green},
		{"square canvas", 100, 100, 320, 180, Hue::Red},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(setCanvas(c.canvasWidth, c.canvasHeight));
		createFullSticker();
		EXPECT_TRUE(hasSize(c.width, c.height));
		EXPECT_TRUE(showsHue(c.clip));
		// Released before the next round, so each sticker starts on its own canvas.
		sticker = nullptr;
	}
}

TEST_F(ReactionSticker, TurningTheCanvasPortraitRestartsThePortraitClip)
{
	ASSERT_TRUE(setCanvas(160, 90));
	createFullSticker();
	ASSERT_TRUE(hasSize(320, 180));
	ASSERT_TRUE(waitUntil([&] { return watchChild(); }, 5s));
	ASSERT_TRUE(showsHue(Hue::Red));
	// Read once red is on screen, so the restarts of the first load do not pass for the one
	// expected after the turn.
	const int before = restarts.load();

	ASSERT_TRUE(setCanvas(90, 160));
	EXPECT_TRUE(hasSize(180, 320));
	// `child` is still the source found before the turn, so this also shows that the same child
	// was given the new file.
	EXPECT_EQ(childFile(), portraitVideo.toStdString());
	EXPECT_TRUE(waitUntil([&] { return restarts.load() > before; }, 5s)) << "the portrait clip did not restart";
	EXPECT_TRUE(showsHue(Hue::Green));
}

TEST_F(ReactionSticker, LoopOffPausesTheClipForTheStillAndLoopOnRestartsIt)
{
	ASSERT_TRUE(setCanvas(160, 90));
	createFullSticker();
	ASSERT_TRUE(hasSize(320, 180));
	ASSERT_TRUE(waitUntil([&] { return watchChild(); }, 5s));
	ASSERT_TRUE(waitUntil([&] { return childState() == OBS_MEDIA_STATE_PLAYING; }, 5s));
	ASSERT_TRUE(showsHue(Hue::Red));

	OBSDataAutoRelease off = obs_data_create();
	obs_data_set_bool(off, "loop", false);
	obs_source_update(sticker, off);
	EXPECT_TRUE(waitUntil([&] { return childState() == OBS_MEDIA_STATE_PAUSED; }, 5s));
	EXPECT_TRUE(showsHue(Hue::Blue));
	// Taken while the clip is paused, so only a restart caused by turning the loop on can raise
	// it.
	const int before = restarts.load();

	OBSDataAutoRelease on = obs_data_create();
	obs_data_set_bool(on, "loop", true);
	obs_source_update(sticker, on);
	EXPECT_TRUE(waitUntil([&] { return restarts.load() > before; }, 5s));
	EXPECT_TRUE(waitUntil([&] { return childState() == OBS_MEDIA_STATE_PLAYING; }, 5s));
	EXPECT_TRUE(showsHue(Hue::Red));
}

TEST_F(ReactionSticker, AChangeOfTheStillAloneLeavesTheClipRunning)
{
	ASSERT_TRUE(setCanvas(160, 90));
	createFullSticker();
	ASSERT_TRUE(hasSize(320, 180));
	ASSERT_TRUE(waitUntil([&] { return watchChild(); }, 5s));
	ASSERT_TRUE(waitUntil([&] { return childState() == OBS_MEDIA_STATE_PLAYING; }, 5s));
	// Lime differs from both the red clip and the old blue still, so Green at the end can only be
	// the new image on this landscape canvas.
	const QString otherImage = makeStill("other.png", "lime", "320x180");
	ASSERT_FALSE(otherImage.isEmpty());
	const int before = restarts.load();

	pushPaths(landscapeVideo, otherImage, portraitVideo, portraitImage);
	// Leaves a few frames for an unwanted restart to show up before the count is compared.
	ASSERT_TRUE(waitFrames(6));
	EXPECT_EQ(restarts.load(), before);
	EXPECT_EQ(childState(), OBS_MEDIA_STATE_PLAYING);
	EXPECT_EQ(childFile(), landscapeVideo.toStdString());

	// The new still is the one shown once the loop is off.
	OBSDataAutoRelease off = obs_data_create();
	obs_data_set_bool(off, "loop", false);
	obs_source_update(sticker, off);
	EXPECT_TRUE(showsHue(Hue::Green));
}

TEST_F(ReactionSticker, WithoutAClipItHasNoSizeAndDrawsNothing)
{
	ASSERT_TRUE(setCanvas(160, 90));
	// Both stills are given and only the clips are empty, which shows that a still alone does not
	// lend the sticker a size.
	createSticker("", landscapeImage, "", portraitImage);
	// The size is zero right after creation too, so a few frames must pass before zero means
	// anything.
	ASSERT_TRUE(waitFrames(4));
	EXPECT_EQ(obs_source_get_width(sticker), 0u);
	EXPECT_EQ(obs_source_get_height(sticker), 0u);
	EXPECT_FALSE(centrePixel(sticker));
}

TEST_F(ReactionSticker, PropertiesOnlyWithAnInstance)
{
	// Asked by type there is no instance and the result is null, whereas the instance created
	// below returns a list that the caller must destroy.
	EXPECT_EQ(obs_get_source_properties("velto_sticker_reaction"), nullptr);
	OBSDataAutoRelease defaults = obs_get_source_defaults("velto_sticker_reaction");
	EXPECT_TRUE(obs_data_get_bool(defaults, "loop"));
	EXPECT_TRUE(obs_data_get_bool(defaults, "noLabelHeader"));
	sticker = obs_source_create_private("velto_sticker_reaction", "reaction", nullptr);
	obs_properties_t *props = obs_source_properties(sticker);
	ASSERT_NE(props, nullptr);
	obs_property_t *loop = obs_properties_get(props, "loop");
	ASSERT_NE(loop, nullptr);
	EXPECT_EQ(obs_property_get_type(loop), OBS_PROPERTY_BOOL);
	EXPECT_STREQ(obs_property_description(loop), "Loop");
	obs_properties_destroy(props);
}

} // namespace
