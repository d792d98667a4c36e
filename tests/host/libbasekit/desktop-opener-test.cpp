/*
 * Checks that opening a URL runs xdg-open with the right argument and hands it none of this
 * process's pipes. The fixture puts a script of that name first on PATH and opens an inheritable
 * pipe; the script reports through the file named in OPENED, which the test waits for and reads.
 * Both variables are process-wide, so TearDown has to undo them.
 */
#include <libbasekit/network-hosts.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// An xdg-open of the test's own, first on PATH: it writes what it was given
// and the pipes it holds.
class DesktopOpenerTest : public testing::Test {
protected:
	void SetUp() override
	{
		const QString bin = vto::test::makeTempDir("bin");
		report = QDir(vto::test::makeTempDir("report")).filePath("opened");
		QFile script(QDir(bin).filePath("xdg-open"));
		ASSERT_TRUE(script.open(QIODevice::WriteOnly));
		// The report is written under a .part name and then renamed, so it is complete as soon as
		// the awaited file exists. Its first line is the argument, the rest are the link targets
		// of the shell's open descriptors.
		script.write("#!/bin/sh\n"
			     "{ printf '%s\\n' \"$1\"; for f in /proc/$$/fd/*; do readlink \"$f\"; done; } > "
			     "\"$OPENED.part\"\n"
			     "mv \"$OPENED.part\" \"$OPENED\"\n");
		script.close();
		script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
		oldPath = qgetenv("PATH");
		qputenv("PATH", QFile::encodeName(bin) + ":" + oldPath);
		qputenv("OPENED", QFile::encodeName(report));
		// Inheritable, as popen leaves the write end of a muxer's input.
		ASSERT_EQ(::pipe(pipeFds), 0);
		// The link reads like pipe:[4711], but symLinkTarget() makes an absolute path of it, so
		// only the part after the last slash matches what readlink prints.
		pipeName = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(pipeFds[1])).symLinkTarget();
		pipeName = pipeName.mid(pipeName.lastIndexOf('/') + 1);
	}
	void TearDown() override
	{
		qputenv("PATH", oldPath);
		qunsetenv("OPENED");
		::close(pipeFds[0]);
		::close(pipeFds[1]);
	}

	QString report;
	QByteArray oldPath;
	int pipeFds[2] = {-1, -1};
	QString pipeName;
};

TEST_F(DesktopOpenerTest, TheDesktopsProgramGetsTheTargetAndNoneOfOurDescriptors)
{
	const struct {
		QUrl url;
		QString argument;
	} rows[] = {
		{QUrl(QStringLiteral("https://127.0.0.1:8/page?a=1&b=%20c")),
		 QStringLiteral("https://127.0.0.1:8/page?a=1&b=%20c")},
		{QUrl::fromLocalFile(QStringLiteral("/tmp/a recording.mkv")), QStringLiteral("/tmp/a recording.mkv")},
	};
	// With an empty or wrong name the check for an inherited pipe would prove nothing.
	ASSERT_TRUE(pipeName.startsWith(QStringLiteral("pipe:["))) << pipeName.toStdString();
	for (const auto &row : rows) {
		SCOPED_TRACE(row.argument.toStdString());
		// A report left by the previous row would end the wait at once.
		QFile::remove(report);
		VTODesktopOpener opener;
		// By name, as QDesktopServices calls its handler.
		ASSERT_TRUE(QMetaObject::invokeMethod(&opener, "open", Q_ARG(QUrl, row.url)));
		ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo::exists(report); }, 10s));
		QFile file(report);
		ASSERT_TRUE(file.open(QIODevice::ReadOnly));
		const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
		ASSERT_FALSE(lines.isEmpty());
		EXPECT_EQ(lines.first(), row.argument);
		EXPECT_FALSE(lines.contains(pipeName)) << "the opener inherited our pipe";
	}
}

TEST_F(DesktopOpenerTest, WithoutTheDesktopsProgramNothingOpens)
{
	qputenv("PATH", QFile::encodeName(vto::test::makeTempDir("empty")));
	EXPECT_FALSE(vto_open_with_desktop(QUrl(QStringLiteral("https://127.0.0.1/"))));
}

} // namespace
