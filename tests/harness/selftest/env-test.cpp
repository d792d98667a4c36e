/*
 * Checks the promises the test environment makes to every case: a private home, folders and files
 * made below it, an event loop turned with a bound, and one shared application object. Folder
 * checks go through isInside(), which compares paths with tempHome(), so the temporary home is the
 * state nearly all of them rest on. The event loop cases call app() first, since timers and
 * deferred deletions need an application object. The last case forks the process to see that an
 * exiting child leaves the shared home alone.
 */
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>

using namespace std::chrono_literals;
using namespace vto::test;

namespace {

bool isInside(const QString &path, const QString &folder)
{
	// The added slash makes the match end at a folder boundary: /tmp/ab is not inside /tmp/a, and
	// a folder is not inside itself.
	return QDir::cleanPath(path).startsWith(QDir::cleanPath(folder) + "/");
}

TEST(HarnessEnv, HomeAndXdgFoldersLiveInTheTemporaryHome)
{
	const QString home = tempHome();
	EXPECT_TRUE(home.startsWith("/tmp/vto-test-")) << home.toStdString();
	EXPECT_EQ(QString::fromLocal8Bit(qgetenv("HOME")), home);
	ASSERT_TRUE(QFileInfo(home).isDir());

	for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
		const QString folder = QString::fromLocal8Bit(qgetenv(name));
		EXPECT_TRUE(isInside(folder, home)) << name << "=" << folder.toStdString();
		EXPECT_TRUE(QFileInfo(folder).isDir()) << name;
	}
	EXPECT_EQ(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")), home + "/.config");

	struct stat info {};
	ASSERT_EQ(::stat(qgetenv("XDG_RUNTIME_DIR").constData(), &info), 0);
	// The mask drops the file type bits of st_mode, leaving the permissions: the owner's alone.
	EXPECT_EQ(info.st_mode & 0777, 0700u);

	// What the product reads through Qt must land there too.
	EXPECT_TRUE(isInside(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), home));
	EXPECT_TRUE(isInside(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), home));
	EXPECT_TRUE(isInside(QDir::tempPath(), home));
}

TEST(HarnessEnv, MakeTempDirGivesNewEmptyFoldersBelowHome)
{
	const QString first = makeTempDir("case");
	const QString second = makeTempDir("case");
	ASSERT_FALSE(first.isEmpty());
	EXPECT_NE(first, second);
	for (const QString &dir : {first, second}) {
		EXPECT_TRUE(isInside(dir, tempHome())) << dir.toStdString();
		EXPECT_TRUE(QFileInfo(dir).fileName().startsWith("case-"));
		EXPECT_TRUE(QDir(dir).isEmpty());
	}
}

TEST(HarnessEnv, WriteFileMakesFoldersAndReadFileReadsBack)
{
	const QString path = makeTempDir() + "/a/b/c.bin";
	// The length is given because the text holds a NUL, at which a plain C string would end: 5 + 1
	// + 6 = 12 bytes.
	const QByteArray data("line\n\0binary", 12);
	ASSERT_TRUE(writeFile(path, data));
	EXPECT_EQ(readFile(path), data);

	ASSERT_TRUE(writeFile(path, "short"));
	EXPECT_EQ(readFile(path), "short") << "an existing file is replaced, not patched";
}

TEST(HarnessEnv, WriteFileFailsWhereAFolderCannotBeMade)
{
	const QString dir = makeTempDir();
	// Root can write anywhere; a plain file in the folder's place still stops it.
	ASSERT_TRUE(writeFile(dir + "/blocker", "x"));
	EXPECT_FALSE(writeFile(dir + "/blocker/inner.txt", "data"));
	// A missing file reads as empty, so a caller cannot tell the two apart by the result.
	EXPECT_TRUE(readFile(dir + "/missing.txt").isEmpty());
}

TEST(HarnessEnv, WaitUntilTurnsTheEventLoop)
{
	app();
	bool fired = false;
	QTimer::singleShot(50, [&] { fired = true; });
	EXPECT_TRUE(waitUntil([&] { return fired; }, 2s));

	// Deferred deletion is stricter than a timer: Qt holds such events back from a plain
	// processEvents() outside a running loop.
	auto *doomed = new QObject;
	bool destroyed = false;
	QObject::connect(doomed, &QObject::destroyed, [&] { destroyed = true; });
	doomed->deleteLater();
	EXPECT_TRUE(waitUntil([&] { return destroyed; }, 2s));
}

TEST(HarnessEnv, WaitUntilGivesUpAtTheBound)
{
	app();
	const auto begin = std::chrono::steady_clock::now();
	EXPECT_FALSE(waitUntil([] { return false; }, 200ms));
	const auto elapsed = std::chrono::steady_clock::now() - begin;
	EXPECT_GE(elapsed, 200ms);
	EXPECT_LT(elapsed, 2s);
}

TEST(HarnessEnv, AppIsMadeOnceAndOnTheChosenPlatform)
{
	QApplication &first = app();
	EXPECT_EQ(&first, &app());
	EXPECT_EQ(QCoreApplication::instance(), &first);
	// offscreen, unless whoever ran the test chose a platform
	EXPECT_EQ(first.platformName(), qEnvironmentVariable("QT_QPA_PLATFORM"));
}

TEST(HarnessEnvDeathTest, ChildOfADeathTestSharesTheHomeAndLeavesItInPlace)
{
	// The child runs this test again from the start: overwrite=0 keeps the
	// parent's value in it.
	::setenv("VTO_SELFTEST_PARENT_HOME", qPrintable(tempHome()), 0);
	const QString marker = tempHome() + "/death-child-was-here";
	// Status 3 tells a differing home from other failures; the empty pattern accepts whatever the
	// child prints to stderr.
	EXPECT_EXIT(
		{
			const bool shared = tempHome() == QString::fromLocal8Bit(qgetenv("VTO_SELFTEST_PARENT_HOME"));
			writeFile(marker, "1");
			std::exit(shared ? 0 : 3);
		},
		testing::ExitedWithCode(0), "");
	EXPECT_TRUE(QFileInfo::exists(marker)) << "the child's exit must not remove the parent's home";
}

} // namespace
