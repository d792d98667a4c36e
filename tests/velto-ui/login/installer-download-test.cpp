// The installer download from a local file server: its states and byte
// counts, a connection lost mid-body, an earlier download, cancelling, and
// the addresses it refuses.

#include "login-test-support.hpp"

#include "velto-login/VTOLoginDataHandler.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/cancel.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <memory>
#include <mutex>
#include <tuple>

using namespace std::chrono_literals;

namespace login_test {
namespace {

constexpr qint64 k_size = 300000;

QByteArray installer_bytes()
{
	QByteArray bytes;
	bytes.reserve(k_size);
	for (qint64 i = 0; i < k_size; ++i)
		bytes.append(char(i * 13 % 253));
	return bytes;
}

// Answers "/files/<name>" whole, "/drop/<name>" with a third of the body and
// then a closed connection, "/hold/<name>" with a sixth and then silence.
class FileServer {
public:
	FileServer()
	{
		QObject::connect(&server, &QTcpServer::newConnection, [this] {
			while (QTcpSocket *socket = server.nextPendingConnection()) {
				QObject::connect(socket, &QTcpSocket::readyRead, socket,
						 [this, socket] { serve(socket); });
			}
		});
		server.listen(QHostAddress::LocalHost, 0);
	}

	QString url(const QString &path) const
	{
		return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
	}
	int requests() const { return int(seen.size()); }
	QByteArray lastHeaders() const { return seen.isEmpty() ? QByteArray() : seen.last(); }

private:
	void serve(QTcpSocket *socket)
	{
		QByteArray &buffer = pending[socket];
		buffer += socket->readAll();
		if (!buffer.contains("\r\n\r\n"))
			return;
		seen.append(buffer.toLower());
		const QByteArray path = buffer.split(' ').value(1);
		const QByteArray body = installer_bytes();
		QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
				  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
		if (path.startsWith("/files/")) {
			socket->write(head + body);
			socket->disconnectFromHost();
		} else if (path.startsWith("/drop/")) {
			socket->write(head + body.left(body.size() / 3));
			socket->flush();
			socket->disconnectFromHost();
		} else {
			socket->write(head + body.left(body.size() / 6));
			socket->flush();
		}
	}

	QTcpServer server;
	QMap<QTcpSocket *, QByteArray> pending;
	QList<QByteArray> seen;
};

using State = std::tuple<qint64, qint64, int>;

class States {
public:
	VTOLoginDataHandler::UpdateDownloadCallback callback()
	{
		return [this](qint64 downloaded, qint64 total, int state) {
			std::lock_guard lock(mutex);
			all.append({downloaded, total, state});
		};
	}
	QList<State> list() const
	{
		std::lock_guard lock(mutex);
		return all;
	}
	bool waitFor(int state) const
	{
		return vto::test::waitUntil(
			[&] {
				for (const State &s : list())
					if (std::get<2>(s) == state)
						return true;
				return false;
			},
			10s);
	}
	int last() const { return list().isEmpty() ? 0 : std::get<2>(list().last()); }

private:
	mutable std::mutex mutex;
	QList<State> all;
};

class InstallerDownloadTest : public LoginTest {
protected:
	void SetUp() override
	{
		LoginTest::SetUp();
		// Its sockets need the application's event loop, made by the base.
		files = std::make_unique<FileServer>();
		// The file server is the update host.
		useSettings("[backend]\nnet_request_timeout_ms=5000\n[update]\nhost=127.0.0.1\n");
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.append(request);
			return request.defaultButton;
		});
	}

	QString updates() const { return dataRoot() + "/updates"; }
	QStringList updateFiles() const { return QDir(updates()).entryList(QDir::Files | QDir::Hidden); }
	static VTOLoginDataHandler *handler() { return VTOLoginDataHandler::instance(); }

	std::unique_ptr<FileServer> files;
	QObject owner;
	QList<vto::alerts::AlertRequest> alerts;
};

TEST_F(InstallerDownloadTest, ReportsProgressThenReadyWithTheBytes)
{
	States states;
	handler()->startDownloadNewPackage(states.callback(), files->url("/files/VeltoCast-4.4.3.700.deb"), "KR",
					   &owner);
	ASSERT_TRUE(states.waitFor(1));
	const QList<State> all = states.list();
	ASSERT_GE(all.size(), 2);
	EXPECT_EQ(all.last(), State(k_size, k_size, 1));
	qint64 previous = 0;
	for (int i = 0; i + 1 < all.size(); ++i) {
		const auto [downloaded, total, state] = all[i];
		EXPECT_EQ(state, 3) << "every report before the last is progress";
		EXPECT_GE(downloaded, previous);
		EXPECT_EQ(total, k_size);
		previous = downloaded;
	}
	const QString target = updates() + "/VeltoCast-4.4.3.700.deb";
	EXPECT_EQ(vto::test::readFile(target), installer_bytes());
	EXPECT_EQ(handler()->getDownloadedPackagePath(), target);
	EXPECT_EQ(updateFiles(), QStringList{"VeltoCast-4.4.3.700.deb"});
	EXPECT_TRUE(files->lastHeaders().contains("\r\ngcc: kr\r\n"));
	EXPECT_TRUE(alerts.isEmpty());
	// Nothing downloaded is started, nor made startable.
	const QFile::Permissions exec = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ExeUser;
	EXPECT_EQ(QFileInfo(target).permissions() & exec, QFile::Permissions());

	// A second call finds the file and asks nobody.
	States again;
	const int before = files->requests();
	handler()->startDownloadNewPackage(again.callback(), files->url("/files/VeltoCast-4.4.3.700.deb"), "KR",
					   &owner);
	EXPECT_EQ(again.list(), QList<State>{State(1, 1, 1)}) << "at once, before the call returns";
	EXPECT_EQ(files->requests(), before);
}

TEST_F(InstallerDownloadTest, ALostConnectionLeavesNoFileAndAlerts)
{
	States states;
	handler()->startDownloadNewPackage(states.callback(), files->url("/drop/VeltoCast-4.4.3.700.deb"), "KR",
					   &owner);
	ASSERT_TRUE(states.waitFor(2));
	EXPECT_EQ(states.list().last(), State(1, 1, 2));
	EXPECT_FALSE(QFileInfo::exists(updates() + "/VeltoCast-4.4.3.700.deb"));
	EXPECT_TRUE(updateFiles().isEmpty()) << updateFiles().join(", ").toStdString();
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_EQ(alerts[0].kind, "warning");
	EXPECT_TRUE(handler()->getDownloadedPackagePath().isEmpty());

	// So the next call downloads again rather than taking a partial file.
	States next;
	handler()->startDownloadNewPackage(next.callback(), files->url("/files/VeltoCast-4.4.3.700.deb"), "KR", &owner);
	ASSERT_TRUE(next.waitFor(1));
	EXPECT_EQ(vto::test::readFile(updates() + "/VeltoCast-4.4.3.700.deb"), installer_bytes());
}

TEST_F(InstallerDownloadTest, CancellingTwiceAbortsOnceAndReportsCancelled)
{
	QSignalSpy cancels(handler()->cancelObject(), &VTOCancel::cancelSignal);
	States states;
	handler()->startDownloadNewPackage(states.callback(), files->url("/hold/VeltoCast-4.4.3.700.deb"), "KR",
					   &owner);
	ASSERT_TRUE(states.waitFor(3));
	handler()->cancelUpdateDownload();
	handler()->cancelUpdateDownload();
	ASSERT_TRUE(states.waitFor(4));
	EXPECT_EQ(states.list().last(), State(1, 1, 4));
	ASSERT_EQ(cancels.size(), 1);
	EXPECT_EQ(cancels[0][0].toBool(), true);
	EXPECT_TRUE(alerts.isEmpty()) << "a cancelled download is no error";
	EXPECT_TRUE(updateFiles().isEmpty());

	// The next download clears the request and tells the listeners so.
	States next;
	handler()->startDownloadNewPackage(next.callback(), files->url("/files/VeltoCast-4.4.3.700.deb"), "KR", &owner);
	ASSERT_EQ(cancels.size(), 2);
	EXPECT_EQ(cancels[1][0].toBool(), false);
	ASSERT_TRUE(next.waitFor(1));
}

TEST_F(InstallerDownloadTest, UnsafeAddressesAreRefusedWithoutARequest)
{
	const char *refused[] = {
		"http://updates.example.com/VeltoCast-4.4.3.700.deb", // http off the loopback
		"https://updates.example.com/files/..",               // no file name to save under
		"https://updates.example.com/",
		"ftp://127.0.0.1/VeltoCast-4.4.3.700.deb",
		"not a url",
		// Any https host but the update host.
		"https://updates.example.com/a/VeltoCast.deb",
		"http://localhost/x.deb",
		"https://127.0.0.1.evil.example/VeltoCast.deb",
		"https://evil.example/127.0.0.1/VeltoCast.deb",
		"https://127.0.0.1@evil.example/VeltoCast.deb",
	};
	for (const char *url : refused) {
		SCOPED_TRACE(url);
		EXPECT_FALSE(VTOLoginDataHandler::isSafeInstallerUrl(url));
		States states;
		handler()->startDownloadNewPackage(states.callback(), url, "KR", &owner);
		EXPECT_EQ(states.list(), QList<State>{State(1, 1, 2)});
	}
	EXPECT_EQ(alerts.size(), int(std::size(refused)));
	EXPECT_FALSE(QFileInfo::exists(dataRoot() + "/..")) << "nothing written beside the data folder";
	EXPECT_TRUE(updateFiles().isEmpty());
	for (const char *url : {"http://127.0.0.1:8080/x.deb", "https://127.0.0.1/a/VeltoCast.deb"}) {
		SCOPED_TRACE(url);
		EXPECT_TRUE(VTOLoginDataHandler::isSafeInstallerUrl(url));
	}
}

// The update host is a setting, with or without a port; without one no
// installer is downloaded at all.
TEST_F(InstallerDownloadTest, OnlyTheConfiguredUpdateHostIsAccepted)
{
	const struct {
		const char *host;
		const char *url;
		bool accepted;
	} cases[] = {
		{"updates.example.com", "https://updates.example.com/a/VeltoCast.deb", true},
		{"updates.example.com", "https://UPDATES.example.com/a/VeltoCast.deb", true},
		{"UPDATES.example.com", "https://updates.example.com/a/VeltoCast.deb", true},
		{"updates.example.com", "https://cdn.example.com/a/VeltoCast.deb", false},
		{"updates.example.com", "https://updates.example.com.evil.example/VeltoCast.deb", false},
		{"updates.example.com:8443", "https://updates.example.com:8443/VeltoCast.deb", true},
		{"updates.example.com:8443", "https://updates.example.com/VeltoCast.deb", false},
		{"", "https://updates.example.com/a/VeltoCast.deb", false},
		{"", "http://127.0.0.1:8080/x.deb", false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.host) + " " + c.url);
		useSettings("[update]\nhost=" + QByteArray(c.host) + "\n");
		QString why;
		EXPECT_EQ(VTOLoginDataHandler::isSafeInstallerUrl(c.url, &why), c.accepted) << why.toStdString();
	}
	// Refused before any request, with the download's alert.
	useSettings("[update]\nhost=updates.example.com\n");
	States states;
	handler()->startDownloadNewPackage(states.callback(), files->url("/files/VeltoCast-4.4.3.700.deb"), "KR",
					   &owner);
	EXPECT_EQ(states.list(), QList<State>{State(1, 1, 2)});
	EXPECT_EQ(alerts.size(), 1);
	EXPECT_EQ(files->requests(), 0);
	EXPECT_TRUE(updateFiles().isEmpty());
}

TEST_F(InstallerDownloadTest, AnOverridesFileUrlIsCheckedLikeAnyOther)
{
	const QJsonObject override{{"version", "4.4.3"},
				   {"fileUrl", "http://updates.example.com/VeltoCast-4.4.3.700.deb"},
				   {"updateType", "FORCE"}};
	QSettings("TORVU Corporation", "Velto Cast")
		.setValue("UpdateSpecifyApi", QString::fromUtf8(QJsonDocument(override).toJson()));
	ASSERT_TRUE(handler()->applyUpdateOverride());
	ASSERT_EQ(handler()->getUpdateResult(), 1);

	States states;
	handler()->startDownloadNewPackage(states.callback(), handler()->getUpdateFileUrl(), "KR", &owner);
	EXPECT_EQ(states.list(), QList<State>{State(1, 1, 2)});
	EXPECT_EQ(files->requests(), 0);
	EXPECT_TRUE(updateFiles().isEmpty());
}

} // namespace
} // namespace login_test
