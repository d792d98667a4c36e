// Signed-out starts through the whole program entry in this process: the
// dialogs that come before the sign-in, in their order, and where leaving
// the login window leads. The user's part is played by a filter that sees
// each dialog appear.

#include "journal-records.hpp"
#include "program-entry.hpp"

#include "obs-app-engine.hpp"

#include "common/VTOWebPageOpener.h"
#include "frontend-api/VTONoticeHandler.h"
#include "frontend-api/VTONoticeView.h"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "obs-app.hpp"
#include "velto-login/VTOLoginDataHandler.h"
#include "velto-login/VTOLoginMainView.h"
#include "velto-login/ui/VTOUpdateTipView.h"

#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libbasekit/json-cbor.h>

#include <harness/test-env.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

using namespace std::chrono_literals;
using vto::test::Record;

namespace {

constexpr int k_timed_out = -1;
const QByteArray k_installer = "#!/bin/sh\ntouch \"$0.ran\"\n";

// Answers every GET on the loopback: the installer under its name, a small
// page for anything else. Made once the application object exists, which its
// sockets need; the paths asked for outlive it.
class FileServer : public QObject {
public:
	FileServer(QStringList &served, QObject *parent) : QObject(parent), paths(served)
	{
		connect(&server, &QTcpServer::newConnection, this, [this] {
			while (QTcpSocket *socket = server.nextPendingConnection()) {
				connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
					request += socket->readAll();
					if (!request.contains("\r\n\r\n"))
						return;
					const QByteArray line = request.left(request.indexOf("\r\n"));
					request.clear();
					paths.append(QString::fromLatin1(line.split(' ').value(1)));
					const QByteArray body =
						line.contains(".deb ") ? k_installer : QByteArray("<html>notes</html>");
					socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
						      "Connection: close\r\nContent-Length: " +
						      QByteArray::number(body.size()) + "\r\n\r\n" + body);
					socket->disconnectFromHost();
				});
				connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
			}
		});
	}
	bool listen() { return server.listen(QHostAddress::LocalHost, 0); }
	QString url(const QString &path) const
	{
		return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
	}

private:
	QStringList &paths;
	QTcpServer server;
	QByteArray request;
};

// What the user met, in order, and how they answered it.
class User : public QObject {
public:
	QStringList met;
	bool forcedTipHadOneButton = false;
	// Called as the main frame first shows, before its own start-up prompts.
	std::function<void()> frameShowing;

protected:
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (event->type() != QEvent::Show)
			return false;
		if (qobject_cast<VTOMainView *>(watched)) {
			if (frameShowing)
				std::exchange(frameShowing, nullptr)();
		} else if (auto *notice = qobject_cast<VTONoticeView *>(watched)) {
			met << "notice " + notice->title();
			QMetaObject::invokeMethod(notice, &QWidget::close, Qt::QueuedConnection);
		} else if (auto *tip = qobject_cast<VTOUpdateTipView *>(watched)) {
			auto *later = tip->findChild<QPushButton *>("nextUpdateBtn");
			auto *now = tip->findChild<QPushButton *>("nowUpdateBtn");
			if (!later || !now) {
				ADD_FAILURE() << "the tip has no buttons";
				return false;
			}
			met << QString("tip %1 %2").arg(tip->isForced() ? "forced" : "optional", tip->version());
			if (tip->isForced())
				forcedTipHadOneButton = later->isHidden() && !now->isHidden();
			QPushButton *choice = tip->isForced() ? now : later;
			QMetaObject::invokeMethod(choice, &QAbstractButton::click, Qt::QueuedConnection);
		} else if (auto *window = qobject_cast<VTOLoginMainView *>(watched)) {
			met << "window " + window->currentPage()->objectName();
			// Left from its caption, as a user who does not sign in would.
			if (window->currentPage()->objectName() == "loginView")
				QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
		}
		return false;
	}
};

struct Pending {
	bool forced = false;
	QString filePath;
	QString notesPath;
	// Filled by the run: the release-notes address and what the server was asked.
	QString notesUrl;
	QStringList served;
};

// velto_main with a notice and an update as the start-up batch would have
// left them; a main window that comes up is closed once it shows. Bounded.
int run_with_pending(User &user, Pending &update, bool *frameShown = nullptr)
{
	// The file server on the loopback is the update host.
	const QString settings = vto::test::makeTempDir("service") + "/service-settings.ini";
	EXPECT_TRUE(vto::test::writeFile(settings, "[update]\nhost=127.0.0.1\n"));
	vto::test::useServiceSettings(settings);
	qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
	VTOLoginMainView::setAnswerForTesting(VTOLoginMainView::k_wait_for_user);
	vto_set_app_dir_override(vto::test::runDir() + "/bin/64bit");
	set_main_window_factory([&](QWidget *parent) -> OBSBasic * {
		QTimer::singleShot(60s, qApp, [] { QCoreApplication::exit(k_timed_out); });
		auto *files = new FileServer(update.served, qApp);
		if (!files->listen())
			ADD_FAILURE() << "no loopback port";
		update.notesUrl = files->url(update.notesPath);
		VTONoticeHandler::instance()->parseNotices(
			QJsonDocument(QJsonArray{QJsonObject{{"noticeSeq", 41},
							     {"title", "Maintenance tonight"},
							     {"content", ""},
							     {"detailLink", "https://127.0.0.1/detail/41"}}})
				.toJson());
		VTOLoginDataHandler::instance()->parseUpdateInfo(QJsonDocument(QJsonObject{
			{"version", "4.4.3"},
			{"fileUrl", files->url(update.filePath)},
			{"updateType", update.forced ? "FORCE" : "NORMAL"},
			{"updateInfoUrlList", QJsonObject{{"kr", update.notesUrl}, {"en", update.notesUrl}}}}));
		qApp->installEventFilter(&user);
		vto::test::closeMainWindowOnceShown(frameShown);
		return new VTOBasic(parent);
	});
	return vto::test::runProgramEntry();
}

TEST(LoginWindowEntry, ANoticeThenTheTipThenTheLoginPageAndLeavingItEndsTheProgram)
{
	QStringList opened;
	vto::setWebPageOpener([&](const QUrl &url) {
		opened << url.toString();
		return true;
	});
	User user;
	Pending update{false, "/VeltoCast-4.4.3.700.deb", "/notes"};
	const int status = run_with_pending(user, update);
	vto::setWebPageOpener({});

	EXPECT_EQ(status, 1);
	EXPECT_EQ(user.met, (QStringList{"notice Maintenance tonight", "tip optional 4.4.3", "window loginView"}));
	EXPECT_TRUE(opened.isEmpty());
	EXPECT_FALSE(update.served.contains("/VeltoCast-4.4.3.700.deb")) << "skipping downloads nothing";

	const std::vector<Record> records = vto::test::runLogRecords();
	ASSERT_FALSE(records.empty()) << "the run wrote one log file";
	const int created = vto::test::indexOfMessage(records, "notice view instace create success");
	const int deleted = vto::test::indexOfMessage(records, "notice view instace delete");
	const int left =
		vto::test::indexOfMessage(records, "the login window was left without a sign-in; start-up ends");
	EXPECT_GE(created, 0);
	EXPECT_GT(deleted, created);
	EXPECT_GT(left, deleted);
	EXPECT_EQ(vto::test::indexOfMessageStartingWith(records, "velto login success name = "), -1);
	EXPECT_EQ(vto::test::indexOfMessageStartingWith(records, "==== Startup complete ===="), -1);
	EXPECT_GT(vto::test::indexOfMessage(records, "exit code 0x1001 (common), exit status 1"), left);
}

TEST(LoginWindowEntry, AForcedUpdateDownloadsRunsNothingAndOpensTheReleasePage)
{
	QStringList opened;
	vto::setWebPageOpener([&](const QUrl &url) {
		opened << url.toString();
		return true;
	});
	User user;
	Pending update{true, "/VeltoCast-4.4.3.700.deb", "/notes/4.4.3"};
	const int status = run_with_pending(user, update);
	vto::setWebPageOpener({});
	const QString downloaded = VTOLoginDataHandler::instance()->getDownloadedPackagePath();

	EXPECT_EQ(status, 1);
	EXPECT_EQ(user.met, (QStringList{"notice Maintenance tonight", "tip forced 4.4.3", "window progressView"}));
	EXPECT_TRUE(user.forcedTipHadOneButton);
	EXPECT_TRUE(update.served.contains("/VeltoCast-4.4.3.700.deb"));
	ASSERT_FALSE(update.notesUrl.isEmpty());
	EXPECT_EQ(opened, QStringList{update.notesUrl});

	// The file is kept for the user, as it came, and was never started.
	ASSERT_FALSE(downloaded.isEmpty());
	EXPECT_EQ(vto::test::readFile(downloaded), k_installer);
	EXPECT_EQ(QFileInfo(downloaded).permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther), 0);
	EXPECT_FALSE(QFileInfo::exists(downloaded + ".ran"));

	const std::vector<Record> records = vto::test::runLogRecords();
	ASSERT_FALSE(records.empty()) << "the run wrote one log file";
	const int failed = vto::test::indexOfMessage(records, "intall new app failed");
	EXPECT_GE(failed, 0);
	EXPECT_EQ(vto::test::indexOfMessage(records, "intall new app success"), -1);
	EXPECT_GT(vto::test::indexOfMessage(records, "the login window was left without a sign-in; start-up ends"),
		  failed);
}

TEST(LoginWindowEntry, AStoredSessionMeetsNeitherTheNoticeNorTheTipNorTheLoginWindow)
{
	// The back end cannot be reached: the stored login is kept as it is.
	const vto::test::RefusingPort backEnd;
	ASSERT_NE(backEnd.port(), 0);
	const QString settings = vto::test::makeTempDir("service") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(settings, "[backend]\nbase_url=" + backEnd.url().toUtf8() +
							   "\ngateway_key=unused-key\nnet_request_timeout_ms=3000\n"));
	vto::settings::useFile(settings);
	ASSERT_TRUE(vto_write_json_cbor(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/user/cache",
					QJsonObject{{"userCode", "8812"},
						    {"hashedUserCode", "Hr-8812cc"},
						    {"token", "tok-stored-5f6e7d8c"},
						    {"QUIB_SES", "QUIB_SES=ses-stored-1a2b3c4d"},
						    {"login_name", "Google"}}));

	User user;
	Pending update{true, "/VeltoCast-4.4.3.700.deb", "/notes"};
	// The frame offers the notice and the update itself once it is up (the
	// case closes it as soon as it is seen, which a loaded machine may see
	// only after that): what counts is what came before it.
	std::optional<QStringList> metBeforeFrame;
	std::optional<QStringList> servedBeforeFrame;
	user.frameShowing = [&] {
		metBeforeFrame = user.met;
		servedBeforeFrame = update.served;
	};
	bool frameShown = false;
	const int status = run_with_pending(user, update, &frameShown);
	vto::settings::useFile({});

	EXPECT_EQ(status, 0);
	EXPECT_TRUE(frameShown);
	ASSERT_TRUE(metBeforeFrame && servedBeforeFrame) << "the frame was never shown";
	EXPECT_TRUE(metBeforeFrame->isEmpty()) << metBeforeFrame->join(", ").toStdString();
	EXPECT_TRUE(servedBeforeFrame->isEmpty()) << servedBeforeFrame->join(", ").toStdString();
	EXPECT_FALSE(update.served.contains(update.filePath)) << "nothing is downloaded unasked";
	const std::vector<Record> records = vto::test::runLogRecords();
	ASSERT_FALSE(records.empty()) << "the run wrote one log file";
	const int complete = vto::test::indexOfMessageStartingWith(records, "==== Startup complete ====");
	EXPECT_GE(complete, 0);
	const int notice = vto::test::indexOfMessage(records, "notice view instace create success");
	EXPECT_TRUE(notice == -1 || notice > complete) << "a notice before the frame";
}

} // namespace
