// The thumbnail label of the reaction-sticker panel: the cache file's
// bytes, when the cache is used and when the picture is fetched, where the
// picture is drawn, and addresses it must not read.

#include "giphy/giphy-test-support.hpp"
#include "sticker/VTOThumbnailLabel.h"

#include <harness/http-server.h>
#include <harness/test-env.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

// All pictures are plain red; the cases tell them apart by size alone.
QByteArray png_of(int w, int h)
{
	QImage image(w, h, QImage::Format_ARGB32);
	image.fill(Qt::red);
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return bytes;
}

class StickerThumbnail : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		vto::test::useCaseUserFolder();
		ASSERT_GT(server.start(), 0);
		server.route("/t/a.png",
			     [this](const QHttpServerRequest &) { return QHttpServerResponse("image/png", picture); });
		label = std::make_unique<VTOThumbnailLabel>();
		label->resize(80, 80);
		// The file name is appended to cacheDir as it stands, so the slash at the end is needed.
		label->cacheDir = vto::test::makeTempDir("thumbs") + "/";
		label->url = QUrl(server.baseUrl() + "/t/a.png");
	}
	// Counts the picture's requests since the case began; a case compares with an earlier count or
	// expects the total.
	int fetches() const
	{
		int n = 0;
		for (const vto::test::RecordedRequest &r : server.requests())
			n += r.url.path() == "/t/a.png";
		return n;
	}

	vto::test::LocalHttpServer server;
	QByteArray picture = png_of(40, 40);
	// Made once the application is.
	std::unique_ptr<VTOThumbnailLabel> label;
};

TEST_F(StickerThumbnail, TheCacheFileIsTheVersionThenTheBytesBigEndian)
{
	// Eight different bytes show the byte order. The file is 8 bytes of version, 4 of length (2
	// for "AB") and then 0x41 0x42, 14 in all.
	label->version = 0x0102030405060708;
	label->RefreshDownload("AB");
	const QString expectedName =
		QCryptographicHash::hash(label->url.toString().toUtf8(), QCryptographicHash::Md5).toHex() + ".cache";
	EXPECT_EQ(label->GetCacheFilePath(label->url), label->cacheDir + expectedName);
	EXPECT_EQ(vto::test::readFile(label->cacheDir + expectedName), QByteArray::fromHex("0102030405060708"
											   "00000002"
											   "4142"));
}

TEST_F(StickerThumbnail, AStoredVersionAtLeastTheCataloguesIsUsedAnOlderOneIsFetched)
{
	label->version = 5;
	// The stored picture is 20 x 10 and the server's is 40 x 40, so the size on the label tells
	// where it came from.
	label->RefreshDownload(png_of(20, 10));
	struct Case {
		qint64 announced;
		bool fetched;
	};
	// The newer version has to come last: its fetch replaces the stored version 5 with 6, and the
	// cases before it count on 5.
	for (const Case &c : {Case{4, false}, Case{5, false}, Case{6, true}}) {
		SCOPED_TRACE(c.announced);
		const int before = fetches();
		label->version = c.announced;
		label->SetFileName({}, true, c.announced);
		// A picture from the cache is there as soon as SetFileName returns, so this branch does
		// not wait.
		if (!c.fetched) {
			EXPECT_EQ(label->Pixmap().size(), QSize(20, 10));
			EXPECT_FALSE(label->property("useDefault").toBool());
			continue;
		}
		// While the fetch runs the label shows its default; the property goes back to false once
		// the picture has arrived.
		EXPECT_TRUE(label->property("useDefault").toBool());
		ASSERT_TRUE(vto::test::waitUntil([&] { return label->Pixmap().size() == QSize(40, 40); }, 10s));
		EXPECT_EQ(fetches(), before + 1);
		EXPECT_FALSE(label->property("useDefault").toBool());
		const QByteArray cache = vto::test::readFile(label->GetCacheFilePath(label->url));
		EXPECT_EQ(cache.left(8), QByteArray::fromHex("0000000000000006"));
		// Skips the 8 version bytes and the 4 length bytes.
		EXPECT_EQ(cache.mid(12), picture);
	}
	EXPECT_EQ(fetches(), 1);
}

// A cache folder that cannot be made (a file lies where it would be), as a
// read-only folder or a full disk: the fetched picture is shown from memory
// and not fetched again and again.
TEST_F(StickerThumbnail, APictureTheCacheCannotKeepIsShownFromMemoryAndFetchedOnce)
{
	const QString dir = vto::test::makeTempDir("unwritable");
	ASSERT_TRUE(vto::test::writeFile(dir + "/blocked", "a file where the folder would be"));
	label->cacheDir = dir + "/blocked/";
	label->version = 1;
	label->SetFileName({}, true, 1);
	ASSERT_TRUE(vto::test::waitUntil([&] { return label->Pixmap().size() == QSize(40, 40); }, 10s))
		<< fetches() << " fetches";
	EXPECT_FALSE(label->property("useDefault").toBool());
	EXPECT_EQ(label->PixmapRect(), QRect(0, 0, 80, 80));
	// Gives a repeated fetch the chance to start before the requests are counted.
	QCoreApplication::processEvents();
	EXPECT_EQ(fetches(), 1);
	EXPECT_EQ(vto::test::readFile(dir + "/blocked"), "a file where the folder would be");
}

TEST_F(StickerThumbnail, ThePictureTakesItsShareOfTheWidthCentred)
{
	// 0.75 of the 80 pixel label is a box of 60 with a margin of 10. The picture is fitted into it
	// with its proportions kept: 100 x 50 becomes 60 x 30 at y = (80 - 30) / 2 = 25, and 30 x 90
	// becomes 20 x 60 at x = 30.
	label->SetRadio(0.75);
	struct Case {
		QSize picture;
		QRect drawn;
	};
	const QString dir = vto::test::makeTempDir("pictures");
	for (const Case &c :
	     {Case{{40, 40}, {10, 10, 60, 60}}, Case{{100, 50}, {10, 25, 60, 30}}, Case{{30, 90}, {30, 10, 20, 60}}}) {
		const QString file = dir + QString("/%1x%2.png").arg(c.picture.width()).arg(c.picture.height());
		ASSERT_TRUE(vto::test::writeFile(file, png_of(c.picture.width(), c.picture.height())));
		label->SetFileName(file, false, 0);
		EXPECT_EQ(label->PixmapRect(), c.drawn) << c.picture.width() << "x" << c.picture.height();
	}
	// The icon is centred without the share above: (80 - 24) / 2 = 28.
	label->SetLoadingIconSize({24, 24});
	EXPECT_EQ(label->LoadingRect(), QRect(28, 28, 24, 24));
}

TEST_F(StickerThumbnail, ALocalAddressFromTheCatalogueIsNotRead)
{
	const QString file = vto::test::makeTempDir("local") + "/secret.png";
	// The file exists and is a valid picture, so an empty pixmap can only come from the address
	// being refused, not from a failed read.
	ASSERT_TRUE(vto::test::writeFile(file, png_of(8, 8)));
	label->url = QUrl::fromLocalFile(file);
	label->version = 1;
	label->SetFileName(file, true, 1);
	EXPECT_TRUE(label->Pixmap().isNull());
	EXPECT_FALSE(QFileInfo::exists(label->GetCacheFilePath(label->url)));
	EXPECT_EQ(server.requests().size(), 0);
	// An address without a scheme is refused as well, while the application's own resources pass.
	for (const char *url : {"file:///etc/passwd", "ftp://h/x.png", "/plain/path.png"})
		EXPECT_FALSE(VTOThumbnailLabel::IsAllowedThumbnailUrl(QUrl(url))) << url;
	for (const char *url : {"https://h/x.png", "http://127.0.0.1/x.png", "qrc:/resource/x.png"})
		EXPECT_TRUE(VTOThumbnailLabel::IsAllowedThumbnailUrl(QUrl(url))) << url;
}

} // namespace
