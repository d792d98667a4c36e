// The reaction stickers the local back end serves from the content the build
// made: its catalogue read by the studio's own category, and every
// thumbnail and package it names fetched, checked and opened the way the
// panel does; a damaged or missing package refused without harm to the
// copy already unpacked.

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "giphy/giphy-test-support.hpp"
#include "sticker-test-support.hpp"
#include "sticker/CategoryVeltoSticker.h"
#include "sticker/VTOStickerDataHandler.h"
#include "sticker/VTOStickerParamWrapper.h"
#include "sticker/VTOThumbnailLabel.h"

#include "velto-backend/backend.h"

#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libassetkit/assetkit.h>
#include <libbasekit/basekit.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>

namespace {

using namespace std::chrono_literals;

QString built_content()
{
	return vto::test::runDir() + "/data/velto-backend/content";
}

// A content folder holding a copy of the built reaction stickers and the
// settings fragments, for a case that damages them.
QString copy_of_reaction_content()
{
	const QString root = vto::test::makeTempDir("content");
	const QString from = built_content();
	QDir().mkpath(root + "/lists");
	QFile::copy(from + "/lists/reaction.json", root + "/lists/reaction.json");
	// The settings too: they name the lists.
	for (const QString folder : {"/files/stickers/reaction", "/settings"}) {
		QDir().mkpath(root + folder);
		for (const QString &name : QDir(from + folder).entryList(QDir::Files))
			QFile::copy(from + folder + "/" + name, root + folder + "/" + name);
	}
	return root;
}

// What a frame of a sticker must be: the canvas of its orientation, see
// through where the motif is not, the motif there (at least half opaque
// somewhere: some are drawn translucent, as bubbles), and its
// half-transparent edges in the light colours it is drawn in (not darkened
// towards black, as premultiplied pixels read as plain ones would be).
::testing::AssertionResult is_sticker_frame(const QString &path, const QSize &canvas)
{
	QImage image(path);
	if (image.isNull())
		return ::testing::AssertionFailure() << "unreadable " << path.toStdString();
	if (image.size() != canvas || !image.hasAlphaChannel())
		return ::testing::AssertionFailure() << path.toStdString() << " is " << image.width() << "x"
						     << image.height() << (image.hasAlphaChannel() ? "" : " opaque");
	image = image.convertToFormat(QImage::Format_ARGB32);
	int seeThrough = 0, shown = 0, edges = 0, lightEdges = 0;
	for (int y = 0; y < image.height(); y += 2) {
		const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
		for (int x = 0; x < image.width(); x += 2) {
			const int a = qAlpha(row[x]);
			seeThrough += a == 0;
			shown += a >= 128;
			if (a >= 16 && a < 240) {
				++edges;
				lightEdges += std::max({qRed(row[x]), qGreen(row[x]), qBlue(row[x])}) >= 160;
			}
		}
	}
	const int all = (image.width() / 2) * (image.height() / 2);
	if (seeThrough < all / 2 || shown == 0)
		return ::testing::AssertionFailure() << path.toStdString() << ": " << seeThrough << " see-through and "
						     << shown << " shown of " << all;
	if (edges > 0 && lightEdges < edges * 9 / 10)
		return ::testing::AssertionFailure()
		       << path.toStdString() << ": " << lightEdges << " of " << edges << " translucent pixels light";
	return ::testing::AssertionSuccess();
}

class LocalReactionCatalogue : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		user = vto::test::useCaseUserFolder();
		// The library package's still frames, as the library download leaves them.
		ASSERT_TRUE(
			QFile::copy(vto::test::sourcePath("backend/content/library/parts/Velto_Sticker_Reaction.json"),
				    mkpathFor(user + "/VeltoCast/resources/library/Library_Policy_PC/"
						     "Velto_Sticker_Reaction.json")));
		// The policy keeps the table it read first in the process: this case's
		// is read now, and the next case reads its own.
		VTOSyncServerManager::instance()->resetForTesting();
		vto::test::atCaseEnd([] { VTOSyncServerManager::instance()->resetForTesting(); });
		CategoryVeltoSticker::registerOnce();
	}
	void TearDown() override
	{
		QThreadPool::globalInstance()->waitForDone(10000);
		vto::settings::useFile({});
	}
	static QString mkpathFor(const QString &file)
	{
		QDir().mkpath(QFileInfo(file).absolutePath());
		return file;
	}
	// The back end on that content folder, named by the settings the studio reads.
	void serve(const QString &content)
	{
		backend.setContentRoot(content);
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(settings));
		vto::settings::useFile(settings);
	}
	void loadCatalogue()
	{
		QSignalSpy loaded(&CategoryVeltoSticker::instance(), &CategoryVeltoSticker::finishLoadJson);
		vto::rsm::getResourceManager()->download(CategoryVeltoSticker::id());
		ASSERT_TRUE(vto::test::waitUntil([&] { return loaded.count() > 0; }, 15s));
		ASSERT_EQ(vto::rsm::getResourceManager()->getJsonState(CategoryVeltoSticker::id()), vto::rsm::Ready);
	}
	// The item's download as the panel asks for it: ok, or not.
	std::optional<bool> download(const vto::rsm::Item &item)
	{
		QSignalSpy done(&CategoryVeltoSticker::instance(), &CategoryVeltoSticker::finishDownloadItem);
		CategoryVeltoSticker::instance().downloadItem(item.itemId);
		const auto heard = [&]() -> std::optional<bool> {
			for (const QList<QVariant> &args : done)
				if (args.at(0).value<vto::rsm::Item>().itemId == item.itemId)
					return args.at(1).toBool();
			return std::nullopt;
		};
		vto::test::waitUntil([&] { return heard().has_value(); }, 60s);
		return heard();
	}

	QString user;
	vto::backend::Backend backend;
};

TEST_F(LocalReactionCatalogue, EveryStickerOfTheCatalogueDownloadsChecksAndOpens)
{
	serve(built_content());
	loadCatalogue();
	const QList<vto::rsm::Group> groups = CategoryVeltoSticker::instance().getGroups();
	QStringList groupIds;
	for (const vto::rsm::Group &group : groups)
		groupIds.append(group.groupId);
	EXPECT_EQ(groupIds, QStringList({"Hearts", "Stars", "RandomTouch"}));

	QSet<QString> seen;
	for (const vto::rsm::Group &group : groups) {
		EXPECT_GE(group.items.size(), 3) << group.groupId.toStdString();
		const bool random = group.groupId == "RandomTouch";
		for (const vto::rsm::Item &item : group.items) {
			SCOPED_TRACE(item.itemId.toStdString());
			EXPECT_FALSE(seen.contains(item.itemId));
			seen.insert(item.itemId);
			const StickerData data = StickerData::fromItem(item);
			EXPECT_FALSE(data.title.isEmpty());
			EXPECT_GT(data.version, 0);

			// The thumbnail, through the panel's label and its cache.
			VTOThumbnailLabel label;
			label.resize(80, 80);
			label.cacheDir = user + "/VeltoCast/velto_sticker/cache/";
			label.url = QUrl(data.thumbnailUrl);
			label.version = data.version;
			ASSERT_TRUE(VTOThumbnailLabel::IsAllowedThumbnailUrl(label.url));
			label.SetFileName({}, true, data.version);
			EXPECT_TRUE(vto::test::waitUntil([&] { return !label.Pixmap().isNull(); }, 10s));
			const QSize thumbnail = label.Pixmap().size();
			EXPECT_TRUE(thumbnail.width() >= 80 && thumbnail.width() <= 120 &&
				    thumbnail == thumbnail.transposed())
				<< thumbnail.width() << "x" << thumbnail.height();

			// The package: fetched, its digest matched, unpacked and whole.
			ASSERT_EQ(download(item), std::optional<bool>(true));
			EXPECT_TRUE(vto::rsm::isItemVerified(CategoryVeltoSticker::id(), item.itemId));
			EXPECT_TRUE(CategoryVeltoSticker::instance().checkItem(vto::rsm::getResourceManager(), item));
			const VTOStickerDataHandler::PackagePaths package =
				VTOStickerDataHandler::PackageOf(item.file(0), QUrl(data.resourceUrl));
			const auto reader = VTOStickerDataHandler::CreateParamWrapper(group.groupId);
			ASSERT_TRUE(reader->Parse(package.paramFile));
			QStringList orientations;
			for (const StickerFrameParam &param : reader->params) {
				orientations.append(param.landscape ? "landscape" : "portrait");
				const QString frames =
					VTOStickerDataHandler::PathInPackage(package.folder, param.resourceDirectory);
				const QStringList files = QDir(frames).entryList({"*.png"}, QDir::Files, QDir::Name);
				EXPECT_EQ(files.size(), param.frameCount);
				EXPECT_GE(param.frameCount, 12) << "an animation";
				EXPECT_GE(param.frameRate, 10);
				ASSERT_FALSE(files.isEmpty());
				const QSize canvas = param.landscape ? QSize(1920, 1080) : QSize(1080, 1920);
				EXPECT_TRUE(is_sticker_frame(frames + "/" + files.first(), canvas));
				// The still the library names for it.
				const QString still = VTOStickerDataHandler::GetTargetImagePath(
					frames, group.groupId, item.itemId, param.landscape == 1);
				ASSERT_FALSE(still.isEmpty());
				EXPECT_TRUE(is_sticker_frame(still, canvas));
			}
			EXPECT_EQ(orientations,
				  random ? QStringList{"landscape"} : QStringList({"landscape", "portrait"}));
		}
	}

	// The videos the panel makes of a package before it hands the sticker on.
	for (const QString &id : {QStringLiteral("STICKER_101"), QStringLiteral("STICKER_301")}) {
		SCOPED_TRACE(id.toStdString());
		vto::rsm::Item item;
		for (const vto::rsm::Group &group : groups)
			for (const vto::rsm::Item &candidate : group.items)
				if (candidate.itemId == id)
					item = candidate;
		ASSERT_FALSE(item.itemId.isEmpty());
		const StickerHandleResult result = VTOStickerDataHandler::HandleStickerItem(item);
		ASSERT_TRUE(result.success);
		const vto::test::ProbedStickerVideo landscape = vto::test::probeStickerVideo(result.landscapeVideo);
		EXPECT_EQ(landscape.codec, "png") << "the see-through parts kept";
		EXPECT_EQ(landscape.pixels, "rgba");
		EXPECT_EQ(landscape.frames, 20);
		EXPECT_TRUE(QFileInfo::exists(result.landscapeImage));
		EXPECT_TRUE(QFileInfo::exists(result.portraitImage));
		if (id == "STICKER_301")
			EXPECT_EQ(result.portraitVideo, result.landscapeVideo) << "one clip for both canvases";
		else
			EXPECT_EQ(vto::test::probeStickerVideo(result.portraitVideo).frames, 20);
	}
}

TEST_F(LocalReactionCatalogue, ADamagedOrMissingPackageIsRefusedAndTheCopyAlreadyUnpackedStays)
{
	const QString content = copy_of_reaction_content();
	serve(content);
	loadCatalogue();
	std::map<QString, vto::rsm::Item> items;
	for (const vto::rsm::Group &group : CategoryVeltoSticker::instance().getGroups())
		for (const vto::rsm::Item &item : group.items)
			items[item.itemId] = item;
	ASSERT_TRUE(items.count("STICKER_101") && items.count("STICKER_102"));

	// A sticker the user has: downloaded and made into its videos.
	ASSERT_EQ(download(items["STICKER_101"]), std::optional<bool>(true));
	const StickerHandleResult had = VTOStickerDataHandler::HandleStickerItem(items["STICKER_101"]);
	ASSERT_TRUE(had.success);

	// The server's copy is damaged: the same size, other bytes.
	const QString zip = content + "/files/stickers/reaction/STICKER_101.zip";
	QByteArray bytes = vto::test::readFile(zip);
	ASSERT_GT(bytes.size(), 1000);
	for (int i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
		bytes[i] = char(~bytes[i]);
	ASSERT_TRUE(vto::test::writeFile(zip, bytes));
	ASSERT_TRUE(QFile::remove(content + "/files/stickers/reaction/STICKER_102.zip"));

	EXPECT_EQ(download(items["STICKER_101"]), std::optional<bool>(false)) << "its digest does not match";
	EXPECT_EQ(download(items["STICKER_102"]), std::optional<bool>(false)) << "it is not there";
	EXPECT_FALSE(vto::rsm::isItemVerified(CategoryVeltoSticker::id(), "STICKER_102"));
	for (const QString &file : {had.landscapeVideo, had.portraitVideo, had.landscapeImage, had.portraitImage})
		EXPECT_TRUE(QFileInfo(file).isFile()) << "kept: " << file.toStdString();
	EXPECT_EQ(vto::test::probeStickerVideo(had.landscapeVideo).frames, 20);
}

} // namespace
