// The built program starts the watchdog daemon found beside it: a recorder of
// its arguments, in a copy of the run folder.

#include "journal-records.hpp"

#include <velto-backend/backend.h>

#include <harness/test-env.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr auto k_launchBound = 60s;

constexpr const char *k_recorder = R"(#!/bin/sh
dir=$(dirname "$0")
printf '%s\0' "$@" > "$dir/daemon-args.tmp"
mv "$dir/daemon-args.tmp" "$dir/daemon-args"
)";

class DaemonLaunchTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("service") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(settings));
		env = QProcessEnvironment::systemEnvironment();
		env.insert("VELTOCAST_SERVICE_SETTINGS", settings);

		// The program finds its daemon and data beside itself, so it runs
		// from a run folder of its own.
		const QString run = vto::test::runDir();
		const QString mirror = vto::test::makeTempDir("run");
		for (const QFileInfo &entry : QDir(run).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
			if (entry.fileName() != "bin") {
				ASSERT_TRUE(QFile::link(entry.absoluteFilePath(), mirror + "/" + entry.fileName()));
			}
		}
		binDir = mirror + "/bin/64bit";
		ASSERT_TRUE(QDir().mkpath(binDir));
		for (const QFileInfo &entry : QDir(run + "/bin/64bit").entryInfoList(QDir::Files)) {
			const QString target = binDir + "/" + entry.fileName();
			// A symbolic link would make the build folder the program's.
			if (entry.fileName() == "VeltoCast") {
				if (::link(QFile::encodeName(entry.absoluteFilePath()).constData(),
					   QFile::encodeName(target).constData()) != 0) {
					ASSERT_TRUE(QFile::copy(entry.absoluteFilePath(), target));
				}
			} else {
				ASSERT_TRUE(QFile::link(entry.absoluteFilePath(), target));
			}
		}
		// The link to the built daemon goes first: writing through it would
		// replace the daemon of the run folder.
		QFile::remove(binDir + "/VeltoDaemon");
		ASSERT_TRUE(vto::test::writeFile(binDir + "/VeltoDaemon", k_recorder));
		QFile::setPermissions(binDir + "/VeltoDaemon", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
	}

	void TearDown() override
	{
		if (program.state() != QProcess::NotRunning) {
			program.kill();
			program.waitForFinished(10000);
		}
	}

	void start(const QString &executable, const QStringList &args)
	{
		program.setProcessEnvironment(env);
		program.setProgram(executable);
		program.setArguments(args);
		program.start();
		ASSERT_TRUE(program.waitForStarted(10000));
	}

	QString programPath() const { return binDir + "/VeltoCast"; }

	std::optional<QStringList> daemonArguments()
	{
		const QString path = binDir + "/daemon-args";
		if (!vto::test::waitUntil(
			    [&] { return QFileInfo::exists(path) || program.state() == QProcess::NotRunning; },
			    k_launchBound) ||
		    !QFileInfo::exists(path))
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

	std::vector<vto::test::Record> programLog() const
	{
		const QDir logs(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/logs");
		const QStringList files = logs.entryList({"*.log"}, QDir::Files);
		return files.isEmpty() ? std::vector<vto::test::Record>{}
				       : vto::test::recordsOfFile(logs.filePath(files.first()));
	}

	bool logged(const std::string &message) const
	{
		return !vto::test::findMessage(programLog(), message).is_null();
	}

	// The five arguments every launch passes, in their order.
	static void expectFive(const QStringList &args, qint64 pid)
	{
		ASSERT_GE(args.size(), 5);
		EXPECT_EQ(args[0], "--velto-pid=" + QString::number(pid));
		// The back end's country of the studio's language: English (US) here.
		EXPECT_EQ(args[1], "--update-gcc=US");
		EXPECT_TRUE(args[2].startsWith("--velto-session=")) << args[2].toStdString();
		EXPECT_GT(args[2].size(), QString("--velto-session=").size()) << "the session the start-up prepared";
		EXPECT_TRUE(args[3].startsWith("--velto-sub-session=")) << args[3].toStdString();
		EXPECT_GT(args[3].size(), QString("--velto-sub-session=").size());
		EXPECT_EQ(args[4], "--velto-version=4.4.2.618");
	}

	vto::backend::Backend backend;
	QProcessEnvironment env;
	QString binDir;
	QProcess program;
};

TEST_F(DaemonLaunchTest, AnOrdinaryStartPassesExactlyFiveArguments)
{
	start(programPath(), {});
	const std::optional<QStringList> args = daemonArguments();
	ASSERT_TRUE(args.has_value()) << program.readAllStandardError().toStdString();
	EXPECT_EQ(args->size(), 5) << args->join(' ').toStdString();
	expectFive(*args, program.processId());
	EXPECT_TRUE(vto::test::waitUntil([&] { return logged("create daemon process succeed"); }, 10s));
	EXPECT_TRUE(logged("the velto app is in debugger mode: NO"));
}

TEST_F(DaemonLaunchTest, UnderATracerTheDebuggerSwitchIsTheSixth)
{
	start(QCoreApplication::applicationDirPath() + "/ptrace-run", {programPath()});
	ASSERT_TRUE(program.waitForReadyRead(10000));
	const QByteArray line = program.readLine().trimmed();
	ASSERT_TRUE(line.startsWith("pid ")) << line.toStdString();
	const qint64 tracedPid = line.mid(4).toLongLong();

	const std::optional<QStringList> args = daemonArguments();
	ASSERT_TRUE(args.has_value()) << program.readAllStandardError().toStdString();
	ASSERT_EQ(args->size(), 6) << args->join(' ').toStdString();
	expectFive(*args, tracedPid);
	EXPECT_EQ(args->at(5), "--parent-is-debugger");
	EXPECT_TRUE(logged("the velto app is in debugger mode: YES"));
}

TEST_F(DaemonLaunchTest, AProgramStartedByTheDaemonStartsNoOther)
{
	start(programPath(), {"--type=daemon"});
	// The gate comes after the launch would have.
	ASSERT_TRUE(vto::test::waitUntil([&] { return logged("not logout or mac update"); }, k_launchBound))
		<< program.readAllStandardError().toStdString();
	EXPECT_FALSE(QFileInfo::exists(binDir + "/daemon-args"));
	EXPECT_FALSE(logged("create daemon process succeed"));
	EXPECT_TRUE(logged("the velto app is in debugger mode: NO"));
}

} // namespace
