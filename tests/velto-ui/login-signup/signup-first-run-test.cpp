// A new user's first run, as the run script makes it: no back end
// configured, so the local back end program answers. The first run goes
// through the whole program entry in this process, where the user signs up
// on the sign-up page; the next run is the built program with a fresh local
// back end on the same accounts, and opens the main window without asking.

#include "first-run-user.hpp"
#include "journal-records.hpp"
#include "program-entry.hpp"

#include "obs-app-engine.hpp"
#include "obs-app.hpp"

#include "main/VTOBasic.h"
#include "velto-login/VTOLoginMainView.h"

#include <libbasekit/json-cbor.h>

#include <harness/test-env.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using vto::test::FirstRunBackend;
using vto::test::FirstRunSeen;
using vto::test::FirstRunUser;
using vto::test::Record;

namespace {

constexpr int k_first_run_timed_out = -1;
const QString k_first_run_password = "First#Run2024";

int first_run_mode(const QString &path)
{
	struct stat st {};
	if (::stat(QFile::encodeName(path).constData(), &st) != 0)
		return -1;
	return int(st.st_mode & 07777);
}

QStringList first_run_log_files()
{
	const QDir folder(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/logs");
	QStringList files;
	for (const QFileInfo &info : folder.entryInfoList({"*.log"}, QDir::Files))
		files << info.absoluteFilePath();
	return files;
}

TEST(SignupFirstRun, ANewUserSignsUpAndTheNextRunOpensTheMainWindowWithoutAsking)
{
	const QString accounts = qEnvironmentVariable("XDG_DATA_HOME") + "/VeltoCast/local-backend/accounts.json";
	ASSERT_FALSE(qEnvironmentVariable("XDG_DATA_HOME").isEmpty());
	const QString cache = qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/user/cache";
	ASSERT_FALSE(QFileInfo::exists(cache)) << "a fresh machine";

	// ---- The first run ----
	const QString firstSettings = vto::test::makeTempDir("first") + "/service-settings.ini";
	FirstRunBackend firstBackend(firstSettings);
	ASSERT_TRUE(firstBackend.address().startsWith("http://127.0.0.1:")) << firstBackend.stop().toStdString();
	vto::test::prepareFirstRun(firstSettings);
	bool frameShown = false;
	FirstRunSeen seen;
	set_main_window_factory([&](QWidget *parent) -> OBSBasic * {
		QTimer::singleShot(90s, qApp, [] { QCoreApplication::exit(k_first_run_timed_out); });
		new FirstRunUser(seen, "first@example.com", k_first_run_password, qApp);
		vto::test::closeMainWindowOnceShown(&frameShown);
		return new VTOBasic(parent);
	});
	const int status = vto::test::runProgramEntry();
	const QByteArray firstPrinted = firstBackend.stop();

	EXPECT_EQ(status, 0);
	EXPECT_TRUE(frameShown);
	EXPECT_TRUE(seen.typed) << "the sign-up page came up";
	EXPECT_EQ(seen.termsShown, 0) << "the country is the user's, of an English studio: no terms for Korea";
	const std::vector<Record> first = vto::test::runLogRecords();
	ASSERT_FALSE(first.empty()) << "the run wrote one log file";
	const int signedUp = vto::test::indexOfMessage(first, "signup with eamil success");
	const int loggedIn = vto::test::indexOfMessage(first, "velto login success name = sign email");
	const int refreshed = vto::test::indexOfMessage(first, "velto token refresh success");
	EXPECT_GE(signedUp, 0);
	EXPECT_GT(loggedIn, signedUp);
	EXPECT_GT(refreshed, loggedIn) << "the new session is accepted";

	QJsonObject record;
	ASSERT_TRUE(vto_read_json_cbor(record, cache));
	EXPECT_EQ(record.value("login_name").toString(), "sign email");
	EXPECT_EQ(record.value("authType").toString(), "email");
	EXPECT_EQ(record.value("email").toString(), "first@example.com");
	const QString session = record.value("QUIB_SES").toString();
	ASSERT_TRUE(session.startsWith("QUIB_SES=")) << session.toStdString();
	EXPECT_EQ(first_run_mode(cache), 0600);

	// The local back end kept the account, not the password, and said
	// nothing of either.
	EXPECT_EQ(first_run_mode(accounts), 0600);
	const QByteArray stored = vto::test::readFile(accounts);
	EXPECT_TRUE(stored.contains("first@example.com"));
	EXPECT_FALSE(stored.contains(k_first_run_password.toUtf8()));
	EXPECT_FALSE(stored.contains(session.mid(9).toUtf8()));
	EXPECT_TRUE(firstPrinted.contains("POST /velto_pc/velto-auth-api/auth/email/v2/simple/join signature=ok"))
		<< firstPrinted.toStdString();
	for (const QByteArray &secret : {k_first_run_password.toUtf8(), session.mid(9).toUtf8()})
		EXPECT_FALSE(firstPrinted.contains(secret)) << firstPrinted.toStdString();
	for (const Record &line : first) {
		ASSERT_EQ(line.dump().find(k_first_run_password.toStdString()), std::string::npos) << line.dump();
		ASSERT_EQ(line.dump().find(session.mid(9).toStdString()), std::string::npos) << line.dump();
	}

	// Signing in by e-mail with an account of the local back end is the
	// e-mail entry test's.

	// ---- The next run: the built program, a new local back end ----
	const QStringList before = first_run_log_files();
	const QString nextSettings = vto::test::makeTempDir("next") + "/service-settings.ini";
	// The back end takes its last port again when it is free. The next run
	// must take the new address from its own settings, so another program
	// holds the old port meanwhile and the back end picks another.
	QTcpServer oldPort;
	ASSERT_TRUE(oldPort.listen(QHostAddress::LocalHost, quint16(QUrl(firstBackend.address()).port())));
	auto nextBackend = std::make_unique<FirstRunBackend>(nextSettings);
	ASSERT_TRUE(nextBackend->address().startsWith("http://127.0.0.1:"));
	ASSERT_NE(nextBackend->address(), firstBackend.address());
	QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
	env.insert("VELTOCAST_SERVICE_SETTINGS", nextSettings);
	QProcess next;
	next.setProcessEnvironment(env);
	next.setProgram(vto::test::programPath());
	next.start();
	ASSERT_TRUE(next.waitForStarted(10000));
	QString nextLog;
	std::vector<Record> records;
	const bool complete = vto::test::waitUntil(
		[&] {
			for (const QString &file : first_run_log_files())
				if (!before.contains(file))
					nextLog = file;
			if (nextLog.isEmpty())
				return next.state() == QProcess::NotRunning;
			records = vto::test::recordsOfFile(nextLog);
			return vto::test::indexOfMessageStartingWith(records, "==== Startup complete ====") >= 0 ||
			       next.state() == QProcess::NotRunning;
		},
		90s);
	next.terminate();
	if (!next.waitForFinished(10000)) {
		next.kill();
		next.waitForFinished(5000);
	}
	const QByteArray nextPrinted = nextBackend->stop();
	ASSERT_TRUE(complete);
	ASSERT_FALSE(nextLog.isEmpty());
	records = vto::test::recordsOfFile(nextLog);
	EXPECT_GE(vto::test::indexOfMessageStartingWith(records, "==== Startup complete ===="), 0)
		<< next.readAllStandardError().toStdString();
	EXPECT_GE(vto::test::indexOfMessage(records, "velto token refresh success"), 0);
	EXPECT_EQ(vto::test::indexOfMessage(records, "velto token is invalid need login"), -1);
	EXPECT_EQ(vto::test::indexOfMessageStartingWith(records, "velto login success name = "), -1)
		<< "no login window ran";
	EXPECT_TRUE(nextPrinted.contains("GET /velto_pc/velto-auth-api/auth/session signature=ok"))
		<< nextPrinted.toStdString();
	QJsonObject kept;
	ASSERT_TRUE(vto_read_json_cbor(kept, cache));
	EXPECT_EQ(kept.value("QUIB_SES").toString(), session);
	EXPECT_NE(kept.value("token").toString(), record.value("token").toString()) << "refreshed";
	// Both runs' journals, and whatever else journals below this HOME.
	EXPECT_EQ(vto::test::secretsInJournals(
			  {{"the password", k_first_run_password.toStdString()},
			   {"the session cookie", session.mid(9).toStdString()},
			   {"the first login token", record.value("token").toString().toStdString()},
			   {"the refreshed login token", kept.value("token").toString().toStdString()}}),
		  std::vector<std::string>{});
}

} // namespace
