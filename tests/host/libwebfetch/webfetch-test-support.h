#pragma once
// Shared helpers of the libwebfetch tests: a recorder for callbacks that may
// run on any thread, a server that accepts and never answers, and a fixture
// with a local HTTP server.

#include <libwebfetch/webfetch.h>

#include <harness/http-server.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <chrono>
#include <memory>
#include <mutex>
#include <ostream>

// Readable bodies in failure messages (texts print so for every test).
inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
	*out << '"' << bytes.toStdString() << '"';
}

namespace webfetch_test {

using namespace std::chrono_literals;

// Kept alive by the callbacks themselves, so a late one never finds it gone.
class Calls {
public:
	static std::shared_ptr<Calls> make() { return std::make_shared<Calls>(); }

	// The request with okResult, failResult and result recording here.
	static vto::http::Request track(const std::shared_ptr<Calls> &calls, vto::http::Request request);

	QList<vto::http::Reply> ok() const;
	QList<vto::http::Reply> fail() const;
	QList<vto::http::Reply> any() const;
	QList<QThread *> threads() const;
	int finished() const;
	// Waits until result ran `count` times.
	bool waitFinished(int count = 1, std::chrono::milliseconds timeout = 5s) const;

private:
	void record(QList<vto::http::Reply> Calls::*list, const vto::http::Reply &reply);

	mutable std::mutex mutex;
	QList<vto::http::Reply> okReplies, failReplies, anyReplies;
	QList<QThread *> callbackThreads;
};

// Takes connections on 127.0.0.1 and never writes a byte back.
class SilentServer {
public:
	SilentServer();
	int port() const;
	QUrl url(const QString &path) const;
	int connections() const;

private:
	QTcpServer server;
	QList<QTcpSocket *> sockets;
};

class WebfetchTest : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;
	QUrl url(const QString &path) const;

	vto::test::LocalHttpServer server;
};

} // namespace webfetch_test
