// The dock's covers over the studio's music source, with songs made by
// ffmpeg: the picture of the song that plays, its cached file, and where the
// path is remembered.

#include "bgm-dock-fixture.hpp"

#include "music/VTOBgmItemCoverImage.h"
#include "music/VTOBgmItemCoverView.h"
#include "music/VTOBgmPlayListRow.h"

#include <libwidgetkit/VTOScrollingLabel.h>

#include <QImage>
#include <QLabel>

namespace bgm_cover_test {

using bgm_dock_test::drain;
using bgm_dock_test::SentMessages;

// The ":/" prefix marks a picture compiled into the program's Qt resources. A song without a
// picture gets this path and not an empty one, which is what lets waitRowCover() end for such a
// song.
const QString k_default_cover_path = ":/resource/images/bgm/bgm-default.png";

// Puts one selected "Music" source behind the dock and finds the cover widgets. The panel and
// cover pointers are borrowed from the view's widget tree, while source is a counted reference
// that the fixture has to give back.
class BgmCover : public bgm_dock_test::BgmDock {
protected:
	void SetUp() override
	{
		BgmDock::SetUp();
		// A failed ASSERT in the base class returns only from the base SetUp(), so without this
		// check the code below would run on a half-built dock.
		if (HasFatalFailure())
			return;
		dir = vto::test::makeTempDir("songs");
		item = addMusic(scene, "Music");
		drain();
		view->SelectCurrentSource();
		ASSERT_EQ(view->CurrentSourceName(), "Music");
		// obs_get_source_by_name() hands out a new reference, and the OBSSourceAutoRelease member
		// releases it.
		source = obs_get_source_by_name("Music");
		panel = view->findChild<VTOBgmItemCoverView *>("coverLabel");
		ASSERT_NE(panel, nullptr);
		cover = panel->findChild<VTOBgmItemCoverImage *>("imageLabel");
		ASSERT_NE(cover, nullptr);
	}
	void TearDown() override
	{
		// Runs for every test, also for those that never installed the recorder or left early
		// through a failed ASSERT.
		SentMessages::remove();
		if (source)
			obs_source_media_stop(source);
		// Drops the reference before the base class tears down, so the fixture no longer keeps the
		// source alive during that step.
		source = nullptr;
		BgmDock::TearDown();
	}
	// A long enough song that it is still current when its cover arrives.
	QString makeSong(const QString &name, QSize picture = {})
	{
		const QString path = QDir(dir).filePath(name);
		QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=20"};
		// A default QSize is -1 by -1 and so not valid, which means a song with sound only.
		if (picture.isValid()) {
			QImage image(picture, QImage::Format_RGB32);
			// One flat colour survives scaling unchanged, so a test can compare any pixel exactly.
			image.fill(QColor(30, 160, 60));
			const QString png = path + ".png";
			if (!image.save(png))
				return {};
			// With two inputs, the sound has to be mapped from input 0 and the picture from input
			// 1. The attached_pic flag makes the picture cover art and not a video track.
			args << "-i" << png << "-map"
			     << "0"
			     << "-map"
			     << "1"
			     << "-c:v"
			     << "png"
			     << "-disposition:v"
			     << "attached_pic";
		}
		args << "-c:a"
		     << "libmp3lame"
		     << "-metadata"
		     << "title=" + name << path;
		// A failed or overlong ffmpeg run gives an empty path, so callers assert on the path
		// before using it.
		return vto::test::runProcess("ffmpeg", args, 30s).exitCode == 0 ? path : QString();
	}
	// Emits the list's double-press signal directly, without a mouse event, so the row must
	// already exist.
	void play(int row) { emit view->PlayList()->MouseDoublePressedSignal(view->PlayList()->GetIndex(row)); }
	QString rowCoverPath(int row) { return view->PlayList()->GetData(row).cover_path; }
	// The cover arrives through the event loop some time after play(), so each poll drains events
	// first. The 15 s limit stays below the song's 20 s, so the song cannot run out during the
	// wait.
	bool waitRowCover(int row)
	{
		return vto::test::waitUntil(
			[&] {
				drain();
				return !rowCoverPath(row).isEmpty();
			},
			15s);
	}
	// Reads the list back from the source's private data. This is the source's own record, apart
	// from the rows the dock's list holds, and the two can differ.
	QList<VTOBgmItemData> sourceRows()
	{
		OBSDataAutoRelease state = obs_data_create();
		vto_source_get_private_data(source, state);
		return ReadPlayList(state);
	}

	QString dir;
	obs_sceneitem_t *item = nullptr;
	OBSSourceAutoRelease source;
	VTOBgmItemCoverView *panel = nullptr;
	VTOBgmItemCoverImage *cover = nullptr;
};

TEST_F(BgmCover, APlayingSongsPictureIsShownCachedAndRemembered)
{
	const QString song = makeSong("wide.mp3", {1000, 500});
	ASSERT_FALSE(song.isEmpty());
	emit view->PlayList()->AudioFileDraggedIn({song});
	ASSERT_EQ(view->PlayList()->Count(), 1);
	// Whether a song has a picture is known once it is added. The cover path is filled in only
	// after it plays.
	ASSERT_TRUE(view->PlayList()->GetData(0).has_cover);
	// Installed after the song was added, so that the single update counted below comes from
	// playing it.
	SentMessages::install();
	play(0);
	ASSERT_TRUE(waitRowCover(0));

	const QString path = rowCoverPath(0);
	EXPECT_EQ(QFileInfo(path).absolutePath(), VTOBgmDragView::CoverCacheDir());
	// The longer side is brought down to 390: 1000 x 500 times 0.39 gives 390 x 195. The cached
	// file and the shown pixmap must agree on it.
	EXPECT_EQ(QImage(path, "PNG").size(), QSize(390, 195));
	EXPECT_EQ(cover->Pixmap().size(), QSize(390, 195));
	EXPECT_EQ(cover->Pixmap().toImage().pixelColor(100, 100), QColor(30, 160, 60));

	const auto updates = SentMessages::of("bgm_update_cover_path");
	ASSERT_EQ(updates.size(), 1u);
	EXPECT_STREQ(obs_data_get_string(updates[0]->data, "music"), song.toUtf8().constData());
	// The duration type travels as text, and a number stored under this key would read back as an
	// empty string.
	EXPECT_STREQ(obs_data_get_string(updates[0]->data, "duration_type"), "0");
	EXPECT_EQ(QString::fromUtf8(obs_data_get_string(updates[0]->data, "cover_path")), path);
	ASSERT_EQ(sourceRows().size(), 1);
	EXPECT_EQ(sourceRows()[0].cover_path, path);
}

// The default path has to reach the list row, the panel and the source alike.
TEST_F(BgmCover, ASongWithoutAPictureRemembersTheDefaultCover)
{
	const QString song = makeSong("bare.mp3");
	ASSERT_FALSE(song.isEmpty());
	emit view->PlayList()->AudioFileDraggedIn({song});
	ASSERT_FALSE(view->PlayList()->GetData(0).has_cover);
	play(0);
	ASSERT_TRUE(waitRowCover(0));
	EXPECT_EQ(rowCoverPath(0), k_default_cover_path);
	EXPECT_EQ(panel->CoverPath(), k_default_cover_path);
	EXPECT_EQ(sourceRows()[0].cover_path, k_default_cover_path);
}

// The row in the dock takes the new path in every case. The source gets a message only if its
// stored path is empty or names a file that does not exist.
TEST_F(BgmCover, TheSourceIsToldOnlyWhereItsEntryHadNoLivingCover)
{
	const QString song = makeSong("song.mp3");
	ASSERT_FALSE(song.isEmpty());
	emit view->PlayList()->AudioFileDraggedIn({song});
	const QString living = QDir(dir).filePath("living.png");
	QImage(4, 4, QImage::Format_RGB32).save(living);
	struct Case {
		const char *name;
		QString stored;
		bool told;
	};
	const Case cases[] = {
		{"none", QString(), true},
		{"dead", QDir(dir).filePath("gone.png"), true},
		{"living", living, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Puts the source's entry into the state of this case before the recorder is installed, so
		// this message is not counted.
		OBSDataAutoRelease set = obs_data_create();
		obs_data_set_string(set, "method", "bgm_update_cover_path");
		obs_data_set_string(set, "music", song.toUtf8().constData());
		obs_data_set_string(set, "duration_type", "0");
		obs_data_set_string(set, "cover_path", c.stored.toUtf8().constData());
		vto_source_set_private_data(source, set);
		ASSERT_EQ(sourceRows()[0].cover_path, c.stored);

		SentMessages::install();
		VTOBgmItemData fresh = view->PlayList()->GetData(0);
		// No file is written under this name, so the row takes the path without the picture being
		// there.
		fresh.cover_path = QDir(dir).filePath("new.png");
		// Calls the slot by name. On the view's own thread the call is direct, so its effects can
		// be checked on the next line, and a slot that does not match makes it return false.
		ASSERT_TRUE(QMetaObject::invokeMethod(view, "UpdateCoverPath", Q_ARG(VTOBgmItemData, fresh)));
		EXPECT_EQ(rowCoverPath(0), fresh.cover_path);
		EXPECT_EQ(SentMessages::of("bgm_update_cover_path").size(), c.told ? 1u : 0u);
		SentMessages::remove();
	}
}

TEST_F(BgmCover, APictureForASongNoLongerCurrentShowsNothing)
{
	const QString first = makeSong("first.mp3"), second = makeSong("second.mp3");
	ASSERT_FALSE(first.isEmpty() || second.isEmpty());
	emit view->PlayList()->AudioFileDraggedIn({first, second});
	ASSERT_EQ(view->PlayList()->Count(), 2);
	play(0);
	ASSERT_TRUE(waitRowCover(0));
	const VTOBgmItemData current = view->PlayList()->GetCurrent();
	ASSERT_FALSE(current.title.isEmpty());
	// Picks whichever of the two rows is not playing, without assuming that row 0 still is.
	const int otherRow = view->PlayList()->GetRow(current) == 0 ? 1 : 0;
	const VTOBgmItemData other = view->PlayList()->GetData(otherRow);
	const QImage shownBefore = cover->Pixmap().toImage();

	SentMessages::install();
	QImage late(50, 50, QImage::Format_RGB32);
	late.fill(Qt::magenta);
	ASSERT_TRUE(
		QMetaObject::invokeMethod(view, "OnCoverPreview", Q_ARG(QImage, late), Q_ARG(VTOBgmItemData, other)));
	// A null image is how a song without a picture is reported. For a song that is not current it
	// must not store the default cover either.
	ASSERT_TRUE(QMetaObject::invokeMethod(view, "OnCoverPreview", Q_ARG(QImage, QImage()),
					      Q_ARG(VTOBgmItemData, other)));
	EXPECT_EQ(cover->Pixmap().toImage(), shownBefore);
	EXPECT_TRUE(rowCoverPath(otherRow).isEmpty());
	EXPECT_TRUE(SentMessages::of("bgm_update_cover_path").empty());

	// The same result for the current song is shown.
	ASSERT_TRUE(
		QMetaObject::invokeMethod(view, "OnCoverPreview", Q_ARG(QImage, late), Q_ARG(VTOBgmItemData, current)));
	EXPECT_EQ(cover->Pixmap().size(), QSize(50, 50));
}

TEST_F(BgmCover, ThePanelShowsTheTitleAndPlaysTheEqualizerWithTheSong)
{
	// The title tag equals the file name, so the text expected below is the same whichever of them
	// the panel shows.
	const QString song = makeSong("tune.mp3");
	ASSERT_FALSE(song.isEmpty());
	emit view->PlayList()->AudioFileDraggedIn({song});
	play(0);
	auto *equalizer = panel->findChild<QLabel *>("playingLabel");
	ASSERT_NE(equalizer, nullptr);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			drain();
			// isHidden() looks at the label's own state, whereas isVisible() would also need every
			// parent to be on screen.
			return obs_source_media_get_state(source) == OBS_MEDIA_STATE_PLAYING && !equalizer->isHidden();
		},
		10s));
	auto *title = panel->findChild<VTOScrollingLabel *>("titleLabel");
	ASSERT_NE(title, nullptr);
	EXPECT_EQ(title->Text(), "tune.mp3");
	// The argument true means pause, and the equalizer has to follow the source's change of state.
	obs_source_media_play_pause(source, true);
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			drain();
			return equalizer->isHidden();
		},
		10s));
}

} // namespace bgm_cover_test
