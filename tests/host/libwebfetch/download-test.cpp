// Downloads saved to a file: only a whole 2xx body replaces it.

#include "webfetch-test-support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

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

// Answers each connection in turn from a script: a step closes it unanswered
// or sends a reply whose body stops at `sent` of the `said` bytes its head
// promises, then closes.
class CuttingServer {
public:
	struct Step {
		bool answer;
		int said, sent;
		bool deflated = false; // the whole body, sent deflated
	};

	explicit CuttingServer(QList<Step> steps) : steps(std::move(steps))
	{
		QObject::connect(&server, &QTcpServer::newConnection, [this] {
			while (QTcpSocket *socket = server.nextPendingConnection()) {
				QObject::connect(socket, &QTcpSocket::readyRead, socket,
						 [this, socket] { serve(socket); });
			}
		});
		server.listen(QHostAddress::LocalHost, 0);
	}

	QUrl url() const
	{
		return QUrl(QStringLiteral("http://127.0.0.1:%1/files/video.bin").arg(server.serverPort()));
	}
	int connections() const { return served; }

private:
	void serve(QTcpSocket *socket)
	{
		QByteArray &request = pending[socket];
		request += socket->readAll();
		if (!request.contains("\r\n\r\n") || answered.contains(socket))
			return;
		answered.insert(socket);
		// Connections past the script get its last step.
		const Step step = steps.value(served++, steps.last());
		if (step.answer) {
			// qCompress gives a zlib stream after a four-byte length.
			const QByteArray body = step.deflated ? qCompress(payload()).mid(4) : payload().left(step.sent);
			const QByteArray said = QByteArray::number(step.deflated ? body.size() : step.said);
			socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
				      said + (step.deflated ? "\r\nContent-Encoding: deflate" : "") +
				      "\r\nConnection: close\r\n\r\n" + body);
			socket->flush();
		}
		socket->disconnectFromHost();
	}

	QTcpServer server;
	QList<Step> steps;
	QMap<QTcpSocket *, QByteArray> pending;
	QSet<QTcpSocket *> answered;
	int served = 0;
};

struct CutCase {
	const char *name;
	QList<CuttingServer::Step> steps;
	bool ok = false;
};

void PrintTo(const CutCase &c, std::ostream *out)
{
	*out << c.name;
}

class CutDownloadTest : public WebfetchTest, public testing::WithParamInterface<CutCase> {};

// However the network layer reports a body that stops short, a download
// never takes it for the whole file; a decoded body is measured by what it
// decodes to.
TEST_P(CutDownloadTest, ABodyShorterThanItsLengthFailsAndKeepsTheOldFile)
{
	const bool ok = GetParam().ok;
	CuttingServer cutting(GetParam().steps);
	const QString dir = vto::test::makeTempDir("cut");
	const QString target = dir + "/saved.bin";
	ASSERT_TRUE(vto::test::writeFile(target, "old"));

	auto calls = Calls::make();
	vto::http::request(Calls::track(calls, Request().url(cutting.url()).saveFilePath(target)));
	ASSERT_TRUE(calls->waitFinished());
	const Reply reply = calls->any().first();

	EXPECT_EQ(calls->ok().size(), ok ? 1 : 0) << cutting.connections() << " connection(s)";
	EXPECT_EQ(reply.isDownloadOk(), ok);
	EXPECT_EQ(reply.error() == QNetworkReply::NoError, ok) << reply.errorString().toStdString();
	EXPECT_EQ(vto::test::readFile(target), ok ? payload() : QByteArray("old"));
	EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"saved.bin"});
}

INSTANTIATE_TEST_SUITE_P(
	Cases, CutDownloadTest,
	testing::Values(CutCase{"CutAfterAThird", {{true, 300000, 100000}}},
			// The network layer sends the request again on a new connection
			// when the first closes before any answer.
			CutCase{"FirstClosedUnansweredThenCut", {{false, 0, 0}, {true, 300000, 100000}}},
			CutCase{"HeadOnly", {{true, 300000, 0}}}, CutCase{"DeflatedWhole", {{true, 0, 0, true}}, true}),
	[](const testing::TestParamInfo<CutCase> &info) { return std::string(info.param.name); });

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

TEST_F(WebfetchTest, PrefixedDownloadsNameOneFilePerUrlInsideTheFolder)
{
	for (const QString name : {"a.png", "emblem", "b.png"})
		server.route("/files/" + name, [name](const QHttpServerRequest &request) {
			return QHttpServerResponse("image/png", (name + "?" + request.query().toString()).toUtf8());
		});
	const QString dir = vto::test::makeTempDir("prefixed");
	auto fetch = [&](const QString &path, const QString &prefix) {
		auto calls = Calls::make();
		vto::http::request(Calls::track(
			calls, Request().url(url(path)).forDownload(true).saveDir(dir).saveFileNamePrefix(prefix)));
		EXPECT_TRUE(calls->waitFinished());
		EXPECT_EQ(calls->ok().size(), 1) << path.toStdString();
		return calls->ok().isEmpty() ? QString() : calls->ok().first().downloadFilePath();
	};
	const QString first = fetch("/files/a.png?v=1", "torvutv-");
	const QString again = fetch("/files/a.png?v=1", "torvutv-");
	const QString other = fetch("/files/a.png?v=2", "torvutv-");
	const QString bare = fetch("/files/emblem", "torvutv-");
	// A prefix cannot lead the file out of the folder.
	const QString escaping = fetch("/files/b.png", "../x/");

	for (const QString &path : {first, other, bare, escaping}) {
		SCOPED_TRACE(path.toStdString());
		EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(dir).absoluteFilePath());
		EXPECT_TRUE(QFile::exists(path));
	}
	EXPECT_TRUE(QFileInfo(first).fileName().startsWith("torvutv-"));
	EXPECT_TRUE(first.endsWith(".png"));
	EXPECT_EQ(again, first);
	EXPECT_NE(other, first);
	EXPECT_EQ(vto::test::readFile(other), "a.png?v=2");
	EXPECT_FALSE(QFileInfo(bare).fileName().contains('.'));
	EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

} // namespace
} // namespace webfetch_test
