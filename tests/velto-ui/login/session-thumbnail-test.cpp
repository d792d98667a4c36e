// The user's thumbnail, cropped to its centred square and kept as Base64 of
// a PNG, and the cloud-B2B configuration fetched beside it.

#include "session-test-support.hpp"

#include "frontend-api/VTOLoginUserInfo.h"

#include <harness/test-env.h>
#include <velto-backend/backend.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>

namespace login_test {
namespace {

const QString k_config_path = "/velto_pc/velto-zorp-api/v1/services/svc-31/config";

// Every pixel tells where it was.
QImage located_image(int width, int height)
{
	QImage image(width, height, QImage::Format_RGB32);
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x)
			image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + (y / 256)));
	return image;
}

QByteArray png_of(const QImage &image)
{
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return bytes;
}

QString thumbnail_file()
{
	return dataRoot() + "/user/veltoThumbnail.png";
}

class ThumbnailTest : public SessionTest {
protected:
	// Runs getVeltoThumbnail; the number of times its callback ran.
	int fetch()
	{
		int done = 0;
		handler()->getVeltoThumbnail([&done] { ++done; });
		return done;
	}
};

TEST_F(ThumbnailTest, TheCentredSquareIsSavedAsBase64OfAPng)
{
	useStub();
	struct Case {
		int width, height;
		int side, x, y;
	};
	const Case cases[] = {
		{300, 200, 200, 50, 0}, {200, 300, 200, 0, 50}, {120, 120, 120, 0, 0}, {301, 200, 200, 50, 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
		const QString path = QStringLiteral("/pictures/%1x%2.png").arg(c.width).arg(c.height);
		const QImage source = located_image(c.width, c.height);
		stub->answer(path, {200, png_of(source), "image/png", {}});
		storeSession({{"token", "tok-1234abcd"}, {"profileThumbnailUrl", stub->baseUrl() + path}});

		EXPECT_EQ(fetch(), 1);

		const QByteArray text = vto::test::readFile(thumbnail_file());
		ASSERT_FALSE(text.isEmpty());
		EXPECT_FALSE(text.startsWith("\x89PNG")) << "text, not the PNG bytes";
		const QByteArray png = QByteArray::fromBase64(text, QByteArray::AbortOnBase64DecodingErrors);
		ASSERT_TRUE(png.startsWith("\x89PNG"));
		const QImage saved = QImage::fromData(png, "PNG");
		ASSERT_EQ(saved.size(), QSize(c.side, c.side));
		for (int y = 0; y < c.side; y += 7)
			for (int x = 0; x < c.side; x += 7)
				ASSERT_EQ(saved.pixel(x, y), source.pixel(x + c.x, y + c.y)) << x << "," << y;
		const QList<StubRequest> sent = stub->requestsTo(path);
		ASSERT_EQ(sent.size(), 1);
		EXPECT_FALSE(QUrl(QString::fromUtf8(sent[0].url)).query().contains("md=")) << "not signed";
	}
	EXPECT_EQ(countMessages("get velto user thubnail success."), 4);
	EXPECT_EQ(countMessages("get thumbnail and service config res finished"), 4);
}

TEST_F(ThumbnailTest, AFailedDownloadKeepsTheOldFile)
{
	useStub();
	ASSERT_TRUE(vto::test::writeFile(thumbnail_file(), "b2xk"));
	for (const char *path : {"/pictures/missing.png", "/pictures/not-an-image.png"}) {
		SCOPED_TRACE(path);
		stub->answer("/pictures/not-an-image.png", {200, "plain text", "image/png", {}});
		storeSession({{"token", "tok-1234abcd"}, {"profileThumbnailUrl", stub->baseUrl() + path}});
		EXPECT_EQ(fetch(), 1);
		EXPECT_EQ(vto::test::readFile(thumbnail_file()), "b2xk");
	}
	EXPECT_EQ(countMessages("get velto user thubnail failed."), 2);
}

TEST_F(ThumbnailTest, TheCloudConfigurationIsKeptAnd26001SetsTheErrorState)
{
	useBackend();
	const QString picture = "/pictures/wide.png";
	stub->answer(picture, {200, png_of(located_image(300, 200)), "image/png", {}});
	struct Case {
		const char *what;
		vto::backend::ScriptedReply reply;
		QJsonObject config;
		bool errorState;
	};
	const Case cases[] = {
		{"success",
		 {200, R"({"serviceId":"svc-31","serviceOutroText":"bye"})"},
		 {{"serviceId", "svc-31"}, {"serviceOutroText", "bye"}},
		 false},
		{"another failure", {500, R"({"code":5})"}, {{"code", 5}}, false},
		{"no JSON", {500, "oops"}, {}, false},
		{"26001",
		 {400, R"({"code":26001,"message":"service stopped"})"},
		 {{"code", 26001}, {"message", "service stopped"}},
		 true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		QFile::remove(thumbnail_file());
		backend.clearScripts();
		backend.script(k_config_path, {c.reply});
		storeSession({{"token", "tok-1234abcd"},
			      {"QUIB_SES", "QUIB_SES=ses-5678efgh"},
			      {"ZORP_service_id", "svc-31"},
			      {"profileThumbnailUrl", stub->baseUrl() + picture}});
		const int before = int(backend.requestsTo(k_config_path).size());

		EXPECT_EQ(fetch(), 1);

		const auto sent = backend.requestsTo(k_config_path).mid(before);
		ASSERT_EQ(sent.size(), 1);
		EXPECT_TRUE(sent[0].signatureOk);
		EXPECT_EQ(sent[0].headers.value("cookie"), "QUIB_SES=ses-5678efgh");
		EXPECT_EQ(handler()->getZRB2BServiceConfig(), c.config);
		EXPECT_EQ(handler()->isZRB2BServiceErrorState(), c.errorState);
		EXPECT_TRUE(QFileInfo::exists(thumbnail_file())) << "the thumbnail is saved all the same";
	}
	EXPECT_EQ(countMessages("get zorp service data failed."), 3);
}

TEST_F(ThumbnailTest, WithNeitherToFetchItReturnsAtOnce)
{
	useBackend();
	storeSession({{"token", "tok-1234abcd"}});
	EXPECT_EQ(fetch(), 1);
	EXPECT_TRUE(backend.requests().isEmpty());
	EXPECT_TRUE(stub->requests().isEmpty());
	EXPECT_FALSE(hasMessage("get thumbnail and service config res finished"));
}

} // namespace
} // namespace login_test
