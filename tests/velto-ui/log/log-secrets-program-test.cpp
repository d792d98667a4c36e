// The built program, streaming to a server that does not listen, with the key
// inside the custom server address: the engine's own RTMP messages name that
// address, and neither the log file nor the terminal may show the key.

#include <harness/process.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <fstream>
#include <string>

using namespace std::chrono_literals;

namespace {

constexpr const char *k_url_key = "urlkey7f3c9b2e51";

std::string log_text()
{
	const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/logs";
	std::string text;
	for (const QFileInfo &info : QDir(folder).entryInfoList({"*.log"}, QDir::Files)) {
		std::ifstream in(info.absoluteFilePath().toStdString());
		text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	return text;
}

struct ProgramGuard {
	QProcess &process;
	~ProgramGuard()
	{
		if (process.state() != QProcess::NotRunning) {
			process.kill();
			process.waitForFinished(5000);
		}
	}
};

TEST(LogSecretsProgram, AKeyInTheServerAddressReachesNeitherTheLogNorTheTerminal)
{
	const vto::test::RefusingPort refusing;
	ASSERT_NE(refusing.port(), 0);
	const int port = refusing.port();
	const QString profile = qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/basic/profiles/Untitled";
	ASSERT_TRUE(QDir().mkpath(profile));
	const QByteArray service =
		QStringLiteral(R"({"type":"rtmp_custom","settings":{"server":"rtmp://127.0.0.1:%1/live/%2","key":""}})")
			.arg(port)
			.arg(k_url_key)
			.toUtf8();
	ASSERT_TRUE(vto::test::writeFile(profile + "/service.json", service));
	ASSERT_TRUE(vto::test::writeFile(profile + "/basic.ini",
					 "[General]\nName=Untitled\n[Video]\nBaseCX=320\nBaseCY=180\nOutputCX=320\n"
					 "OutputCY=180\n[SimpleOutput]\nPreset=ultrafast\nVBitrate=500\n"));

	QProcess program;
	ProgramGuard guard{program};
	QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
	env.insert("VELTOCAST_LOG_STDERR", "1");
	program.setProcessEnvironment(env);
	// A returning user: the studio opens without asking for a sign-in.
	EXPECT_TRUE(vto::test::storeReturningUser());
	program.setProgram(vto::test::programPath());
	program.setArguments({"--startstreaming", "--multi"});
	program.start();
	ASSERT_TRUE(program.waitForStarted(10000));

	// The engine names the address it could not reach, without the scheme.
	const std::string offline = "127.0.0.1:" + std::to_string(port) + "/live/";
	const std::string offline_line = " is offline. Try a different server";
	QByteArray terminal;
	const bool failed = vto::test::waitUntil(
		[&] {
			// Drained here: a full pipe would stop the studio at its next record.
			program.waitForReadyRead(50);
			terminal += program.readAllStandardOutput() + program.readAllStandardError();
			return program.state() == QProcess::NotRunning ||
			       log_text().find(offline_line) != std::string::npos;
		},
		90s);
	ASSERT_TRUE(failed) << "the failed connection was not logged within the bound";
	// Records are written as they come: killing it loses none.
	program.kill();
	program.waitForFinished(10000);
	terminal += program.readAllStandardOutput() + program.readAllStandardError();

	const std::string log = log_text();
	EXPECT_NE(log.find(offline + "****" + offline_line), std::string::npos)
		<< "the address is logged with its key masked";
	EXPECT_EQ(log.find(k_url_key), std::string::npos) << log;
	ASSERT_NE(terminal.indexOf(QByteArray::fromStdString(offline_line)), -1) << "the terminal shows the records";
	EXPECT_EQ(terminal.indexOf(k_url_key), -1) << terminal.toStdString();
}

} // namespace
