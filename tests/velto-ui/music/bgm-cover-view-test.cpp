// The dock's now-playing panel on the X server, and the cover worker: raw
// pictures, the private cover folder, and covers read from songs made by ffmpeg.

#include "music/VTOBgmDragView.h"
#include "music/VTOBgmItemCoverImage.h"
#include "music/VTOBgmItemCoverThread.h"
#include "music/VTOBgmItemCoverView.h"

#include <harness/process.h>
#include <harness/test-env.h>
#include <libwidgetkit/VTOScrollingLabel.h>
#include <libwidgetkit/VTOStyle.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsBlurEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

using namespace std::chrono_literals;

namespace bgm_cover_view_test {

// Handling one event can post others, such as a layout request after a resize. Three rounds let
// such follow-ups run before a test reads geometry.
void drainCoverEvents()
{
	for (int i = 0; i < 3; ++i) {
		QCoreApplication::sendPostedEvents();
		QCoreApplication::processEvents();
	}
}

// The suffix of the name selects the file format, so it must be one Qt can write. An empty result
// means nothing usable was saved.
QString writeCoverPicture(const QString &dir, const QString &name, QSize size, QColor colour)
{
	QImage image(size, QImage::Format_RGB32);
	image.fill(colour);
	const QString path = QDir(dir).filePath(name);
	return image.save(path) ? path : QString();
}

// Shows a bare panel without the dock or a source around it. The fixture owns the panel, and image
// and background are its children, valid only as long as it lives.
class BgmCoverView : public testing::Test {
protected:
	void SetUp() override
	{
		// The application object has to exist before the first widget is made.
		vto::test::app();
		panel = std::make_unique<VTOBgmItemCoverView>();
		// The dock's style sheet sizes the panel's parts by these names.
		panel->setObjectName("coverLabel");
		vto_add_css(panel.get(), {"VTOBackgroundMusicView"});
		// The geometry tests compute their numbers from this size, so changing it changes what
		// they must expect.
		panel->resize(343, 255);
		panel->show();
		drainCoverEvents();
		image = panel->findChild<VTOBgmItemCoverImage *>("imageLabel");
		background = panel->findChild<VTOBgmItemCoverImage *>("backgroundLabel");
		ASSERT_NE(image, nullptr);
		ASSERT_NE(background, nullptr);
	}
	int blurRadius() const
	{
		// The cast is unchecked and relies on the background carrying a blur effect. Converting to
		// int drops any fraction.
		return int(static_cast<QGraphicsBlurEffect *>(background->graphicsEffect())->blurRadius());
	}
	void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
	{
		// button is the one that changed and held are those down during the event, so a move
		// passes NoButton with the held one. The event goes straight to the panel, past any child
		// widget under the point, and sendEvent() leaves it on the stack.
		QMouseEvent event(type, at, panel->mapToGlobal(at), button, held, Qt::NoModifier);
		QCoreApplication::sendEvent(panel.get(), &event);
	}

	std::unique_ptr<VTOBgmItemCoverView> panel;
	VTOBgmItemCoverImage *image = nullptr;
	VTOBgmItemCoverImage *background = nullptr;
};

// The radius is three tenths of the width with the fraction dropped: 343 gives 102.9 and so 102,
// 298 gives 89.4 and so 89, and 400 gives exactly 120.
TEST_F(BgmCoverView, TheBlurFollowsThePanelWidth)
{
	struct Case {
		int width;
		int radius;
	};
	for (const Case c : {Case{343, 102}, Case{298, 89}, Case{400, 120}}) {
		SCOPED_TRACE(c.width);
		panel->resize(c.width, 255);
		// Polls because the new radius need not be in place as soon as resize() returns.
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				drainCoverEvents();
				return blurRadius() == c.radius;
			},
			2s));
		// The cover stays in the middle, 35 px from the top.
		EXPECT_EQ(image->geometry(), QRect((c.width - 130) / 2, 35, 130, 130));
	}
}

// A drag may start from x = 10 up to and including width - 10. At width 343 that makes 333 the
// last column that drags and 334 the first that does not.
TEST_F(BgmCoverView, OnlyALeftPressInsideTheEdgesDragsTheDock)
{
	struct Case {
		int x;
		Qt::MouseButton button;
		bool drags;
	};
	const int w = panel->width();
	const Case cases[] = {
		{9, Qt::LeftButton, false},     {10, Qt::LeftButton, true},    {w - 10, Qt::LeftButton, true},
		{w - 9, Qt::LeftButton, false}, {100, Qt::RightButton, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.x);
		// A new spy for each case starts its count at zero.
		QSignalSpy pressed(panel.get(), &VTOBgmItemCoverView::CoverPressed);
		const QPoint at(c.x, 100);
		send(QEvent::MouseButtonPress, at, c.button, c.button);
		send(QEvent::MouseMove, at + QPoint(5, -3), Qt::NoButton, c.button);
		send(QEvent::MouseMove, at + QPoint(12, 4), Qt::NoButton, c.button);
		send(QEvent::MouseButtonRelease, at + QPoint(12, 4), c.button, Qt::NoButton);
		if (!c.drags) {
			EXPECT_EQ(pressed.count(), 0);
			continue;
		}
		// The press itself emits nothing, and each of the two moves emits once. Offsets count from
		// the press point and not from the move before, so the second is (12, 4) and not (7, 7).
		ASSERT_EQ(pressed.count(), 2);
		EXPECT_EQ(pressed[0][0].toPoint(), QPoint(5, -3));
		EXPECT_EQ(pressed[1][0].toPoint(), QPoint(12, 4));
		// Released: moving no longer drags.
		send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
		EXPECT_EQ(pressed.count(), 2);
	}
}

TEST_F(BgmCoverView, AnEmptyPathKeepsTheCoverAndAnUnreadableOneShowsNone)
{
	const QString dir = vto::test::makeTempDir("covers");
	const QString red = writeCoverPicture(dir, "red.png", {40, 40}, Qt::red);
	ASSERT_FALSE(red.isEmpty());
	panel->SetImage(red);
	ASSERT_FALSE(image->Pixmap().isNull());
	// An empty path is no request to clear: the path, the cover and the background all stay.
	panel->SetImage(QString());
	EXPECT_EQ(panel->CoverPath(), red);
	EXPECT_EQ(image->Pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
	EXPECT_EQ(background->Pixmap().size(), QSize(40, 40));

	// A picture handed over directly leaves the remembered path alone.
	QImage blue(20, 10, QImage::Format_RGB32);
	blue.fill(Qt::blue);
	panel->SetImage(blue);
	EXPECT_EQ(panel->CoverPath(), red);
	EXPECT_EQ(image->Pixmap().size(), QSize(20, 10));

	const QString broken = QDir(dir).filePath("broken.png");
	// The file exists but cannot be decoded. Its path is remembered all the same, while both
	// pixmaps become null, so the old picture does not stay under a new path.
	ASSERT_TRUE(vto::test::writeFile(broken, "not a picture"));
	panel->SetImage(broken);
	EXPECT_EQ(panel->CoverPath(), broken);
	EXPECT_TRUE(image->Pixmap().isNull());
	EXPECT_TRUE(background->Pixmap().isNull());
}

TEST_F(BgmCoverView, TheEqualizerSitsInTheCoversLowerLeftCornerWhilePlaying)
{
	auto *equalizer = panel->findChild<QLabel *>("playingLabel");
	ASSERT_NE(equalizer, nullptr);
	EXPECT_FALSE(equalizer->isVisible());
	panel->SetPlaying(true);
	drainCoverEvents();
	EXPECT_TRUE(equalizer->isVisible());
	ASSERT_EQ(image->size(), QSize(130, 130));
	// The icon is 16 px square with a 7 px margin, so in the 130 px cover its top is at 130 - 16 -
	// 7 = 107.
	EXPECT_EQ(equalizer->geometry(), QRect(7, 130 - 16 - 7, 16, 16));
	ASSERT_NE(equalizer->movie(), nullptr);
	EXPECT_EQ(equalizer->movie()->state(), QMovie::Running);
	panel->SetPlaying(false);
	drainCoverEvents();
	EXPECT_FALSE(equalizer->isVisible());
	// The movie has to stop as well as disappear, or it would go on running its frames behind a
	// hidden label.
	EXPECT_EQ(equalizer->movie()->state(), QMovie::NotRunning);
}

// Scrolling depends on the text's width against the label's. At 343 px the label has 343 - 40 =
// 303 px, too few for this title and plenty for "Band".
TEST_F(BgmCoverView, ALongTitleRunsWhileAShortProducerStaysStill)
{
	auto *title = panel->findChild<VTOScrollingLabel *>("titleLabel");
	auto *producer = panel->findChild<VTOScrollingLabel *>("producerLabel");
	ASSERT_NE(title, nullptr);
	ASSERT_NE(producer, nullptr);
	panel->SetTitleAndProducer("A title far too long for the panel to show in one piece at all", "Band");
	drainCoverEvents();
	EXPECT_EQ(title->Text(), "A title far too long for the panel to show in one piece at all");
	EXPECT_EQ(producer->Text(), "Band");
	// The frames span the panel, the labels keep 20 px from its sides.
	EXPECT_EQ(title->parentWidget()->geometry(), QRect(0, 180, 343, 22));
	EXPECT_EQ(producer->parentWidget()->geometry(), QRect(0, 209, 343, 17));
	EXPECT_EQ(title->width(), 343 - 40);
	EXPECT_TRUE(title->IsScrolling());
	EXPECT_FALSE(producer->IsScrolling());
}

// Stretching 200 px to 130 scales x by 0.65, so the red quarter, 0 to 50, ends at 32.5. That is
// why x = 10 and 28 must be red and x = 40 blue. A centred crop would keep only source columns 50
// to 150.
TEST(BgmItemCoverImage, AWideCoverIsStretchedIntoTheSquareNotCropped)
{
	vto::test::app();
	// Red on its left quarter, blue elsewhere: a centred crop would show no red,
	// a fitted picture bands of background above and below.
	QImage wide(200, 100, QImage::Format_RGB32);
	wide.fill(Qt::blue);
	// The temporary painter is destroyed at the end of this statement, which finishes painting
	// before the image is used.
	QPainter(&wide).fillRect(0, 0, 50, 100, Qt::red);
	VTOBgmItemCoverImage cover;
	cover.SetRounded(true);
	// Green occurs nowhere in the picture, so any part of the square left uncovered would show.
	cover.setStyleSheet("background: #00ff00;");
	cover.resize(130, 130);
	cover.SetPixmap(QPixmap::fromImage(wide));
	cover.show();
	drainCoverEvents();
	const QImage shot = cover.grab().toImage();
	// Smooth scaling can shift colours a little, so each channel may be off by up to 39, far less
	// than the distance between red, blue and green.
	auto near = [](QColor got, QColor want) {
		return std::abs(got.red() - want.red()) < 40 && std::abs(got.green() - want.green()) < 40 &&
		       std::abs(got.blue() - want.blue()) < 40;
	};
	EXPECT_TRUE(near(shot.pixelColor(10, 65), Qt::red));
	EXPECT_TRUE(near(shot.pixelColor(28, 65), Qt::red));
	EXPECT_TRUE(near(shot.pixelColor(40, 65), Qt::blue));
	EXPECT_TRUE(near(shot.pixelColor(120, 65), Qt::blue));
	// These two points lie near the top and bottom edges, where a fitted picture would leave green
	// bands. They sit at mid-width, away from the rounded corners.
	EXPECT_TRUE(near(shot.pixelColor(65, 2), Qt::blue));
	EXPECT_TRUE(near(shot.pixelColor(65, 127), Qt::blue));
}

// ---- the worker ----

TEST(BgmCoverWorker, RawPicturesBecomeImagesOnlyWhenTheirBytesSuffice)
{
	vto::test::app();
	RegisterBgmMetaTypes();
	// 4 x 3 pixels of 4 bytes make 48, and 8 more serve the case with bytes to spare.
	std::vector<uint8_t> bytes(4 * 3 * 4 + 8);
	// Each byte holds its own index, so a pixel's colour tells which offset it was read from.
	for (size_t i = 0; i < bytes.size(); ++i)
		bytes[i] = uint8_t(i);
	// Exactly as long as it says, so that reading past it shows under ASan.
	const std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + 47);
	struct Case {
		const char *name;
		int width, height;
		const uint8_t *data;
		size_t count;
		bool image;
	};
	// The negative case has to be refused by its sides: -4 times -3 is 12, so a check of the
	// product alone would find 48 bytes enough. The null case claims a full count, so the count
	// alone cannot decide either.
	const Case cases[] = {
		{"exact", 4, 3, bytes.data(), 48, true},
		{"more bytes than pixels", 4, 3, bytes.data(), 56, true},
		{"one byte short", 4, 3, shorter.data(), shorter.size(), false},
		{"no bytes", 4, 3, nullptr, 48, false},
		{"no size", 0, 3, bytes.data(), 48, false},
		{"negative size", -4, -3, bytes.data(), 48, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const QImage got = GetCoverThread::ImageFromCoverData(c.width, c.height, c.data, c.count);
		ASSERT_EQ(!got.isNull(), c.image);
		if (!c.image)
			continue;
		EXPECT_EQ(got.size(), QSize(4, 3));
		// Pixel (1, 2) is bytes 36..39, read as R, G, B, A.
		EXPECT_EQ(got.pixelColor(1, 2), QColor(36, 37, 38, 39));
		EXPECT_NE(got.constBits(), c.data) << "a copy, so the bytes can be freed";
	}
}

TEST(BgmCoverWorker, CoversGoToAPrivateFolderUnderNamesOfTheirOwn)
{
	vto::test::app();
	RegisterBgmMetaTypes();
	const QString folder = VTOBgmDragView::CoverCacheDir();
	ASSERT_FALSE(folder.isEmpty());
	// The slash keeps a sibling folder whose name merely begins like the temporary one from
	// matching.
	EXPECT_FALSE(folder.startsWith(QDir::tempPath() + "/")) << "not the shared temporary folder";
	// Many within a millisecond: each keeps a file of its own.
	QSet<QString> names;
	for (int i = 0; i < 50; ++i) {
		const QString path = GetCoverThread::MakeCoverCachePath(".png", 0);
		ASSERT_FALSE(path.isEmpty());
		EXPECT_TRUE(QFileInfo(path).fileName().startsWith("musicImages-"));
		EXPECT_TRUE(path.endsWith(".png"));
		EXPECT_EQ(QFileInfo(path).absolutePath(), folder);
		// The file is there as soon as the path is returned. Creating it reserves the name, so a
		// second call cannot be given the same one.
		EXPECT_TRUE(QFileInfo::exists(path));
		names.insert(path);
	}
	// The set drops duplicates, so a repeated path would make it smaller than 50.
	EXPECT_EQ(names.size(), 50);
	struct stat st {};
	// lstat() describes the entry itself and would not look through a link. The mask removes the
	// file type and leaves the permission bits, where 0700 means access for the owner only.
	ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0700u);

	// A folder left open to others is closed again.
	ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
	// Asking for a path is what restores the mode, so the permissions are set on an existing
	// folder too and not just when it is made.
	ASSERT_FALSE(GetCoverThread::MakeCoverCachePath(".png", 0).isEmpty());
	ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// If a link stands where the folder belongs, no path is given, no cover is saved, and the link's
// target stays empty.
TEST(BgmCoverWorker, ALinkInThePlaceOfTheFolderIsNotFollowed)
{
	vto::test::app();
	RegisterBgmMetaTypes();
	const QString folder = VTOBgmDragView::CoverCacheDir();
	const QString elsewhere = vto::test::makeTempDir("planted");
	// Only the parent is made, so that the link can take the folder's own place. Creating a link
	// does not replace an existing entry, so the cache folder must not exist yet.
	ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
	ASSERT_TRUE(QFile::link(elsewhere, folder));
	EXPECT_TRUE(GetCoverThread::MakeCoverCachePath(".png", 0).isEmpty());
	QImage red(8, 8, QImage::Format_RGB32);
	red.fill(Qt::red);
	GetCoverThread worker;
	QSignalSpy finished(&worker, &GetCoverThread::Finished);
	worker.SaveCoverToLocalPath(VTOBgmItemData(), red);
	// Finished carries the path of a saved cover, so a save that has no path must not emit it.
	EXPECT_EQ(finished.count(), 0);
	EXPECT_TRUE(QDir(elsewhere).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
	// Removes the link and not its target, which frees the place for a real folder.
	QFile::remove(folder);
}

// SaveCoverToLocalPath() is called directly here and does its work before it returns, so the
// signals can be counted without waiting.
TEST(BgmCoverWorker, TwoSavesInARowKeepTwoFilesWithTheirOwnPictures)
{
	vto::test::app();
	RegisterBgmMetaTypes();
	GetCoverThread worker;
	QSignalSpy finished(&worker, &GetCoverThread::Finished);
	QImage red(8, 8, QImage::Format_RGB32), blue(8, 8, QImage::Format_RGB32);
	red.fill(Qt::red);
	blue.fill(Qt::blue);
	VTOBgmItemData a, b;
	a.title = "A";
	b.title = "B";
	worker.SaveCoverToLocalPath(a, red);
	worker.SaveCoverToLocalPath(b, blue);
	ASSERT_EQ(finished.count(), 2);
	// The song travels inside the signal's argument, so its title shows which picture belongs to
	// which path.
	const auto first = finished[0][0].value<VTOBgmItemData>(), second = finished[1][0].value<VTOBgmItemData>();
	EXPECT_EQ(first.title, "A");
	EXPECT_NE(first.cover_path, second.cover_path);
	EXPECT_EQ(QImage(first.cover_path).pixelColor(1, 1), QColor(Qt::red));
	EXPECT_EQ(QImage(second.cover_path).pixelColor(1, 1), QColor(Qt::blue));

	// No picture leaves no file and no path.
	worker.SaveCoverToLocalPath(a, QImage());
	EXPECT_EQ(finished.count(), 2);
}

// Makes real songs for the worker to open. The one second of sound is enough because nothing here
// plays them.
class BgmCoverSongs : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		RegisterBgmMetaTypes();
		dir = vto::test::makeTempDir("songs");
	}
	// A one-second mp3, with a picture of that size attached when one is given.
	QString makeSong(const QString &name, QSize picture = {})
	{
		const QString path = QDir(dir).filePath(name);
		// Input 0 is a generated tone. If a picture is given it becomes input 1, and the two -map
		// options below then take one stream from each.
		QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1"};
		if (picture.isValid()) {
			const QString cover = writeCoverPicture(dir, name + ".png", picture, QColor(200, 40, 40));
			if (cover.isEmpty())
				return {};
			args << "-i" << cover << "-map"
			     << "0"
			     << "-map"
			     << "1"
			     << "-c:v"
			     << "png"
			     << "-disposition:v"
			     << "attached_pic";
		}
		// The picture is stored in the mp3's ID3 tag, and version 3 selects the ID3v2.3 layout for
		// it.
		args << "-c:a"
		     << "libmp3lame"
		     << "-id3v2_version"
		     << "3" << path;
		return vto::test::runProcess("ffmpeg", args, 30s).exitCode == 0 ? path : QString();
	}
	// has_cover is set for every song, also for one without a picture, so the worker's answer has
	// to come from the file and not from this flag. The address is stored under 0, matching the
	// duration type.
	VTOBgmItemData songOf(const QString &path)
	{
		VTOBgmItemData song;
		song.title = QFileInfo(path).fileName();
		song.duration_type = 0;
		song.setUrl(path, 0);
		song.is_local_file = true;
		song.has_cover = true;
		return song;
	}
	QString dir;
};

TEST_F(BgmCoverSongs, PicturesAreShrunkToTheCoverSizeAndCached)
{
	struct Case {
		QSize picture;
		QSize cover;
	};
	// The longer side is limited to 390 and the shape is kept: 500 x 1000 becomes 195 x 390. A
	// picture already within the limit keeps its size, so 100 x 60 is not enlarged.
	const Case cases[] = {
		{{1000, 500}, {390, 195}},
		{{500, 1000}, {195, 390}},
		{{390, 390}, {390, 390}},
		{{100, 60}, {100, 60}},
	};
	GetCoverThread worker;
	QSignalSpy previews(&worker, &GetCoverThread::GetPreviewImage);
	QSignalSpy finished(&worker, &GetCoverThread::Finished);
	for (const Case &c : cases) {
		// Packs both sides into one number for the failure message: 1000 x 500 reads as 10000500,
		// with the height in the last four digits.
		SCOPED_TRACE(c.picture.width() * 10000 + c.picture.height());
		const QString path =
			makeSong(QString("%1x%2.mp3").arg(c.picture.width()).arg(c.picture.height()), c.picture);
		ASSERT_FALSE(path.isEmpty());
		// The worker and both spies serve all the cases, so the counts must start again from zero.
		previews.clear();
		finished.clear();
		worker.GetCoverImage(songOf(path));
		// GetCoverImage() reports through signals that may come later, so events are drained until
		// the file is saved. Exactly one preview must have arrived by then.
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				drainCoverEvents();
				return finished.count() == 1;
			},
			10s));
		ASSERT_EQ(previews.count(), 1);
		const QImage preview = previews[0][0].value<QImage>();
		EXPECT_EQ(preview.size(), c.cover);
		// Both signals carry the song back, which is how a receiver can tell whose cover it got.
		EXPECT_EQ(previews[0][1].value<VTOBgmItemData>().url(0), path);
		const VTOBgmItemData done = finished[0][0].value<VTOBgmItemData>();
		EXPECT_EQ(done.url(0), path);
		EXPECT_EQ(QFileInfo(done.cover_path).absolutePath(), VTOBgmDragView::CoverCacheDir());
		const QImage cached(done.cover_path, "PNG");
		EXPECT_EQ(cached.size(), c.cover);
		const QColor middle = cached.pixelColor(cached.width() / 2, cached.height() / 2);
		// The flat colour passes through ffmpeg and scaling, so a small deviation is allowed.
		EXPECT_NEAR(middle.red(), 200, 8);
		EXPECT_NEAR(middle.green(), 40, 8);
	}
}

// For the three kinds of song here the answer is still one preview each, with a null image, so a
// receiver is not left waiting. Finished stays silent because there is nothing to save.
TEST_F(BgmCoverSongs, SongsWithoutAPictureGiveANullPreviewAndNoFile)
{
	const QString bare = makeSong("bare.mp3");
	ASSERT_FALSE(bare.isEmpty());
	struct Case {
		const char *name;
		QString url;
	};
	const Case cases[] = {
		{"no picture", bare},
		{"empty address", QString()},
		{"missing file", QDir(dir).filePath("gone.mp3")},
	};
	GetCoverThread worker;
	QSignalSpy previews(&worker, &GetCoverThread::GetPreviewImage);
	QSignalSpy finished(&worker, &GetCoverThread::Finished);
	// All three queued at once are drained in one run, in order.
	for (const Case &c : cases) {
		VTOBgmItemData song = songOf(c.url);
		// Replaces the title taken from the file name, which is empty for the empty address, so
		// that each preview can be matched to its case.
		song.title = c.name;
		worker.GetCoverImage(song);
	}
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			drainCoverEvents();
			return previews.count() == 3;
		},
		10s));
	// Previews are compared with the cases by index, so this also checks that the queue keeps its
	// order.
	for (int i = 0; i < 3; ++i) {
		SCOPED_TRACE(cases[i].name);
		EXPECT_TRUE(previews[i][0].value<QImage>().isNull());
		EXPECT_EQ(previews[i][1].value<VTOBgmItemData>().title, cases[i].name);
	}
	EXPECT_EQ(finished.count(), 0);
	// The listing is also empty if the folder was never made. A cover left there earlier would
	// make this fail, so the test needs a cache folder without files.
	EXPECT_TRUE(QDir(VTOBgmDragView::CoverCacheDir()).entryList(QDir::Files).isEmpty());
}

} // namespace bgm_cover_view_test
