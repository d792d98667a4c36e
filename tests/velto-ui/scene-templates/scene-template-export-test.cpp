// The export: copies and the zip on the worker thread, the package beside
// the user's files without touching them, one outcome per export, and the
// package format's rules for finding a template and its fonts.

#include "scene-template-fixture.hpp"

#include "scene-templates/CopyFileWorker.h"
#include "scene-templates/VTOTemplateFiles.h"

#include <harness/test-env.h>
#include <libassetkit/assetkit.h>
#include <libbasekit/basekit-files.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThread>

#include <sys/resource.h>

#include <csignal>
#include <mutex>
#include <set>

using namespace scenetemplate_test;

namespace {

// Gives each test an empty folder as the place the user exports to.
class TemplateExport : public TemplateEngineTest {
protected:
	void SetUp() override
	{
		TemplateEngineTest::SetUp();
		// The closing slash belongs to the value: tests append file names to dir directly.
		dir = vto::test::makeTempDir("export") + "/";
	}
	// What the root node does: config.json into the staging folder.
	void writeConfig() { makeFile(manager().exportFolder() + "config.json", R"({"nodeType":"RootNode"})"); }
	QStringList folderEntries() const
	{
		// Hidden entries are listed too, so a staging folder or partial archive with a leading dot
		// would show up. Sorting by name lets tests compare whole lists.
		return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
	}

	QString dir;
};

} // namespace

TEST_F(TemplateExport, CopiesAndZipRunOnTheWorkerBesideTheUsersFolder)
{
	// The user's folder of the package's name, and an older package.
	makeFile(dir + "My.Show/notes.txt", "mine");
	makeFile(dir + "My.Show.overlay", "old package");
	const QString media = vto::test::makeTempDir("media");
	const QString image = makeFile(media + "/a.png", "a");
	makeFile(media + "/album/b.png", "b");

	// The recorder runs on whichever thread emits, so the set needs a lock.
	std::mutex mutex;
	std::set<QThread *> threads;
	auto record = [&] {
		std::lock_guard lock(mutex);
		threads.insert(QThread::currentThread());
	};
	CopyFileWorker *worker = manager().copyWorker();
	// Declared after the mutex and the set, so it is destroyed first and takes the connections
	// with it before they go.
	QObject guard;
	// A direct connection runs the recorder in the emitting thread. A queued one would run it in
	// the test's thread and prove nothing about the worker.
	QObject::connect(worker, &CopyFileWorker::copyFinished, &guard, record, Qt::DirectConnection);
	QObject::connect(worker, &CopyFileWorker::zipFinished, &guard, record, Qt::DirectConnection);

	// "My.Show.overlay" as the export command splits it.
	EXPECT_TRUE(exportAndWait(dir, "My.Show", [&] {
		writeConfig();
		manager().requestCopy(image, manager().exportFolder() + "a.png");
		manager().requestCopy(media + "/album", manager().exportFolder() + "album");
		// This source does not exist: the export still succeeds, and the archive listed below
		// simply lacks gone.png.
		manager().requestCopy(media + "/gone.png", manager().exportFolder() + "gone.png");
		EXPECT_FALSE(manager().noPendingCopies());
	}));
	EXPECT_TRUE(manager().noPendingCopies());
	// A set with this single member means that every recorded signal came from the worker thread.
	EXPECT_EQ(threads, (std::set<QThread *>{manager().workerThread()}));
	EXPECT_NE(manager().workerThread(), QThread::currentThread());

	EXPECT_EQ(zipEntries(dir + "My.Show.overlay"), (QStringList{"a.png", "album/", "album/b.png", "config.json"}));
	EXPECT_EQ(vto::test::readFile(dir + "My.Show/notes.txt"), "mine") << "the user's folder is not the staging";
	EXPECT_EQ(folderEntries(), (QStringList{"My.Show", "My.Show.overlay"})) << "no staging remains";
	EXPECT_TRUE(QFileInfo::exists(media + "/album/b.png"));
}

TEST_F(TemplateExport, NothingToCopyZipsAtOnce)
{
	EXPECT_TRUE(exportAndWait(dir, "Show", [&] {
		writeConfig();
		ASSERT_TRUE(manager().noPendingCopies());
		// With no copy pending, none can end and lead on to the zip, so it is started directly.
		manager().startZip("Show");
	}));
	EXPECT_EQ(zipEntries(dir + "Show.overlay"), QStringList{"config.json"});
	EXPECT_EQ(folderEntries(), QStringList{"Show.overlay"});
}

// Isolated: the process may write no file larger than a bound while it runs.
TEST_F(TemplateExport, AZipThatCannotBeWrittenKeepsTheOlderPackage)
{
	makeFile(dir + "Show.overlay", "old package");
	// Random bytes do not compress: 256 KB of them cannot fit an archive under the 64 KB bound set
	// below. The file is made before the bound applies.
	QByteArray noise(256 * 1024, Qt::Uninitialized);
	QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
	manager().setExportDir(dir);
	manager().setExportName("Show");
	writeConfig();
	makeFile(manager().exportFolder() + "noise.bin", noise);

	rlimit saved{};
	ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
	// By default this signal ends the process when a write passes the limit; ignored, the write
	// fails with an error that the export can report.
	const auto previous = std::signal(SIGXFSZ, SIG_IGN);
	rlimit small = saved;
	// Only the soft limit is lowered. The hard one stays, so the process may raise the limit again
	// without privileges.
	small.rlim_cur = 64 * 1024;
	ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
	const bool ok = exportAndWait(dir, "Show", [] { manager().startZip("Show"); });
	// Limit and signal handler are put back before the checks, so that a failed expectation cannot
	// leave them in force for later tests.
	setrlimit(RLIMIT_FSIZE, &saved);
	std::signal(SIGXFSZ, previous);

	EXPECT_FALSE(ok);
	EXPECT_EQ(vto::test::readFile(dir + "Show.overlay"), "old package");
	EXPECT_EQ(folderEntries(), QStringList{"Show.overlay"}) << "neither staging nor a partial archive remains";
}

TEST_F(TemplateExport, PackageFoundWithItsConfigDeeperDown)
{
	const QString tree = vto::test::makeTempDir("tree");
	makeFile(tree + "/outer/inner/config.json", "{}");
	makeFile(tree + "/outer/inner/logo.png", "png");
	makeFile(tree + "/outer/readme.txt", "r");
	const QString package = dir + "Deep.overlay";
	QString error;
	ASSERT_TRUE(vto::rsm::zip(tree, package, &error)) << error.toStdString();
	const QString target = vto::test::makeTempDir("unpacked");
	ASSERT_TRUE(vto::rsm::unzip(package, target, true, &error)) << error.toStdString();
	// The result is the folder that holds the file, not the path of the file.
	EXPECT_EQ(vto_find_subdir_contains_spec_file(target, "config.json"), target + "/outer/inner");
	EXPECT_EQ(vto::test::readFile(target + "/outer/inner/logo.png"), "png");

	const QString upper = vto::test::makeTempDir("upper");
	makeFile(upper + "/a/CONFIG.JSON", "{}");
	EXPECT_TRUE(vto_find_subdir_contains_spec_file(upper, "config.json").isEmpty()) << "case-sensitive";
	EXPECT_EQ(vto_find_subdir_contains_spec_file(upper, "config.json", false), upper + "/a");
	// A folder that does not exist gives an empty result, the same as a search without a match.
	EXPECT_TRUE(vto_find_subdir_contains_spec_file(upper + "/none", "config.json").isEmpty());
}

TEST_F(TemplateExport, FontFilesByTheirWholeSuffix)
{
	struct Case {
		const char *name;
		bool font;
	};
	// The whole suffix starts at the first dot of the file name: "Title.Bold.ttf" has "Bold.ttf"
	// and is no font, while "b.TtC" is one, as case does not count. A bare "ttf" has no suffix.
	for (const Case &c : {Case{"Title.Bold.ttf", false}, Case{"TITLE.TTF", true}, Case{"fonts/a.otf", true},
			      Case{"b.TtC", true}, Case{"c.ttf.zip", false}, Case{"ttf", false}})
		EXPECT_EQ(vto::templates::isTemplateFontFile(c.name), c.font) << c.name;
}

TEST_F(TemplateExport, FailedCopiesSayWhy)
{
	const QString from = vto::test::makeTempDir("from");
	QString error;
	EXPECT_FALSE(vto_copy_file(from + "/none.png", dir + "x.png", &error));
	EXPECT_TRUE(error.contains("none.png")) << error.toStdString();
	// Emptied before each call, so that the text checked next can only come from that call.
	error.clear();
	EXPECT_FALSE(vto_copy_dir(from + "/none", dir + "x", &error));
	EXPECT_TRUE(error.contains("is no folder")) << error.toStdString();
	makeFile(from + "/a.txt", "a");
	error.clear();
	EXPECT_TRUE(vto_copy_dir(from, dir + "copy", &error));
	EXPECT_TRUE(error.isEmpty());
}

// A relative name made of a source's settings ("velto_sticker/../../x")
// must not write beside the package, over the user's files.
TEST_F(TemplateExport, CopiesOnlyLandInsideTheStagingFolder)
{
	const QString media = vto::test::makeTempDir("media");
	const QString image = makeFile(media + "/a.png", "a");
	makeFile(dir + "keep.png", "user's");
	manager().setExportDir(dir);
	manager().setExportName("Show");
	// Three ways out of the staging folder: climbing with "..", an absolute path into the user's
	// folder, and one somewhere else.
	for (const QString &dest : {manager().exportFolder() + "../keep.png", dir + "keep.png", QString("/tmp/x.png")})
		manager().requestCopy(image, dest);
	// Refused requests leave nothing pending, which is why the zip can be started directly below.
	EXPECT_TRUE(manager().noPendingCopies());
	EXPECT_EQ(vto::test::readFile(dir + "keep.png"), "user's");
	EXPECT_TRUE(exportAndWait(dir, "Show", [] { manager().startZip("Show"); }));
	// Nothing was staged, not even a config.json, so the export succeeds with no entries in the
	// archive.
	EXPECT_TRUE(zipEntries(dir + "Show.overlay").isEmpty());
}
