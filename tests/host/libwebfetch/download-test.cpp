// Downloads saved to a file: only a whole 2xx body replaces it.

#include "webfetch-test-support.h"

#include <QDir>
#include <QFile>

#include <string>

namespace webfetch_test {
namespace {

using vto::http::Reply;
using vto::http::Request;

QByteArray payload()
{
	QByteArray bytes;
	for (int i = 0; i < 300000; ++i)
		bytes.append(char(i * 7 % 251));
	return bytes;
}

struct DownloadCase {
	const char *name;
	const char *path;
	bool blockFolder; // a plain file where the target's folder should be
	bool ok;
	bool oldFileKept;
};

void PrintTo(const DownloadCase &c, std::ostream *out)
{
	*out << c.name;
}

class DownloadTest : public WebfetchTest, public testing::WithParamInterface<DownloadCase> {};

TEST_P(DownloadTest, SavesOnlyACompleteSuccessfulBody)
{
	const DownloadCase &c = GetParam();
	server.route("/files/video.bin", [](const QHttpServerRequest &) {
		return QHttpServerResponse("application/octet-stream", payload());
	});
	const QString dir = vto::test::makeTempDir("download");
	const QString target = dir + "/sub/saved.bin";
	if (c.blockFolder)
		ASSERT_TRUE(vto::test::writeFile(dir + "/sub", "not a folder"));
	else
		ASSERT_TRUE(vto::test::writeFile(target, "old"));

	auto calls = Calls::make();
	vto::http::request(Calls::track(calls, Request().url(url(c.path)).saveFilePath(target)));
	ASSERT_TRUE(calls->waitFinished());
	const Reply reply = calls->any().first();

	EXPECT_EQ(calls->ok().size(), c.ok ? 1 : 0);
	EXPECT_EQ(reply.isDownloadOk(), c.ok);
	EXPECT_EQ(reply.downloadFilePath(), target);
	if (c.ok) {
		EXPECT_EQ(vto::test::readFile(target), payload());
		EXPECT_TRUE(reply.data().isEmpty());
	}
	if (c.oldFileKept) {
		EXPECT_EQ(vto::test::readFile(target), "old");
	}
	if (c.blockFolder) {
		EXPECT_NE(reply.error(), QNetworkReply::NoError);
	}
	// The atomic writer leaves no partial file beside the target.
	if (!c.blockFolder) {
		EXPECT_EQ(QDir(dir + "/sub").entryList(QDir::Files), QStringList{"saved.bin"});
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, DownloadTest,
			 testing::Values(DownloadCase{"Saved", "/files/video.bin", false, true, false},
					 DownloadCase{"NotFoundKeepsOldFile", "/files/missing.bin", false, false, true},
					 DownloadCase{"UnwritableFolder", "/files/video.bin", true, false, false}),
			 [](const testing::TestParamInfo<DownloadCase> &info) { return std::string(info.param.name); });

TEST_F(WebfetchTest, DownloadIntoSaveDirTakesTheUrlsFileName)
{
	server.route("/files/cover.png",
		     [](const QHttpServerRequest &) { return QHttpServerResponse("image/png", "PNG!"); });
	const QString dir = vto::test::makeTempDir("savedir");
	auto calls = Calls::make();
	vto::http::request(Calls::track(calls, Request().url(url("/files/cover.png?v=2")).saveDir(dir)));
	ASSERT_TRUE(calls->waitFinished());
	ASSERT_EQ(calls->ok().size(), 1);
	EXPECT_EQ(calls->ok().first().downloadFilePath(), dir + "/cover.png");
	EXPECT_EQ(vto::test::readFile(dir + "/cover.png"), "PNG!");
}

} // namespace
} // namespace webfetch_test
