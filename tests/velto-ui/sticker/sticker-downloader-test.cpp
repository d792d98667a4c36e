// The reaction-sticker panel's downloader against a local server that
// answers with raw bytes: local copies, the offline retry list, redirects,
// bodies cut short, the names files are saved under, and the final stop.

#include "giphy/giphy-test-support.hpp"
#include "sticker/VTOFileDownloader.h"

#include <harness/test-env.h>
#include <libbasekit/network-state.h>
#include <libwebfetch/reply.h>
#include <libwebfetch/request.h>
#include <libwebfetch/webfetch.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Answers GET requests by path with the bytes a case set; a path without an
// answer is held until answer() gives one.
class RawStickerServer : public QObject {
public:
	bool start()
	{
		connect(&server, &QTcpServer::newConnection, this, [this] {
			// One newConnection signal can stand for several waiting sockets, so the loop takes
			// them until nextPendingConnection() returns null.
			while (QTcpSocket *socket = server.nextPendingConnection()) {
				// Each socket becomes a child of this object instead of the QTcpServer. Nothing
				// here deletes one earlier, so the raw pointers kept in buffers and held stay
				// valid for this object's whole life.
				socket->setParent(this);
				connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
			}
		});
		// No port is named, so the system picks a free one. url() reads it back, and is therefore
		// useful only after start() has succeeded.
		return server.listen(QHostAddress::LocalHost);
	}
	QString url(const QString &path) const
	{
		// The path must be put in last. One such as "/x/..%2F..%2Fevil.png" contains "%2", which a
		// later arg() would take for a place marker.
		return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
	}
	// Serves requests that arrive from now on. Sockets already held for the path stay held;
	// answer() is what releases them.
	void set(const QString &path, const QByteArray &raw) { answers[path] = raw; }
	static QByteArray ok(const QByteArray &body)
	{
		return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
		       "\r\nConnection: close\r\n\r\n" + body;
	}
	// Stores the answer for later requests as well as sending it to each socket held for the path.
	// The held entries are then dropped, so that no socket is written to twice.
	void answer(const QString &path, const QByteArray &raw)
	{
		answers[path] = raw;
		for (QTcpSocket *socket : held.values(path))
			send(socket, raw);
		held.remove(path);
	}
	int hits(const QString &path) const { return counts.value(path); }

private:
	void read(QTcpSocket *socket)
	{
		// A request may arrive in several pieces, so the bytes gather per socket until the blank
		// line that ends the headers.
		QByteArray &buffer = buffers[socket];
		buffer += socket->readAll();
		if (!buffer.contains("\r\n\r\n"))
			return;
		// The second word of "GET /a/pic.png HTTP/1.1" is the path. Percent escapes are left as
		// sent, so set(), answer() and hits() need the encoded form.
		const QString path = QString::fromLatin1(buffer.split(' ').value(1));
		buffer.clear();
		// Counted before it is known whether there is an answer, so a held request shows up in
		// hits() too. The stop case relies on that to know its request has arrived.
		++counts[path];
		if (answers.contains(path))
			send(socket, answers.value(path));
		else
			held.insert(path, socket);
	}
	static void send(QTcpSocket *socket, const QByteArray &raw)
	{
		socket->write(raw);
		// Qt closes the socket only once the bytes waiting to be written have gone out, so the
		// answer is not lost by closing straight after write().
		socket->disconnectFromHost();
	}

	QTcpServer server;
	QMap<QString, QByteArray> answers;
	QMap<QTcpSocket *, QByteArray> buffers;
	QMultiMap<QString, QTcpSocket *> held;
	QMap<QString, int> counts;
};

// What one round of a case heard: callbacks from resultCallback, data from dataCallback, signalled
// from the downloadResult signal. order holds "data", "result" and "signal" in the sequence they
// came.
struct Reports {
	QList<TaskResponData> callbacks;
	QList<QByteArray> data;
	QList<TaskResponData> signalled;
	QStringList order;
};

class StickerDownloader : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		user = vto::test::useCaseUserFolder();
		saveDir = user + "/VeltoCast/velto_sticker/cache/";
		ASSERT_TRUE(server.start());
		downloader = VTOFileDownloader::instance();
		// The lambda looks up reports when the signal comes, so a case that swaps in a new Reports
		// gets later signals there. A task's callbacks keep the one that was current when task()
		// built it.
		connection = QObject::connect(downloader, &VTOFileDownloader::downloadResult, &server,
					      [this](const TaskResponData &r) {
						      reports->signalled.append(r);
						      reports->order.append("signal");
					      });
	}
	void TearDown() override
	{
		// The downloader is shared through instance() and the lambda captures this fixture, so the
		// connection must not outlast the case.
		QObject::disconnect(connection);
		vto::NetworkState::instance()->reportAvailability(true);
		// Nothing a case queued may run in the next one.
		EXPECT_TRUE(downloader->RetryList().isEmpty());
	}
	DownloadTaskData task(const QString &path, bool withData = false)
	{
		DownloadTaskData t;
		t.url = server.url(path);
		t.saveDir = saveDir;
		// The callbacks own a share of the Reports and don't touch the fixture, so one that runs
		// late still writes to a living object.
		std::shared_ptr<Reports> r = reports;
		t.resultCallback = [r](const TaskResponData &res) {
			r->callbacks.append(res);
			r->order.append("result");
		};
		if (withData)
			t.dataCallback = [r](const QByteArray &bytes, const TaskResponData &) {
				r->data.append(bytes);
				r->order.append("data");
			};
		return t;
	}
	bool waitSignals(int n)
	{
		// n is the total since the current Reports was made, not the number of further signals.
		return vto::test::waitUntil([&] { return reports->signalled.size() >= n; }, 10s);
	}

	RawStickerServer server;
	VTOFileDownloader *downloader = nullptr;
	std::shared_ptr<Reports> reports = std::make_shared<Reports>();
	QMetaObject::Connection connection;
	QString user;
	QString saveDir;
};

TEST_F(StickerDownloader, APresentFileIsAnsweredWithoutARequestEvenOffline)
{
	ASSERT_TRUE(vto::test::writeFile(saveDir + "thumb.png", "local bytes"));
	for (bool online : {true, false}) {
		SCOPED_TRACE(online ? "online" : "offline");
		vto::NetworkState::instance()->reportAvailability(online);
		// A new Reports for each round keeps the counts and index 0 below meaningful. It has to be
		// in place before task(), which captures it.
		reports = std::make_shared<Reports>();
		// With false a file already in saveDir is the answer. ABodyCutShortFailsAndKeepsTheOldFile
		// passes true with a file present, and there the request does go out.
		downloader->Start(task("/x/thumb.png", true), false);
		// Checked without waiting: a local file is reported before Start() returns.
		ASSERT_EQ(reports->signalled.size(), 1);
		EXPECT_EQ(reports->signalled[0].resultCode, 0);
		EXPECT_EQ(QFileInfo(reports->signalled[0].filePath).canonicalFilePath(),
			  QFileInfo(saveDir + "thumb.png").canonicalFilePath());
		ASSERT_EQ(reports->callbacks.size(), 1);
		EXPECT_EQ(reports->data, QList<QByteArray>{"local bytes"});
		EXPECT_EQ(reports->order, QStringList({"data", "result", "signal"}));
	}
	EXPECT_EQ(server.hits("/x/thumb.png"), 0);
	EXPECT_TRUE(downloader->RetryList().isEmpty());
}

TEST_F(StickerDownloader, OfflineTasksQueueOncePerAttemptAndRunOnceWhenTheNetworkReturns)
{
	server.set("/a/pic.png", RawStickerServer::ok("PNGDATA"));
	vto::NetworkState::instance()->reportAvailability(false);
	DownloadTaskData noRetry = task("/a/pic.png");
	noRetry.needRetry = false;
	downloader->Start(noRetry, true);
	// The offline failure is also reported inside Start(), so this needs no wait.
	ASSERT_EQ(reports->signalled.size(), 1);
	EXPECT_EQ(reports->signalled[0].resultCode, 1);
	EXPECT_EQ(reports->signalled[0].errorMsg, "Network is not accessible");
	EXPECT_TRUE(downloader->RetryList().isEmpty());

	downloader->Start(task("/a/pic.png"), false);
	EXPECT_EQ(downloader->RetryList().size(), 1);
	ASSERT_EQ(reports->callbacks.size(), 2);
	EXPECT_EQ(reports->callbacks[1].errorMsg, "Network is not accessible");

	vto::NetworkState::instance()->reportAvailability(true);
	// Two signals came from the offline failures above; the third is the queued task, run when the
	// network returned.
	ASSERT_TRUE(waitSignals(3));
	EXPECT_EQ(reports->signalled[2].resultCode, 0);
	EXPECT_EQ(reports->signalled[2].filePath, QDir::cleanPath(saveDir + "pic.png"));
	EXPECT_EQ(vto::test::readFile(saveDir + "pic.png"), "PNGDATA");
	// A single request, although two tasks were started: the one with needRetry false was not
	// kept.
	EXPECT_EQ(server.hits("/a/pic.png"), 1);
	EXPECT_TRUE(downloader->RetryList().isEmpty());
}

TEST_F(StickerDownloader, ARedirectFailsAndIsNotRetried)
{
	server.set("/moved.png", "HTTP/1.1 302 Found\r\nLocation: " + server.url("/target.png").toUtf8() +
					 "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
	server.set("/target.png", RawStickerServer::ok("T"));
	downloader->Start(task("/moved.png"), true);
	ASSERT_TRUE(waitSignals(1));
	EXPECT_EQ(reports->signalled[0].resultCode, 1);
	EXPECT_EQ(reports->signalled[0].errorMsg, "Request was redirected.");
	// The target has an answer ready, so following the redirect would have worked and been counted
	// here.
	EXPECT_EQ(server.hits("/target.png"), 0);
	EXPECT_FALSE(QFileInfo::exists(saveDir + "moved.png"));
	// needRetry has its default, with which an offline task queues, so it is the kind of failure
	// that keeps this one out of the list.
	EXPECT_TRUE(downloader->RetryList().isEmpty());
}

TEST_F(StickerDownloader, ABodyCutShortFailsAndKeepsTheOldFile)
{
	ASSERT_TRUE(vto::test::writeFile(saveDir + "cut.png", "old"));
	// The header announces 100 bytes and the body has 10 before the connection closes.
	server.set("/cut.png", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly ten b");
	DownloadTaskData t = task("/cut.png");
	t.needRetry = false;
	downloader->Start(t, true);
	ASSERT_TRUE(waitSignals(1));
	EXPECT_EQ(reports->signalled[0].resultCode, 1);
	EXPECT_TRUE(reports->signalled[0].filePath.isEmpty());
	EXPECT_EQ(vto::test::readFile(saveDir + "cut.png"), "old");
	// The old file is the only one in the folder, so no partly written file is left beside it.
	EXPECT_EQ(QDir(saveDir).entryList(QDir::Files), QStringList{"cut.png"});
}

TEST_F(StickerDownloader, ADataCallbackGetsTheBytesAndNoFileIsWritten)
{
	server.set("/d/t.png", RawStickerServer::ok("thumbnail"));
	downloader->Start(task("/d/t.png", true), true);
	ASSERT_TRUE(waitSignals(1));
	EXPECT_EQ(reports->signalled[0].resultCode, 0);
	EXPECT_EQ(reports->data, QList<QByteArray>{"thumbnail"});
	// After a download the data callback takes the place of the result callback, while a file
	// found locally calls both. The signal comes in either case.
	EXPECT_TRUE(reports->callbacks.isEmpty());
	EXPECT_FALSE(QFileInfo::exists(saveDir + "t.png"));
}

TEST_F(StickerDownloader, FileNamesAreSinglePlainNamesInsideTheSaveFolder)
{
	struct Case {
		QString fileName;
		QString path;
		QString name; // empty: refused
	};
	// A given fileName takes its extension from the URL: "abc" with "picture.png" gives "abc.png",
	// and with "noext" it gives "abc." with the dot kept. Escapes count in decoded form, so "%2F",
	// "%5C" and "%00" are refused as a slash, a backslash and a null character.
	const Case cases[] = {
		{"abc", "/x/y/picture.png", "abc.png"},
		{"", "/x/y/picture.png", "picture.png"},
		{"abc", "/x/y/noext", "abc."},
		{"", "/x/..%2F..%2Fevil.png", ""},
		{"", "/x/a%5Cb.png", ""},
		{"", "/x/a%00b.png", ""},
		{"", "/x/", ""},
		{"../up", "/x/y/p.png", ""},
		{"a/b", "/x/y/p.png", ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE((c.fileName + " " + c.path).toStdString());
		DownloadTaskData t = task(c.path);
		t.fileName = c.fileName;
		EXPECT_EQ(VTOFileDownloader::LocalName(t), c.name);
		if (!c.name.isEmpty())
			continue;
		reports = std::make_shared<Reports>();
		// Built again because the first task's callback holds the earlier Reports, and its result
		// would not show in the new one.
		t = task(c.path);
		t.fileName = c.fileName;
		downloader->Start(t, true);
		ASSERT_EQ(reports->callbacks.size(), 1);
		EXPECT_EQ(reports->callbacks[0].resultCode, 1);
		EXPECT_FALSE(reports->callbacks[0].errorMsg.isEmpty());
	}
	// Refused names send nothing.
	EXPECT_EQ(server.hits("/x/a%5Cb.png"), 0);
	// saveDir is VeltoCast/velto_sticker/cache/, so two steps up from it would have put evil.png
	// here.
	EXPECT_FALSE(QFileInfo::exists(user + "/VeltoCast/evil.png"));

	server.set("/x/y/picture.png", RawStickerServer::ok("P"));
	DownloadTaskData named = task("/x/y/picture.png");
	named.fileName = "abc";
	downloader->Start(named, true);
	// The current Reports may already hold a signal from the last refused name, so the wait is for
	// one more than it has now.
	ASSERT_TRUE(waitSignals(int(reports->signalled.size()) + 1));
	EXPECT_EQ(reports->signalled.last().filePath, QDir::cleanPath(saveDir + "abc.png"));
	EXPECT_EQ(vto::test::readFile(saveDir + "abc.png"), "P");
}

TEST_F(StickerDownloader, RetryTasksRunsOnlyWhatTheFilterTakes)
{
	vto::NetworkState::instance()->reportAvailability(false);
	DownloadTaskData elsewhere = task("/e.png");
	elsewhere.saveDir = user + "/elsewhere/";
	downloader->Start(task("/s.png"), false);
	downloader->Start(elsewhere, false);
	ASSERT_EQ(downloader->RetryList().size(), 2);
	vto::NetworkState *network = vto::NetworkState::instance();
	// Still offline: the taken task queues again, the other stays.
	static QString wanted;
	wanted = saveDir;
	downloader->RetryTasks([](const DownloadTaskData &t) { return t.saveDir == wanted; });
	const QList<DownloadTaskData> left = downloader->RetryList();
	ASSERT_EQ(left.size(), 2);
	// The list was s.png, e.png. The filter took s.png, which failed offline again and went to the
	// end, so e.png is now first.
	EXPECT_EQ(left[0].saveDir, elsewhere.saveDir);
	EXPECT_EQ(left[1].saveDir, saveDir);
	network->reportAvailability(true);
	// The server reads requests from the event loop, so answers set before the wait below are in
	// time; without them the requests would be held.
	server.set("/s.png", RawStickerServer::ok("s"));
	server.set("/e.png", RawStickerServer::ok("e"));
	ASSERT_TRUE(vto::test::waitUntil([&] { return server.hits("/s.png") + server.hits("/e.png") == 2; }, 10s));
	// Two failures from Start(), one from the offline RetryTasks() and two downloads make five.
	ASSERT_TRUE(waitSignals(5));
	EXPECT_EQ(vto::test::readFile(saveDir + "s.png"), "s");
	EXPECT_EQ(vto::test::readFile(user + "/elsewhere/e.png"), "e");
}

TEST_F(StickerDownloader, ATimeOutIsReportedAsSuchAndNotQueued)
{
	const int standard = vto::http::standardTimeout();
	vto::http::setStandardTimeout(300);
	// Registered before the first check that can leave the case early, so the process-wide
	// time-out is put back whatever happens.
	vto::test::atCaseEnd([standard] { vto::http::setStandardTimeout(standard); });
	// "/slow.png" is never answered.
	downloader->Start(task("/slow.png"), true);
	ASSERT_TRUE(waitSignals(1));
	EXPECT_EQ(reports->signalled[0].resultCode, 1);
	// The field reads the other way round from a time-out flag: 0 means the request did time out.
	EXPECT_EQ(reports->signalled[0].notTimedOut, 0);
	EXPECT_EQ(reports->callbacks.size(), 1);
	EXPECT_TRUE(downloader->RetryList().isEmpty());
	EXPECT_FALSE(QFileInfo::exists(saveDir + "slow.png"));
}

TEST(StickerDownloaderStop, AfterTheStopAFinishedRequestReportsNothing)
{
	vto::test::app();
	const QString user = vto::test::useCaseUserFolder();
	RawStickerServer server;
	ASSERT_TRUE(server.start());
	VTOFileDownloader *downloader = VTOFileDownloader::instance();
	// Counts the signal and the callback together, so a report by either route fails the case.
	int reported = 0;
	QObject::connect(downloader, &VTOFileDownloader::downloadResult, &server,
			 [&](const TaskResponData &) { ++reported; });
	DownloadTaskData t;
	t.url = server.url("/held.png");
	t.saveDir = user + "/cache/";
	t.resultCallback = [&](const TaskResponData &) { ++reported; };
	downloader->Start(t, true);
	// The request must have reached the server before the stop; otherwise the case would not cover
	// one that finishes afterwards.
	ASSERT_TRUE(vto::test::waitUntil([&] { return server.hits("/held.png") == 1; }, 10s));
	downloader->StopInner();
	server.answer("/held.png", RawStickerServer::ok("late"));

	// A later request on the same path through the library: once it is
	// back, the held one has been delivered too.
	server.set("/after", RawStickerServer::ok("x"));
	bool after = false;
	vto::http::Request probe;
	probe.url(QUrl(server.url("/after"))).receiver(qApp).result([&](const vto::http::Reply &) { after = true; });
	vto::http::request(probe);
	ASSERT_TRUE(vto::test::waitUntil([&] { return after; }, 10s));
	EXPECT_EQ(reported, 0);
	EXPECT_FALSE(QFileInfo::exists(user + "/cache/held.png"));
}

} // namespace
