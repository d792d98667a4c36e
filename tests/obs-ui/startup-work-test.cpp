// The start-up work of the studio window on the shared X server: the watchdog
// daemon beside the program, and the login window the launch decides on.

#include "startup-fixture.hpp"

#include "launch-switches.hpp"
#include "main/launcher-arguments.hpp"

#include "frontend-api/VTOLoginUserInfo.h"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "obs-app-engine.hpp"
#include "velto-login/VTOLoginCommon.h"
#include "velto-login/VTOLoginDataHandler.h"
#include "velto-login/VTOLoginMainView.h"

#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libbasekit/basekit-testing.h>
#include <libbasekit/basekit.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <optional>

#include <unistd.h>

using namespace std::chrono_literals;

namespace startup_test {
namespace {

// Writes its arguments, NUL-separated, to "daemon-args" beside itself.
constexpr const char *k_recorder = R"(#!/bin/sh
dir=$(dirname "$0")
printf '%s\0' "$@" > "$dir/daemon-args.tmp"
mv "$dir/daemon-args.tmp" "$dir/daemon-args"
)";

// What the login window showed when it opened.
struct Shown {
	int windowType = 0;
	QString page;
	QString text;
};

class ShowWatcher : public QObject {
public:
	std::vector<Shown> shown;
	// Asked to close while the login window is up.
	QPointer<QWidget> closeOnShow;

protected:
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (event->type() == QEvent::Show) {
			if (auto *view = qobject_cast<VTOLoginMainView *>(watched)) {
				shown.push_back(
					{view->windowType(), view->currentPage()->objectName(), view->updateText()});
				if (closeOnShow)
					QMetaObject::invokeMethod(closeOnShow, &QWidget::close, Qt::QueuedConnection);
			}
		}
		return false;
	}
};

class StartUpWorkTest : public StartupTest {
protected:
	void SetUp() override
	{
		StartupTest::SetUp();
		// A run folder like the build's, with the recorder as the daemon.
		const QString run = vto::test::runDir();
		mirror = vto::test::makeTempDir("run");
		for (const QFileInfo &entry : QDir(run).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
			if (entry.fileName() != "bin") {
				ASSERT_TRUE(QFile::link(entry.absoluteFilePath(), mirror + "/" + entry.fileName()));
			}
		}
		binDir = mirror + "/bin/64bit";
		ASSERT_TRUE(QDir().mkpath(binDir));
		for (const QFileInfo &entry : QDir(run + "/bin/64bit").entryInfoList(QDir::Files))
			ASSERT_TRUE(QFile::link(entry.absoluteFilePath(), binDir + "/" + entry.fileName()));
		// The link to the built daemon goes first: writing through it would
		// replace the daemon of the run folder.
		QFile::remove(binDir + "/VeltoDaemon");
		ASSERT_TRUE(vto::test::writeFile(binDir + "/VeltoDaemon", k_recorder));
		QFile::setPermissions(binDir + "/VeltoDaemon", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
		vto_set_app_dir_override(binDir);

		qApp->installEventFilter(&watcher);
	}

	void TearDown() override
	{
		qApp->removeEventFilter(&watcher);
		VTOLoginMainView::setAnswerForTesting(std::nullopt);
		vto_set_debugger_present_for_testing(-1);
		launch_switches::started_by_daemon = false;
		VTOLoginUserInfo::instance()->clear();
		setCommandLine({});
		StartupTest::TearDown();
	}

	static void setCommandLine(const QStringList &args)
	{
		std::vector<QByteArray> bytes{"VeltoCast"};
		for (const QString &arg : args)
			bytes.push_back(arg.toUtf8());
		std::vector<char *> argv;
		for (QByteArray &b : bytes)
			argv.push_back(b.data());
		vto_set_cmdline_args(static_cast<int>(argv.size()), argv.data());
	}

	VTOBasic *studio() const { return qobject_cast<VTOBasic *>(window()); }

	// Runs the start-up work once more; the login window of the last run
	// is gone first.
	bool runAgain()
	{
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		watcher.shown.clear();
		QFile::remove(binDir + "/daemon-args");
		return studio()->startUpWork();
	}

	std::optional<QStringList> daemonArguments()
	{
		const QString path = binDir + "/daemon-args";
		if (!vto::test::waitUntil([&] { return QFileInfo::exists(path); }, 10s))
			return std::nullopt;
		QByteArray data = vto::test::readFile(path);
		QStringList args;
		while (!data.isEmpty()) {
			const qsizetype end = data.indexOf('\0');
			args.append(QString::fromUtf8(data.left(end)));
			data = data.mid(end + 1);
		}
		return args;
	}

	static int countMessages(const std::string &message)
	{
		int count = 0;
		for (const Record &record : loggedRecords())
			count += record.value("message", "") == message ? 1 : 0;
		return count;
	}

	QString mirror;
	QString binDir;
	ShowWatcher watcher;
};

TEST_F(StartUpWorkTest, TheDaemonGetsFiveArgumentsSixUnderADebuggerAndNoneStartsFromTheDaemon)
{
	startWindow(k_small_video);
	ASSERT_NE(studio(), nullptr);
	// Signed out, the login window runs each time; the user signs in at once.
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);

	const QStringList five{
		"--velto-pid=" + QString::number(::getpid()),
		"--update-gcc=KR",
		"--velto-session=" + QString::fromStdString(log_session_id()),
		"--velto-sub-session=" + QString::fromStdString(log_sub_session_id()),
		"--velto-version=4.4.2.618",
	};
	const std::optional<QStringList> first = daemonArguments();
	ASSERT_TRUE(first.has_value()) << "the daemon beside the program was not started";
	EXPECT_EQ(*first, five);
	EXPECT_EQ(countMessages("the velto app is in debugger mode: NO"), 1);
	EXPECT_EQ(countMessages("create daemon process succeed"), 1);

	vto_set_debugger_present_for_testing(1);
	ASSERT_TRUE(runAgain());
	const std::optional<QStringList> traced = daemonArguments();
	ASSERT_TRUE(traced.has_value());
	EXPECT_EQ(*traced, five + QStringList{"--parent-is-debugger"});
	EXPECT_EQ(countMessages("the velto app is in debugger mode: YES"), 1);

	// Started by the daemon: no second one, the gate still runs.
	vto_set_debugger_present_for_testing(0);
	launch_switches::started_by_daemon = true;
	ASSERT_TRUE(runAgain());
	EXPECT_EQ(countMessages("create daemon process succeed"), 2);
	EXPECT_EQ(watcher.shown.size(), 1u) << "signed out, the login window runs";
	EXPECT_FALSE(QFileInfo::exists(binDir + "/daemon-args"));

	// Without the program the start goes on, with the reason in the log.
	launch_switches::started_by_daemon = false;
	ASSERT_TRUE(QFile::remove(binDir + "/VeltoDaemon"));
	ASSERT_TRUE(runAgain());
	EXPECT_EQ(countMessages("create daemon process failed, error: 2"), 1);
}

TEST_F(StartUpWorkTest, AFrameClosedWhileTheLoginWindowRunsClosesOnceTheStartIsDone)
{
	initApp();
	// As a termination signal would, while the start-up waits for the login.
	set_main_window_factory([this](QWidget *parent) {
		// The parent is the frame's content area.
		watcher.closeOnShow = parent->window();
		return new VTOBasic(parent);
	});
	// The user signs in once the window is up.
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	ASSERT_TRUE(app->OBSInit());
	ASSERT_EQ(watcher.shown.size(), 1u);
	QPointer<VTOMainView> frame = qobject_cast<VTOMainView *>(app->GetMainFrame());
	ASSERT_TRUE(frame) << "closed under the start-up";
	ASSERT_NE(window(), nullptr);
	EXPECT_TRUE(vto::test::waitUntil([&] { return frame.isNull(); }, 20s)) << "the close was lost";
}

TEST_F(StartUpWorkTest, TheLaunchTypeAndTheSavedSignInDecideTheLoginWindow)
{
	startWindow(k_small_video);
	ASSERT_NE(studio(), nullptr);
	launch_switches::started_by_daemon = true;

	struct Case {
		const char *label;
		QStringList args;
		bool signedIn;
		int answer;
		bool shown;
		bool result;
	};
	const Case cases[] = {
		{"absent, signed out", {}, false, QDialog::Accepted, true, true},
		{"absent, signed out, cancelled", {}, false, QDialog::Rejected, true, false},
		{"absent, signed in", {}, true, QDialog::Rejected, false, true},
		{"0, signed in", {"--type=0"}, true, QDialog::Rejected, false, true},
		{"2, signed out", {"--type=2"}, false, QDialog::Rejected, true, false},
		{"1, signed in", {"--type=1"}, true, QDialog::Accepted, true, true},
		{"1, signed in, cancelled", {"--type=1"}, true, QDialog::Rejected, true, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		setCommandLine(c.args);
		VTOLoginUserInfo::instance()->clear();
		if (c.signedIn)
			VTOLoginUserInfo::instance()->setUserInfo(
				QJsonObject{{"hashedUserCode", "7f3a91"}, {"token", "tok-7f3a91aa"}});
		VTOLoginMainView::setAnswerForTesting(c.answer);
		const int successes = countMessages("velto login success name = ");

		EXPECT_EQ(runAgain(), c.result);
		ASSERT_EQ(watcher.shown.size(), c.shown ? 1u : 0u);
		if (c.shown) {
			EXPECT_EQ(watcher.shown.front().windowType, VTOLoginMainView::k_login);
			EXPECT_EQ(watcher.shown.front().page, "loginView");
		}
		EXPECT_EQ(countMessages("velto login success name = "), successes + (c.shown && c.result ? 1 : 0));
	}
}

TEST_F(StartUpWorkTest, AnUpdateLaunchEndsOnTheUpdatePageAndRefusedAddressesFetchNothing)
{
	// Anything that tried to download would connect here.
	QTcpServer server;
	ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
	int connections = 0;
	QObject::connect(&server, &QTcpServer::newConnection, [&] {
		++connections;
		delete server.nextPendingConnection();
	});
	const QString port = QString::number(server.serverPort());
	// The loopback is the update host.
	const QString settings = vto::test::makeTempDir("service") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(settings, "[update]\nhost=127.0.0.1\n"));
	qputenv("VELTOCAST_SERVICE_SETTINGS", settings.toUtf8());
	vto::settings::reload();

	startWindow(k_small_video);
	ASSERT_NE(studio(), nullptr);
	launch_switches::started_by_daemon = true;
	// Downloaded before: an accepted address takes the file without asking.
	const QString installer = dataSubPath("updates", "VeltoCast-4.5.deb");
	ASSERT_TRUE(vto::test::writeFile(installer, "installer"));

	struct Case {
		const char *label;
		QString url;
		bool allowed;
	};
	const Case cases[] = {
		{"https", "https://127.0.0.1:" + port + "/VeltoCast-4.5.deb", true},
		{"plain http on the loopback", "http://127.0.0.1:" + port + "/VeltoCast-4.5.deb", true},
		{"plain http elsewhere", "http://download.invalid/VeltoCast-4.5.deb", false},
		{"https on another host", "https://download.invalid/VeltoCast-4.5.deb", false},
		{"no file name", "https://127.0.0.1:" + port + "/", false},
		{"a parent step as file name", "https://127.0.0.1:" + port + "/a/..", false},
		{"local file", "file:///tmp/VeltoCast-4.5.deb", false},
		{"not an address", "VeltoCast-4.5.deb", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		VTOLoginDataHandler::instance()->resetUpdateState();
		setCommandLine({"--type=3", "--update-file=" + c.url});
		VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
		// A refused address ends the update launch at once, as a failed download.
		EXPECT_EQ(runAgain(), c.allowed);
		ASSERT_EQ(watcher.shown.size(), 1u);
		EXPECT_EQ(watcher.shown.front().windowType, VTOLoginMainView::k_installer_download);
		EXPECT_EQ(watcher.shown.front().page, "progressView");
		EXPECT_EQ(watcher.shown.front().text.contains("not a secure download address"), !c.allowed)
			<< watcher.shown.front().text.toStdString();
		EXPECT_EQ(VTOLoginDataHandler::instance()->getDownloadedPackagePath(),
			  c.allowed ? installer : QString());
	}
	QCoreApplication::processEvents();
	EXPECT_EQ(connections, 0);
	EXPECT_EQ(QFileInfo(installer).permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther), 0)
		<< "nothing downloaded is made runnable";
	EXPECT_EQ(countMessages("not logout or mac update"), 1) << "only the first, ordinary start checks the token";

	// A launch for an update without the installer is malformed.
	for (const QStringList &args : {QStringList{"--type=3"}, QStringList{"--type=3", "--update-file="}}) {
		setCommandLine(args);
		try {
			runAgain();
			ADD_FAILURE() << "start-up went on";
		} catch (VTOCode::init_exception_code code) {
			EXPECT_EQ(code, VTOCode::common);
		}
		EXPECT_TRUE(watcher.shown.empty());
	}
}

} // namespace
} // namespace startup_test
