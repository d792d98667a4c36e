// The session-end watcher as the main frame starts it: its arguments, the
// session it names in the log, what the next start reports, and its end
// with the studio.

#include "exit-fixture.hpp"
#include "journal-records.hpp"

#include "main/launcher-arguments.hpp"
#include "private-system-bus.hpp"

#include <harness/test-env.h>
#include <libbasekit/basekit.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/types.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace exit_test {
namespace {

// The pid of the watcher the last "created pc dectect" record names.
pid_t started_watcher()
{
	const auto records = vto::test::journalRecords();
	for (auto it = records.rbegin(); it != records.rend(); ++it) {
		const QString message = QString::fromStdString(it->value("message", ""));
		if (message.startsWith("created pc dectect, pid:"))
			return pid_t(message.mid(24).toLongLong());
	}
	return 0;
}

QStringList command_line(pid_t pid)
{
	QStringList parts =
		QString::fromLocal8Bit(vto::test::readFile(QString("/proc/%1/cmdline").arg(pid))).split(QChar(0));
	if (!parts.isEmpty() && parts.last().isEmpty())
		parts.removeLast();
	return parts;
}

// Gone, or a zombie nobody waits for any more.
bool ended(pid_t pid)
{
	const QByteArray stat = vto::test::readFile(QString("/proc/%1/stat").arg(pid));
	return stat.isEmpty() || stat.contains(") Z ");
}

QString copy_of_sysprobe(const QString &folder)
{
	QDir().mkpath(folder);
	const QString copy = folder + "/sysprobe";
	QFile::copy(vto::test::runDir() + "/bin/64bit/sysprobe", copy);
	return copy;
}

using SessionEndWatcherTest = ExitTest;

TEST_F(SessionEndWatcherTest, OneArgumentPerValueFromAFolderWithBlanksAndTheNextStartReports)
{
	vto::test::PrivateSystemBus bus;
	ASSERT_TRUE(bus.started());
	// Semaphore names are the machine's: a session of this process's own, so
	// that another copy of the suite running this case meets another name.
	const QString id = QStringLiteral("X-%1").arg(::getpid());
	const QByteArray semaphore = ("/" + id + "_pc_shutdown").toLocal8Bit();
	::sem_unlink(semaphore.constData());
	initApp();
	const QString folder = vto::test::makeTempDir("watcher") + "/Velto Cast/bin dir";
	const QString program = copy_of_sysprobe(folder);
	ASSERT_TRUE(QFile::exists(program));
	QByteArray name = "sysprobe-frame-test";
	QByteArray session = (shared_values::k_launcher_command_log_velto_session + id).toLocal8Bit();
	char *argv[] = {name.data(), session.data(), nullptr};
	parse_launcher_arguments(2, argv);
	vto_set_app_dir_override(folder);

	auto *frame = new VTOMainView;
	const pid_t watcher = started_watcher();
	ASSERT_GT(watcher, 0);
	const QString state = vto_get_app_data_dir("VeltoCast") + "/Cache/pc_state_log.txt";
	EXPECT_EQ(command_line(watcher), (QStringList{program, state, id, id + "_pc_shutdown"}));
	const auto records = vto::test::journalRecords();
	ASSERT_FALSE(records.empty());
	EXPECT_EQ(records.back()["global"].value("pcShutdownState", ""), (id + "_pc_shutdown").toStdString());

	ASSERT_TRUE(vto::test::waitUntil([&] { return QFile::exists(state); }, 5s));
	ASSERT_EQ(::kill(watcher, SIGTERM), 0);
	ASSERT_TRUE(vto::test::waitUntil([&] { return vto::test::readFile(state).count('\n') == 3; }, 5s));
	const QByteArray written = vto::test::readFile(state);
	EXPECT_TRUE(written.startsWith("\t ")) << written.toStdString();
	EXPECT_TRUE(written.contains((" velto session started: " + id + " \n").toUtf8())) << written.toStdString();
	sem_t *event = ::sem_open(semaphore.constData(), 0);
	ASSERT_NE(event, SEM_FAILED) << "the watcher made the semaphore";
	int posted = 0;
	::sem_getvalue(event, &posted);
	EXPECT_GE(posted, 1);
	::sem_close(event);
	::sem_unlink(semaphore.constData());
	delete frame;

	// The next start: the last run's lines reach the log before the new watcher starts afresh.
	vto_set_app_dir_override(vto::test::runDir() + "/bin/64bit");
	frame = new VTOMainView;
	const auto next = vto::test::journalRecords();
	const int readed = vto::test::indexOfMessageStartingWith(next, "Readed previous pc state: \n");
	ASSERT_GE(readed, 0);
	EXPECT_NE(next[size_t(readed)].value("message", "").find("WM_ENDSESSION arrived, ending:YES"),
		  std::string::npos);
	EXPECT_GT(vto::test::indexOfMessage(next, "Successed to remove state file"), readed);
	const pid_t second = started_watcher();
	ASSERT_GT(second, 0);
	EXPECT_NE(second, watcher);
	EXPECT_TRUE(vto::test::waitUntil([&] { return vto::test::readFile(state).isEmpty(); }, 5s));
	::kill(second, SIGKILL);
	delete frame;
	// Killed, the second watcher leaves the semaphore it made.
	::sem_unlink(semaphore.constData());
}

TEST_F(SessionEndWatcherTest, KillingTheStudioEndsTheWatcherWithoutALine)
{
	// A watcher without a system bus would end at once.
	vto::test::PrivateSystemBus bus;
	ASSERT_TRUE(bus.started());
	QProcess studio;
	studio.start(vto::test::buildPath(SYSPROBE_PARENT_PATH), {vto::test::runDir() + "/bin/64bit"});
	ASSERT_TRUE(studio.waitForStarted(5000));
	ASSERT_TRUE(vto::test::waitUntil([&] { return studio.readAllStandardOutput().contains("ready"); }, 30s))
		<< studio.readAllStandardError().toStdString();
	pid_t watcher = 0;
	for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
		const QByteArray stat = vto::test::readFile("/proc/" + entry + "/stat");
		const qsizetype close = stat.lastIndexOf(')');
		if (close < 0 || !stat.left(close).contains("(sysprobe"))
			continue;
		const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
		if (fields.size() > 1 && fields[1].toLongLong() == studio.processId())
			watcher = pid_t(entry.toLongLong());
	}
	ASSERT_GT(watcher, 0) << "the studio's child";
	const QStringList arguments = command_line(watcher);
	ASSERT_EQ(arguments.size(), 4);
	const QString state = arguments[1];

	ASSERT_FALSE(ended(watcher)) << "the watcher runs while the studio does";

	::kill(pid_t(studio.processId()), SIGKILL);
	ASSERT_TRUE(studio.waitForFinished(5000));
	EXPECT_TRUE(vto::test::waitUntil([&] { return ended(watcher); }, 5s));
	EXPECT_TRUE(vto::test::readFile(state).isEmpty()) << "a crash writes no line";
	// A named semaphore stays until removed: one left at each start fills /dev/shm.
	errno = 0;
	EXPECT_EQ(::sem_open(("/" + arguments[3]).toLocal8Bit().constData(), 0), SEM_FAILED);
	EXPECT_EQ(errno, ENOENT) << "the watcher removed the semaphore it made";
}

} // namespace
} // namespace exit_test
