// A collection file handed over by a second start: imported once, matched
// by its outside path or its content, adopted only from the scenes folder
// itself, and left waiting while a modal dialog is open. Also the block
// that carries the path.

#include "collection-files/collection-files-fixture.hpp"
#include "main/VTOBasic.h"

#include "main/single-instance.hpp"
#include "scene-collection/VTOVeltoShareMemory.h"
#include "scene-collection/scene-collection-handover.hpp"

#include <harness/process.h>

#include <QCryptographicHash>
#include <QDialog>

#include <sys/stat.h>

namespace startup_test {
namespace {

// The writes are static calls and the reads go through the one instance, so each step below sees
// what the step before it left. The first check therefore needs a block that nothing in this
// process has filled yet.
TEST(CollectionHandoverBlock, CarriesOnePathOfAtMost2046UnitsTheLaterWriteWinning)
{
	vto::test::app();
	VTOVeltoShareMemory *block = VTOVeltoShareMemory::instance();
	EXPECT_EQ(block->tryGetMemory(), "") << "a fresh block holds nothing";

	// The second path is shorter than the first on purpose: a write that replaced only as many
	// characters as it brought would leave the end of "/home/a/first.psc" behind "/b.psc".
	VTOVeltoShareMemory::sendFilePathToSharedMemeory("/home/a/first.psc");
	VTOVeltoShareMemory::sendFilePathToSharedMemeory("/b.psc");
	EXPECT_EQ(block->tryGetMemory(), "/b.psc") << "the later write wins, whatever its length";
	EXPECT_EQ(block->tryGetMemory(), "/b.psc") << "reading does not empty it";
	VTOVeltoShareMemory::sendFilePathToSharedMemeory(QString());
	EXPECT_EQ(block->tryGetMemory(), "");

	// 2046 units of two bytes are 4092 bytes, which leaves 4 of the block's 4096; one unit more
	// leaves only 2. A path over the limit must read back as empty, not cut short, since a cut
	// path would name another file.
	const struct {
		int units;
		bool whole;
	} cases[] = {{2046, true}, {2047, false}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.units);
		// Not Latin-1, so each unit is two bytes whatever the encoding would be.
		const QString path = QLatin1Char('/') + QString(c.units - 1, QChar(0x00E9));
		// The slash and units - 1 letters add up to exactly c.units. In the second round the block
		// still holds the 2046 units of the first, so the empty read also shows that a path too
		// long wipes the older one.
		VTOVeltoShareMemory::sendFilePathToSharedMemeory(path);
		EXPECT_EQ(block->tryGetMemory(), c.whole ? path : QString());
	}
}

TEST(CollectionHandoverBlock, TheBlockAndTheWakeUpSocketAreTheUsersOnly)
{
	vto::test::app();
	SingleInstance first;
	ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
	// The text read is dropped; the call is here so that the block exists before it is looked up
	// by name.
	VTOVeltoShareMemory::instance()->tryGetMemory();

	// The block as any other process of the machine would find it.
	struct stat block {};
	// Linux shows POSIX shared memory objects as files under /dev/shm, so a plain stat reads their
	// mode and size without attaching to the block.
	const QByteArray name = "/dev/shm/" + QFile::encodeName(launcher_shared_memory_key());
	ASSERT_EQ(::stat(name.constData(), &block), 0) << name.constData();
	// Masked with 0777, the mode must be exactly read and write for the owner. The socket below is
	// masked with 077 instead, which leaves the owner's bits open: 0700 would pass, 0755 would
	// give 055 and fail.
	EXPECT_EQ(block.st_mode & 0777, 0600u) << std::oct << block.st_mode;
	EXPECT_EQ(block.st_size, 4096);

	struct stat socket;
	ASSERT_EQ(::stat(QFile::encodeName(SingleInstance::serverName()).constData(), &socket), 0);
	EXPECT_EQ(socket.st_mode & 077, 0u) << std::oct << socket.st_mode;
}

class CollectionHandoverTest : public CollectionFilesTest {
protected:
	// Plays both sides in one process: the write stands for the second start, the direct call for
	// the wake-up. Nothing waits in between or afterwards, so the tests rely on the load being
	// finished when this returns.
	void handOver(const QString &path)
	{
		// The running instance made the block when its main view first showed.
		VTOVeltoShareMemory::instance();
		VTOVeltoShareMemory::sendFilePathToSharedMemeory(path);
		window()->openHandedOverSceneCollection();
	}
	VTOSceneCollectionData record(const QString &name) const
	{
		// Takes the first record whose name is equal, case included. When there is none, an empty
		// record comes back, so a missing collection fails the caller's comparison of paths.
		for (const VTOSceneCollectionData &r : window()->SceneCollectionView()->GetSceneCollectionList())
			if (r.name == name)
				return r;
		return {};
	}
};

TEST_F(CollectionHandoverTest, AnOutsideFileIsImportedOnceAndOpenedAgainByItsPath)
{
	startWithAB();
	OBSBasic *main = window();
	const QString outside = vto::test::makeTempDir("desktop") + "/show.psc";
	ASSERT_TRUE(vto::test::writeFile(outside, cfTestCollection("Show", "Green")));

	handOver(outside);
	EXPECT_EQ(configured("SceneCollection"), "Show");
	EXPECT_TRUE(cfTestSourceExists("Green"));
	// The record keeps two paths: userLocalPath is the file that was handed over, path the copy in
	// the scenes folder. The second hand-over below can find the collection again only because the
	// first one is remembered.
	EXPECT_EQ(record("Show").userLocalPath, outside);
	EXPECT_EQ(record("Show").path, pathOf("Show"));
	EXPECT_EQ(VTOVeltoShareMemory::instance()->tryGetMemory(), "") << "the block is emptied once read";
	EXPECT_TRUE(logContains("VELTO wakeup with psc name:show.psc"));

	// Goes back to A first; otherwise "Show" would still be current and the second hand-over would
	// prove nothing.
	main->on_actionChangeSceneCollection_triggered("A", pathOf("A"), false);
	ASSERT_EQ(configured("SceneCollection"), "A");
	const QStringList before = listedNames();
	handOver(outside);
	EXPECT_EQ(configured("SceneCollection"), "Show") << "switched to, not imported again";
	EXPECT_EQ(listedNames(), before);

	// An empty block only logs.
	main->openHandedOverSceneCollection();
	EXPECT_TRUE(logContains("VELTO wakeup with none psc path"));
	EXPECT_EQ(configured("SceneCollection"), "Show");
}

TEST_F(CollectionHandoverTest, AFileLikeAKnownCollectionIsMatchedAndOtherContentImportedBeside)
{
	startWithAB();
	const QString desktop = vto::test::makeTempDir("desktop");
	// Byte for byte what B holds.
	const QString same = desktop + "/b-copy.psc";
	ASSERT_TRUE(QFile::copy(pathOf("B"), same));
	const QStringList before = listedNames();

	handOver(same);
	EXPECT_EQ(configured("SceneCollection"), "B");
	EXPECT_EQ(listedNames(), before) << "nothing imported";
	// A match by content also stores the new outside path in the record that was found, even
	// though nothing is imported.
	EXPECT_EQ(record("B").userLocalPath, same);
	// The digest is the MD5 of the raw bytes in lower-case hex, worked out here a second time,
	// independently of the function under test.
	EXPECT_EQ(fileContentMd5(same),
		  QString::fromLatin1(
			  QCryptographicHash::hash(vto::test::readFile(same), QCryptographicHash::Md5).toHex()));

	// This file also calls itself "B" but holds another source, so its content matches no known
	// collection. It is imported, and as the name is taken it becomes "B (2)"; the file name
	// b-other plays no part.
	const QString other = desktop + "/b-other.psc";
	ASSERT_TRUE(vto::test::writeFile(other, cfTestCollection("B", "Purple")));
	handOver(other);
	EXPECT_EQ(configured("SceneCollection"), "B (2)");
	EXPECT_TRUE(cfTestSourceExists("Purple"));
	EXPECT_EQ(record("B (2)").userLocalPath, other);
	EXPECT_TRUE(fileContentMd5(desktop + "/none.psc").isEmpty());
}

TEST_F(CollectionHandoverTest, OnlyAFileInTheScenesFolderItselfIsAdopted)
{
	startWithAB();
	// Its path holds the scenes folder's text, but it lies elsewhere.
	const QString lookalikeDir = vto::test::makeTempDir("elsewhere") + folder();
	ASSERT_TRUE(QDir().mkpath(lookalikeDir));
	const QString lookalike = lookalikeDir + "Far.psc";
	ASSERT_TRUE(vto::test::writeFile(lookalike, cfTestCollection("Far", "Green")));
	// The function takes a string it may change, so it gets a copy and `lookalike` stays good for
	// the checks that follow.
	QString adopted = lookalike;
	EXPECT_FALSE(window()->adoptScenesFolderFile(adopted));
	handOver(lookalike);
	// Adoption renames a .psc file to .json where it lies. Both the old name still being there and
	// the new one being absent show that this did not happen outside the scenes folder.
	EXPECT_TRUE(QFile::exists(lookalike)) << "the outside file is not renamed";
	EXPECT_FALSE(QFile::exists(lookalikeDir + "Far.json"));
	EXPECT_EQ(configured("SceneCollection"), "Far") << "imported as any outside file";
	EXPECT_EQ(record("Far").path, pathOf("Far"));

	// An export dropped into the folder becomes a collection file and is opened.
	ASSERT_TRUE(vto::test::writeFile(folder() + "Dropped.psc", cfTestCollection("Dropped", "Yellow")));
	handOver(folder() + "Dropped.psc");
	EXPECT_FALSE(QFile::exists(folder() + "Dropped.psc"));
	EXPECT_TRUE(QFile::exists(pathOf("Dropped")));
	EXPECT_EQ(configured("SceneCollectionFile"), "Dropped");
	EXPECT_TRUE(cfTestSourceExists("Yellow"));
	// The displayed name is not spelled out here; what counts is that the configuration, the list
	// and the current mark agree on it.
	EXPECT_TRUE(listedNames().contains(QString::fromStdString(configured("SceneCollection"))));
	EXPECT_EQ(markedCurrent().toStdString(), configured("SceneCollection"));

	// A collection file there is loaded as it is.
	handOver(pathOf("B"));
	EXPECT_TRUE(QFile::exists(pathOf("B")));
	// A B2 file would mean that the collection had been imported beside itself instead of being
	// loaded in place.
	EXPECT_FALSE(QFile::exists(pathOf("B2")));
	EXPECT_EQ(configured("SceneCollectionFile"), "B");
	EXPECT_EQ(markedCurrent(), "B");
}

TEST_F(CollectionHandoverTest, AHandOverDuringAModalDialogWaitsForTheNextWakeUp)
{
	startWithAB();
	const QString outside = vto::test::makeTempDir("desktop") + "/late.psc";
	ASSERT_TRUE(vto::test::writeFile(outside, cfTestCollection("Late", "Green")));
	{
		// The dialog lives in its own block so that its destructor ends the modal state before the
		// second attempt.
		QDialog dialog(window());
		dialog.setModal(true);
		// Shown without exec(), which would not return until the dialog closed and would leave no
		// room for the hand-over below.
		dialog.show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return QApplication::activeModalWidget() == &dialog; }, 5s));
		handOver(outside);
		EXPECT_TRUE(logContains("There was a modal view in main window"));
		EXPECT_EQ(VTOVeltoShareMemory::instance()->tryGetMemory(), outside) << "left in the block";
		EXPECT_EQ(configured("SceneCollection"), "A");
	}
	// No path is written again: the handler finds the one that the refused attempt left in the
	// block.
	window()->openHandedOverSceneCollection();
	EXPECT_EQ(configured("SceneCollection"), "Late");
}

TEST_F(CollectionHandoverTest, AnUnreadableFileKeepsTheCurrentCollectionOnAHandOverAndFallsBackAtStart)
{
	startWithAB();
	const QString broken = vto::test::makeTempDir("desktop") + "/broken.psc";
	ASSERT_TRUE(vto::test::writeFile(broken, "{ not a collection"));
	const QStringList before = listedNames();
	// Emptied so that an alert found below can only come from this hand-over.
	alerts.clear();
	handOver(broken);
	EXPECT_EQ(configured("SceneCollection"), "A") << "the running collection stays";
	EXPECT_EQ(listedNames(), before);
	EXPECT_FALSE(alerts.empty()) << "the importer tells why";

	// As at start with the file named on the command line: the configured one loads.
	auto *studio = static_cast<VTOBasic *>(window());
	// The running scenes are cleared first, so a current scene found afterwards must have been
	// loaded by loadProfile, after the broken file was turned down.
	studio->ClearSceneData();
	app->startupSceneCollectionFile = broken;
	studio->loadProfile(pathOf("A").toUtf8().constData(), nullptr, 1);
	EXPECT_EQ(configured("SceneCollection"), "A");
	// The frontend call returns a new reference, which the wrapper releases at the end of the
	// test.
	OBSSourceAutoRelease current = obs_frontend_get_current_scene();
	EXPECT_TRUE(current) << "a collection is loaded";
	// The field belongs to the application object, so it is emptied again to keep a later load
	// from trying the broken file.
	app->startupSceneCollectionFile.clear();
}

// A real second VeltoCast, started with the file, hands it over and ends.
TEST_F(CollectionHandoverTest, ASecondStartWithAFileHandsItOverAndTheFirstOpensIt)
{
	startWithAB();
	SingleInstance first;
	// The claim must be held before the other process starts, or that process would find no
	// running instance to hand its file to.
	ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
	VTOVeltoShareMemory::instance();
	int wakeups = 0;
	// Queued, as the program does: the load runs outside the socket's handler.
	QObject::connect(
		&first, &SingleInstance::wakeupRequested, window(),
		[&] {
			// Counting and loading happen in the same slot call, so once the wait below sees the
			// count, the load has run as well. The slot is queued and needs the event loop to turn
			// before it runs at all.
			++wakeups;
			window()->openHandedOverSceneCollection();
		},
		Qt::QueuedConnection);
	const QString file = vto::test::makeTempDir("desktop") + "/evening.psc";
	ASSERT_TRUE(vto::test::writeFile(file, cfTestCollection("Evening", "Green")));

	const auto second =
		vto::test::runProcess(vto::test::programPath(), {"--running-path=" + file}, std::chrono::seconds(60));
	ASSERT_TRUE(second.started);
	ASSERT_FALSE(second.timedOut);
	// A process can pass only the low eight bits of its exit code to its parent: 4112 is 0x1010,
	// so 0x10, or 16, arrives.
	EXPECT_EQ(second.exitCode, 4112 & 0xFF) << second.err.toStdString();
	ASSERT_TRUE(vto::test::waitUntil([&] { return wakeups > 0; }, 10s));
	EXPECT_EQ(configured("SceneCollection"), "Evening");
	EXPECT_TRUE(cfTestSourceExists("Green"));
	EXPECT_EQ(record("Evening").userLocalPath, file);
}

} // namespace
} // namespace startup_test
