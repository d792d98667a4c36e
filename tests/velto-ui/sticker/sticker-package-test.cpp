// Reaction-sticker packages made of real frames: the videos the frame
// folders become (read back with ffprobe), and the category against a local
// catalogue: unpacking, the videos, when an item counts as complete, and
// the names a package may not use.

#include "giphy/giphy-test-support.hpp"
#include "sticker-test-support.hpp"
#include "sticker/CategoryVeltoSticker.h"
#include "sticker/VTOStickerDataHandler.h"

#include <harness/http-server.h>
#include <harness/process.h>
#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libobs-vto/remux.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

using vto::test::makeStickerFrames;
using vto::test::probeStickerVideo;
using ProbedVideo = vto::test::ProbedStickerVideo;

// Opaque frames are expected as H.264 in yuv420p, which has no alpha channel, and see-through ones
// as PNG pictures in rgba inside the same kind of .mp4 file. Frame counts and rates differ between
// the cases, so a fixed value in the code would fail one of them.
TEST(StickerRemux, FramesBecomeOneVideoAtTheirRateKeepingAlphaOnlyWhereThereIsSome)
{
	struct Case {
		const char *what;
		int frames;
		int rate;
		bool alpha;
		QString codec;
		QString pixels;
	};
	const Case cases[] = {{"opaque", 6, 25, false, "h264", "yuv420p"}, {"see-through", 5, 12, true, "png", "rgba"}};
	const QString dir = vto::test::makeTempDir("remux");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const QString frames = dir + "/" + c.what;
		ASSERT_TRUE(makeStickerFrames(frames, c.frames, "64x48", c.alpha));
		const QString video = frames + ".mp4";
		ASSERT_TRUE(VTOStickerDataHandler::RemuxFrames(frames, video, c.rate));
		const ProbedVideo probed = probeStickerVideo(video);
		EXPECT_EQ(probed.codec, c.codec);
		EXPECT_EQ(probed.pixels, c.pixels);
		EXPECT_EQ(probed.frames, c.frames);
		// The rate is compared as a fraction, so 25 frames a second reads 25/1.
		EXPECT_EQ(probed.rate, QString("%1/1").arg(c.rate));
	}
}

// Frames that turn see-through only later keep their alpha too: the last
// frame of the video is read back and its left columns are see-through.
TEST(StickerRemux, AlphaInALaterFrameOnlyIsKept)
{
	const QString dir = vto::test::makeTempDir("remux");
	const QString frames = dir + "/later";
	ASSERT_TRUE(makeStickerFrames(frames, 5, "64x48", false));
	ASSERT_TRUE(makeStickerFrames(dir + "/alpha", 5, "64x48", true));
	// Only the fifth of five frames is swapped for a see-through one. Judging the folder by its
	// first frame would pick the opaque codec and lose the alpha.
	ASSERT_TRUE(QFile::remove(frames + "/frame_005.png"));
	ASSERT_TRUE(QFile::copy(dir + "/alpha/frame_005.png", frames + "/frame_005.png"));
	const QString video = frames + ".mp4";
	ASSERT_TRUE(VTOStickerDataHandler::RemuxFrames(frames, video, 10));
	const ProbedVideo probed = probeStickerVideo(video);
	EXPECT_EQ(probed.codec, "png");
	EXPECT_EQ(probed.pixels, "rgba");
	EXPECT_EQ(probed.frames, 5);

	const QString last = dir + "/last.png";
	// ffmpeg counts n from 0, so eq(n,4) picks the fifth frame. The comma is escaped because a
	// bare one would separate two filters.
	const auto decoded = vto::test::runProcess(
		"ffmpeg", {"-v", "error", "-y", "-i", video, "-vf", "select=eq(n\\,4)", "-frames:v", "1", last}, 60s);
	ASSERT_EQ(decoded.exitCode, 0) << decoded.err.toStdString();
	const QImage image(last);
	ASSERT_FALSE(image.isNull());
	// Column 2 lies in the see-through band at the left and column 40 of 64 outside it, so the
	// alpha is seen to be kept by pixel and not set for the whole frame.
	EXPECT_EQ(qAlpha(image.pixel(2, 20)), 0) << "the see-through columns";
	EXPECT_EQ(qAlpha(image.pixel(40, 20)), 255);
	// Its first frame stays opaque.
	const QString first = dir + "/first.png";
	ASSERT_EQ(vto::test::runProcess("ffmpeg", {"-v", "error", "-y", "-i", video, "-frames:v", "1", first}, 60s)
			  .exitCode,
		  0);
	EXPECT_EQ(qAlpha(QImage(first).pixel(2, 20)), 255);
}

// A folder with no frames, one that does not exist, one whose third frame is 64x64 after two of
// 32x32, and one whose frame is no picture: RemuxFrames must return false and leave neither the
// video nor its .part file.
TEST(StickerRemux, WhatCannotBeMadeLeavesNoVideo)
{
	const QString dir = vto::test::makeTempDir("remux");
	ASSERT_TRUE(QDir(dir).mkpath("empty"));
	ASSERT_TRUE(makeStickerFrames(dir + "/mixed", 2, "32x32", false));
	ASSERT_TRUE(makeStickerFrames(dir + "/mixed-big", 1, "64x64", false));
	ASSERT_TRUE(QFile::rename(dir + "/mixed-big/frame_001.png", dir + "/mixed/frame_003.png"));
	ASSERT_TRUE(vto::test::writeFile(dir + "/junk/frame_001.png", "not a picture"));
	struct Case {
		QString folder;
		int rate;
	};
	// The cases share one output path, so the checks follow directly on each call and a leftover
	// is put down to the case that made it.
	for (const Case &c :
	     {Case{"empty", 10}, Case{"missing", 10}, Case{"mixed", 10}, Case{"junk", 10}, Case{"mixed", 0}}) {
		SCOPED_TRACE(c.folder.toStdString());
		EXPECT_FALSE(VTOStickerDataHandler::RemuxFrames(dir + "/" + c.folder, dir + "/out.mp4", c.rate));
		EXPECT_FALSE(QFileInfo::exists(dir + "/out.mp4"));
		EXPECT_FALSE(QFileInfo::exists(dir + "/out.mp4.part"));
	}
}

// An item is skipped when its id is MASK or starts with MASK_, in capitals. XMASK and A_MASK hold
// the word elsewhere and are loaded, as are mask_1 and an empty id.
TEST(StickerCategory, MaskItemsAreNeverLoaded)
{
	struct Case {
		const char *id;
		bool loaded;
	};
	for (const Case &c : {Case{"MASK", false}, Case{"MASK_1", false}, Case{"MASK__x", false}, Case{"mask_1", true},
			      Case{"XMASK", true}, Case{"A_MASK", true}, Case{"", true}}) {
		SCOPED_TRACE(c.id);
		EXPECT_EQ(CategoryVeltoSticker::instance().itemNeedLoad(nullptr, QJsonObject{{"itemId", c.id}}),
			  c.loaded);
	}
	EXPECT_EQ(CategoryVeltoSticker::instance().useMaxCount(nullptr), 21);
	EXPECT_EQ(CategoryVeltoSticker::instance().categoryId(nullptr), "reaction");
}

// Runs the category against a catalogue on a local server, without a main window. The category and
// the resource manager are single instances that outlive a case, so state left by an earlier case
// can still be in them.
class StickerCatalogue : public testing::Test {
protected:
	void SetUp() override
	{
		// The application object comes first: the signals and waits used below need its event
		// loop.
		vto::test::app();
		user = vto::test::useCaseUserFolder();
		// The server has to be listening before its base URL is written into the settings.
		ASSERT_GT(server.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(
			settings, QStringLiteral("[resources]\nlist_url=%1/list\n").arg(server.baseUrl()).toUtf8()));
		vto::settings::useFile(settings);
		CategoryVeltoSticker::registerOnce();
	}
	void TearDown() override
	{
		// Tasks still running get up to five seconds to end before the settings go back, so they
		// don't carry on under another case's.
		QThreadPool::globalInstance()->waitForDone(5000);
		vto::settings::useFile({});
	}

	void servePackage(const QString &name, const QJsonArray &items, const QStringList &frameFolders)
	{
		ASSERT_TRUE(vto::test::serveStickerPackage(server, name, items, frameFolders));
	}
	void serveCatalogue(const QJsonArray &items) { vto::test::serveStickerCatalogue(server, items); }
	// The package name is separate from the id, so several items can point to one archive, as s1
	// and MASK_2 do.
	QJsonObject item(const QString &id, const QString &package)
	{
		return {{"itemId", id},
			{"version", 3},
			{"title", "T " + id},
			{"thumbnailUrl", server.baseUrl() + "/t/" + id + ".png"},
			{"resourceUrl", server.baseUrl() + "/pkg/" + package + ".zip"}};
	}
	// Fetches the catalogue anew on every call, so a test that has changed it calls this to have
	// the change read. Returns the first item with that id in any group, or an empty one if it
	// isn't listed, which is why callers check itemId.
	vto::rsm::Item loadedItem(const QString &id)
	{
		CategoryVeltoSticker &category = CategoryVeltoSticker::instance();
		QSignalSpy loaded(&category, &CategoryVeltoSticker::finishLoadJson);
		vto::rsm::getResourceManager()->download(CategoryVeltoSticker::id());
		EXPECT_TRUE(vto::test::waitUntil([&] { return loaded.count() > 0; }, 10s));
		for (const vto::rsm::Group &group :
		     vto::rsm::getResourceManager()->getGroups(CategoryVeltoSticker::id()))
			for (const vto::rsm::Item &i : group.items)
				if (i.itemId == id)
					return i;
		return {};
	}
	// Downloads one item, waits for its result and returns it. A timeout gives false as well, but
	// also fails the test, so a refusal can be told from a missing answer.
	bool downloadItem(const vto::rsm::Item &i)
	{
		CategoryVeltoSticker &category = CategoryVeltoSticker::instance();
		bool ok = false, done = false;
		// Ends the connection when the function returns, even after a timeout. The lambda writes
		// to ok and done by reference, and context is declared after them, so it is destroyed
		// first.
		QObject context;
		QObject::connect(&category, &CategoryVeltoSticker::finishDownloadItem, &context,
				 [&](const vto::rsm::Item &got, bool result, bool) {
					 // The signal is sent for the whole category, so results of other items are
					 // passed over.
					 if (got.itemId == i.itemId) {
						 ok = result;
						 done = true;
					 }
				 });
		vto::rsm::getResourceManager()->downloadItem(CategoryVeltoSticker::id(), i);
		EXPECT_TRUE(vto::test::waitUntil([&] { return done; }, 30s));
		return ok;
	}

	vto::test::LocalHttpServer server;
	QString user;
};

TEST_F(StickerCatalogue, ADownloadedPackageGetsOneVideoPerFrameFolderAndThenChecksComplete)
{
	// The two folders have different rates, 20 and 8, so a video made with the other folder's rate
	// is noticed.
	servePackage(
		"heart",
		{QJsonObject{
			 {"frameCount", 4}, {"resourceDirectory", "land"}, {"fps", 20}, {"orientation", "LANDSCAPE"}},
		 QJsonObject{
			 {"frameCount", 4}, {"resourceDirectory", "port"}, {"fps", 8}, {"orientation", "PORTRAIT"}}},
		{"land", "port"});
	serveCatalogue({item("s1", "heart"), item("MASK_2", "heart")});
	const vto::rsm::Item sticker = loadedItem("s1");
	ASSERT_EQ(sticker.itemId, "s1");
	for (const vto::rsm::Group &group : vto::rsm::getResourceManager()->getGroups(CategoryVeltoSticker::id()))
		for (const vto::rsm::Item &listed : group.items)
			EXPECT_NE(listed.itemId, "MASK_2");
	// Listed but not downloaded yet, so not complete.
	EXPECT_FALSE(CategoryVeltoSticker::instance().checkItem(nullptr, sticker));

	ASSERT_TRUE(downloadItem(sticker));
	// The archive unpacks into a folder of its own name, and each video lies beside the frame
	// folder it was made from: heart/land becomes heart/land.mp4.
	const QString package = QFileInfo(sticker.file(0)).absolutePath() + "/heart/";
	for (const auto &[folder, rate] : {std::pair{"land", 20}, std::pair{"port", 8}}) {
		SCOPED_TRACE(folder);
		const ProbedVideo probed = probeStickerVideo(package + folder + ".mp4");
		EXPECT_EQ(probed.frames, 4);
		EXPECT_EQ(probed.rate, QString("%1/1").arg(rate));
		EXPECT_EQ(probed.codec, "png");
	}
	EXPECT_TRUE(CategoryVeltoSticker::instance().checkItem(nullptr, sticker));

	const StickerHandleResult result = VTOStickerDataHandler::HandleStickerItem(sticker);
	EXPECT_TRUE(result.success);
	EXPECT_EQ(result.landscapeVideo, package + "land.mp4");
	EXPECT_EQ(result.portraitVideo, package + "port.mp4");
	EXPECT_EQ(result.id, "s1");
	EXPECT_EQ(result.version, 3);
	EXPECT_EQ(result.title, "T s1");
	EXPECT_EQ(result.groupId, "Touch");

	// Without its videos the package is incomplete again.
	ASSERT_TRUE(QFile::remove(package + "port.mp4"));
	// land.mp4 is still there, so one missing video is enough to make the item incomplete.
	EXPECT_FALSE(CategoryVeltoSticker::instance().checkItem(nullptr, sticker));
}

// One folder of the package leads out of it and the other is fine. The good one still gets its
// video, but the sticker as a whole neither succeeds nor checks complete.
TEST_F(StickerCatalogue, AFrameFolderOutsideThePackageIsNeitherReadNorWritten)
{
	servePackage("evil",
		     {QJsonObject{{"resourceDirectory", "../outside"}, {"fps", 10}, {"orientation", "LANDSCAPE"}},
		      QJsonObject{{"resourceDirectory", "ok"}, {"fps", 10}}},
		     {"ok"});
	serveCatalogue({item("e1", "evil")});
	const vto::rsm::Item sticker = loadedItem("e1");
	ASSERT_EQ(sticker.itemId, "e1");
	// The download itself reports success: a bad folder name inside the package does not fail it,
	// and shows only in the handling and in checkItem.
	ASSERT_TRUE(downloadItem(sticker));
	const QString home = QFileInfo(sticker.file(0)).absolutePath();
	// The frames "../outside" names, had the package carried them.
	ASSERT_TRUE(makeStickerFrames(home + "/outside", 2, "32x32", false));
	// Seen from the package folder evil, "../outside" is the folder just filled with frames. If no
	// outside.mp4 appears now, it is because of the name and not for want of pictures.
	const StickerHandleResult result = VTOStickerDataHandler::HandleStickerItem(sticker);
	EXPECT_FALSE(result.success);
	EXPECT_FALSE(QFileInfo::exists(home + "/outside.mp4"));
	// The good folder gives no orientation and its video is taken as the portrait one. With no
	// landscape video of its own, the sticker uses the same file for both.
	EXPECT_EQ(result.portraitVideo, home + "/evil/ok.mp4");
	EXPECT_EQ(result.landscapeVideo, result.portraitVideo);
	EXPECT_FALSE(CategoryVeltoSticker::instance().checkItem(nullptr, sticker));
}

} // namespace

namespace {

// Using r0 to r22 in turn makes 23 uses for 21 places. The newest comes first, so the list runs
// from r22 down to r2, and r0 and r1 have dropped out. The limit is the one useMaxCount gives.
TEST_F(StickerCatalogue, TheRecentListKeepsTheLatest21)
{
	QJsonArray items;
	for (int i = 0; i < 23; ++i)
		items.append(item(QString("r%1").arg(i), "none"));
	serveCatalogue(items);
	ASSERT_EQ(loadedItem("r0").itemId, "r0");
	CategoryVeltoSticker &category = CategoryVeltoSticker::instance();
	const QList<vto::rsm::Item> all = category.getGroup("Touch").items;
	ASSERT_EQ(all.size(), 23);
	for (const vto::rsm::Item &i : all)
		category.useItem("recentUsedGroup", i, true);
	const QList<vto::rsm::Item> recent = category.getUsedItems("recentUsedGroup");
	ASSERT_EQ(recent.size(), 21);
	EXPECT_EQ(recent.first().itemId, "r22");
	EXPECT_EQ(recent.last().itemId, "r2");
	// The logout clean-up.
	EXPECT_TRUE(VTOStickerDataHandler::ClearRecentUsed());
	EXPECT_TRUE(category.getUsedItems("recentUsedGroup").isEmpty());
}

// Copies a folder tree as it is.
bool copyTree(const QString &from, const QString &to)
{
	QDir().mkpath(to);
	for (const QFileInfo &entry :
	     QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
		const QString target = to + "/" + entry.fileName();
		// QFile::copy does not overwrite, so a file already at the target makes the whole copy
		// fail. Callers therefore copy into an empty or removed folder. The first failure stops
		// the copy and leaves what was copied so far.
		if (entry.isDir() ? !copyTree(entry.absoluteFilePath(), target)
				  : !QFile::copy(entry.absoluteFilePath(), target))
			return false;
	}
	return true;
}

// The ids of a used list in its own order, the latest use first.
QStringList usedIds(const QString &list)
{
	QStringList ids;
	for (const vto::rsm::Item &i : CategoryVeltoSticker::instance().getUsedItems(list))
		ids << i.itemId;
	return ids;
}

// The next run starts with what this one left in the user's folder and a
// library that knows of no use yet; its catalogue may lack a sticker for a
// while, which comes back once listed again.
TEST_F(StickerCatalogue, TheRecentListIsThereAgainInTheNextRun)
{
	QJsonArray items;
	for (int i = 0; i < 4; ++i)
		items.append(item(QString("k%1").arg(i), "none"));
	serveCatalogue(items);
	ASSERT_EQ(loadedItem("k0").itemId, "k0");
	CategoryVeltoSticker &category = CategoryVeltoSticker::instance();
	// Uses recorded by earlier cases in this process would otherwise mix with the three made here.
	category.removeAllUsedItems("recentUsedGroup");
	const QList<vto::rsm::Item> all = category.getGroup("Touch").items;
	ASSERT_EQ(all.size(), 4);
	// Used in the order k2, k0, k3, so the list reads k3, k0, k2. That differs from the
	// catalogue's order, so a list rebuilt from the catalogue would not pass.
	for (int i : {2, 0, 3})
		category.useItem("recentUsedGroup", all[i], true);
	ASSERT_EQ(usedIds("recentUsedGroup"), (QStringList{"k3", "k0", "k2"}));

	const QString resources = user + "/VeltoCast/resources";
	const QString kept = vto::test::makeTempDir("last-run");
	// The folder is copied before the library is told to forget its uses and put back afterwards,
	// so whatever the forgetting changes on disk is undone. Memory is then empty while the folder
	// is as the last run left it.
	ASSERT_TRUE(copyTree(resources, kept));
	vto::rsm::getResourceManager()->removeUsedItems(CategoryVeltoSticker::id(), "recentUsedGroup");
	ASSERT_TRUE(QDir(resources).removeRecursively());
	ASSERT_TRUE(copyTree(kept, resources));

	// k2 is left out, so the list shows only k3 and k0 for now.
	serveCatalogue({items[0], items[1], items[3]});
	ASSERT_EQ(loadedItem("k0").itemId, "k0");
	EXPECT_EQ(usedIds("recentUsedGroup"), (QStringList{"k3", "k0"}));
	// A use while k2 is not listed keeps it remembered, behind the others.
	category.useItem("recentUsedGroup", category.getGroup("Touch").items[0], false);
	// k0 moves to the front and is not listed twice.
	ASSERT_EQ(usedIds("recentUsedGroup"), (QStringList{"k0", "k3"}));
	serveCatalogue(items);
	ASSERT_EQ(loadedItem("k0").itemId, "k0");
	// k2 returns at the end, behind the two that were visible when k0 was used again.
	EXPECT_EQ(usedIds("recentUsedGroup"), (QStringList{"k0", "k3", "k2"}));
}

} // namespace

namespace {

// A zip of (name, content, is a link) entries, written as given.
QByteArray sticker_zip_of(const QString &path, const QList<std::tuple<QString, QByteArray, bool>> &entries)
{
	int error = 0;
	zip_t *archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
	// libzip is not given ownership of the buffers (the last argument of zip_source_buffer is 0)
	// and reads them only in zip_close, so the bytes must live until then. The vector may grow
	// meanwhile: moving a QByteArray leaves its heap data where it is.
	std::vector<QByteArray> keep;
	for (const auto &[name, content, link] : entries) {
		keep.push_back(content);
		zip_source_t *source =
			zip_source_buffer(archive, keep.back().constData(), zip_uint64_t(content.size()), 0);
		const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
		// A link in a zip is an ordinary entry whose content is the target path. The Unix file
		// mode in the upper 16 bits of the external attributes marks it as a link.
		if (link && index >= 0)
			zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
							 zip_uint32_t(S_IFLNK | 0777) << 16);
	}
	// The archive is written to disk here, so it can only be read back afterwards.
	zip_close(archive);
	return vto::test::readFile(path);
}

// Three archives, each with one harmless entry and one that leads out: by "..", by an absolute
// path and by a link. The download must fail as a whole, with the harmless entry not unpacked
// either.
TEST_F(StickerCatalogue, ArchivesWithEntriesOutsideTheirFolderAreRefused)
{
	const QString outside = vto::test::makeTempDir("outside");
	struct Case {
		const char *what;
		std::tuple<QString, QByteArray, bool> entry;
		QString escaped; // where the entry would land
	};
	const Case cases[] = {
		{"parent", {"bad/../../escape.txt", "x", false}, "escape.txt"},
		{"absolute", {outside + "/absolute.txt", "x", false}, outside + "/absolute.txt"},
		{"link", {"bad/link", outside.toUtf8(), true}, ""},
	};
	QJsonArray items;
	for (const Case &c : cases) {
		const QString name = QString("bad-%1").arg(c.what);
		// The harmless entry comes first in the archive, so unpacking entry by entry until the bad
		// one would leave bad.json behind and be caught below.
		const QByteArray zip = sticker_zip_of(vto::test::makeTempDir("zips") + "/" + name + ".zip",
						      {{"bad/bad.json", R"({"items":[]})", false}, c.entry});
		// The handler keeps its own copy of the bytes, since it is called after this round of the
		// loop is over.
		server.route("/pkg/" + name + ".zip",
			     [zip](const QHttpServerRequest &) { return QHttpServerResponse("application/zip", zip); });
		items.append(item(name, name));
	}
	serveCatalogue(items);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const vto::rsm::Item sticker = loadedItem(QString("bad-%1").arg(c.what));
		ASSERT_FALSE(sticker.itemId.isEmpty());
		EXPECT_FALSE(downloadItem(sticker));
		EXPECT_FALSE(CategoryVeltoSticker::instance().checkItem(nullptr, sticker));
		if (QDir::isAbsolutePath(c.escaped)) {
			EXPECT_FALSE(QFileInfo::exists(c.escaped));
		} else if (!c.escaped.isEmpty()) {
			// From the item's folder, "bad/../../escape.txt" goes into bad and up twice, which
			// ends one level above that folder.
			EXPECT_FALSE(QFileInfo::exists(QFileInfo(sticker.dir()).absolutePath() + "/" + c.escaped));
		}
		EXPECT_FALSE(QFileInfo::exists(sticker.dir() + "/bad/bad.json")) << "nothing of it unpacked";
	}
	// Covers the link case, which has no path of its own to check: nothing may have been written
	// where it points.
	EXPECT_TRUE(QDir(outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

} // namespace
