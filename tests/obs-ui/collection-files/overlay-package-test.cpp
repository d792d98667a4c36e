// ".overlay" packages in a started main window: the current collection
// exported and imported back, and packages that must not install.

#include "collection-files/collection-files-fixture.hpp"

#include "scene-templates/CopyFileWorker.h"
#include "scene-templates/VTONodeManager.h"

#include <harness/events.h>

#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>

#include <zip.h>

namespace startup_test {
namespace {

// One entry of a test archive. Name and data are raw bytes, so a name such as "../x" reaches the
// archive as written. The entry must stay alive until the archive is closed, because libzip is
// given a pointer to the data and not a copy.
struct OverlayZipEntry {
	QByteArray name;
	QByteArray data;
	bool link = false; // a symbolic link whose target is data
};

// Writes the entries, in order, to a zip at the given path and returns false if the archive cannot
// be opened, an entry cannot be added or the final write fails.
bool overlayZip(const QString &file, const std::vector<OverlayZipEntry> &entries)
{
	const QByteArray path = QFile::encodeName(file);
	int error = 0;
	// ZIP_TRUNCATE discards what an existing file held, so a test can write a new package to the
	// same path for each of its cases.
	zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
	if (!archive)
		return false;
	for (const OverlayZipEntry &entry : entries) {
		// The last argument, 0, leaves the buffer with the caller. libzip reads it only in
		// zip_close, which is why the entries must outlive the loop.
		zip_source_t *source =
			zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
		const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
		// The archive takes over the source only when the add succeeds. After a failure the source
		// is still ours and is freed first, then the archive is dropped without writing a file.
		if (index < 0) {
			zip_source_free(source);
			zip_discard(archive);
			return false;
		}
		// The upper 16 bits of the external attributes hold the Unix mode. 0120777 is the symbolic
		// link type with full permissions, so an unpacker that honours modes sees a link whose
		// target is the entry's data.
		if (entry.link)
			zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
							 zip_uint32_t(0120777) << 16);
	}
	// The file is written here, so this result also covers errors in reading the sources or
	// writing to disk.
	return zip_close(archive) == 0;
}

// The folder's own entries, hidden ones too.
QStringList folder_entries(const QString &folder)
{
	// The Hidden flag matters: the export's staging folder starts with a dot and would otherwise
	// be missed by the checks that none is left.
	return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
				      QDir::Name);
}

// Every path below the folder, relative to it.
QStringList overlayTree(const QString &folder)
{
	QStringList all;
	// System makes dangling symbolic links show up too, so a link left by a refused package would
	// change the result.
	QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
			QDirIterator::Subdirectories);
	while (it.hasNext())
		all.append(QDir(folder).relativeFilePath(it.next()));
	// The iterator promises no order; sorting lets two snapshots be compared with ==.
	all.sort();
	return all;
}

class OverlayPackageTest : public CollectionFilesTest {
protected:
	// The texts of the alerts recorded so far, in order. Comparing the whole vector checks the
	// number of alerts as well as their wording.
	std::vector<QString> messages() const
	{
		std::vector<QString> out;
		for (const auto &alert : alerts)
			out.push_back(alert.message);
		return out;
	}
};

TEST_F(OverlayPackageTest, AnExportedPackageImportsBackAsTheCurrentCollection)
{
	startWithAB();
	ASSERT_FALSE(HasFatalFailure());
	const QString dir = vto::test::makeTempDir("packages");
	ASSERT_TRUE(window()->exportOverlayPackage(dir + "/Show.overlay"));
	// A true return means only that the export has started. Its outcome arrives later as an alert,
	// so the file must not be looked for before then.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.empty(); }, 20s)) << "the export reports";
	EXPECT_EQ(messages(), std::vector<QString>{"Export scene template success"});
	ASSERT_TRUE(QFileInfo::exists(dir + "/Show.overlay"));
	// Without this the export's own report would fail the check that the import raises no alert.
	alerts.clear();

	ASSERT_TRUE(window()->importOverlayPackage(dir + "/Show.overlay"));
	EXPECT_TRUE(alerts.empty());
	// The collection takes its name from the package file: "Show.overlay" becomes "Show".
	EXPECT_EQ(configured("SceneCollection"), "Show");
	EXPECT_EQ(markedCurrent(), "Show");
	EXPECT_TRUE(cfTestSourceExists("Scene A")) << "the package's scene is there";
	EXPECT_EQ(cfTestSceneCount(), 1);
	EXPECT_TRUE(QFileInfo::exists(dir + "/Show.overlay")) << "the user's package is kept";
}

// The package's config.json cannot be written (its path would pass the
// system's limit, which its picture's does not): the export fails, the
// copies already queued are not zipped into a package, and no staging folder
// stays in the user's folder. The next export reports its own result.
TEST_F(OverlayPackageTest, AFailedExportWritesNoPackageAndLeavesNoStagingFolder)
{
	startWithAB();
	ASSERT_FALSE(HasFatalFailure());
	const QString media = vto::test::makeTempDir("media");
	QImage picture(8, 8, QImage::Format_RGB32);
	picture.fill(Qt::green);
	ASSERT_TRUE(picture.save(media + "/still.png"));
	{
		// The scene needs a source with a file, so that the export has something to copy. The
		// scene item holds its own reference, so the ones taken here can be released at the end of
		// the block.
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "file", (media + "/still.png").toUtf8().constData());
		OBSSourceAutoRelease image = obs_source_create("image_source", "Still", settings, nullptr);
		OBSSourceAutoRelease scene = obs_get_source_by_name("Scene A");
		ASSERT_TRUE(scene && image);
		obs_scene_add(obs_scene_from_source(scene), image);
	}

	const QString top = vto::test::makeTempDir("packages");
	QString dir = top;
	// Each added folder name has at most 200 characters, within the usual 255 limit for one name.
	// The slash is not counted in the last step, so the path ends at 3880 or 3881 characters; the
	// name's length is worked out from the real size.
	while (dir.size() < 3880)
		dir += "/" + QString(std::min<qsizetype>(200, 3880 - dir.size()), QLatin1Char('d'));
	ASSERT_TRUE(QDir().mkpath(dir));
	// The staging folder "<dir>/.<name>.export-<12>" is 4084 long: its
	// "/still.png" stays below 4096, its "/config.json" does not.
	const QString name(int(4084 - 22 - dir.size()), QLatin1Char('n'));
	// The 22 characters are "/", ".", ".export-" and the 12 at the end (1 + 1 + 8 + 12). The
	// picture's path is then 4094 long and the configuration's 4096. The package's own path is
	// 4071, so it is not what breaks the limit.
	const QString package = dir + "/" + name + ".overlay";
	VTONodeManager &manager = VTONodeManager::instance();
	// Posts a marker to the copy worker and waits for it. Queued calls run in the order they were
	// posted, so copies queued earlier are done once it has run. The flag is shared because the
	// marker may still run after a timed-out wait has returned.
	auto workerDone = [&] {
		auto ran = std::make_shared<std::atomic<bool>>(false);
		QMetaObject::invokeMethod(
			manager.copyWorker(), [ran] { *ran = true; }, Qt::QueuedConnection);
		return vto::test::waitUntil([&] { return ran->load(); }, 20s);
	};

	ASSERT_TRUE(window()->exportOverlayPackage(package));
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.empty(); }, 20s)) << "the export reports";
	EXPECT_EQ(messages(), std::vector<QString>{"Export scene template failed"});
	// Whatever the queued copies set off has run: the copies, then what their end queues.
	for (int round = 0; round < 2; ++round) {
		ASSERT_TRUE(workerDone());
		ASSERT_TRUE(vto::test::drainEvents());
	}
	EXPECT_FALSE(QFileInfo::exists(package)) << "no package without its configuration";
	EXPECT_EQ(folder_entries(dir), QStringList()) << "no staging folder is left";
	EXPECT_EQ(messages(), std::vector<QString>{"Export scene template failed"}) << "nothing more is reported";

	alerts.clear();
	const QString plain = vto::test::makeTempDir("plain");
	ASSERT_TRUE(window()->exportOverlayPackage(plain + "/Show.overlay"));
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.empty(); }, 20s));
	// Waiting on after the report gives a second, late one the chance to appear and fail the
	// comparison below.
	ASSERT_TRUE(workerDone());
	ASSERT_TRUE(vto::test::drainEvents());
	EXPECT_EQ(messages(), std::vector<QString>{"Export scene template success"});
	EXPECT_EQ(folder_entries(plain), QStringList{"Show.overlay"});
}

// A second export asked for while the first one's copies run is refused with
// its reason: the first still writes its package, once, and leaves no
// staging folder.
TEST_F(OverlayPackageTest, AnExportWhileAnotherRunsIsRefusedAndTheFirstEndsWhole)
{
	startWithAB();
	ASSERT_FALSE(HasFatalFailure());
	const QString media = vto::test::makeTempDir("media");
	QImage picture(8, 8, QImage::Format_RGB32);
	picture.fill(Qt::green);
	ASSERT_TRUE(picture.save(media + "/still.png"));
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "file", (media + "/still.png").toUtf8().constData());
		OBSSourceAutoRelease image = obs_source_create("image_source", "Still", settings, nullptr);
		OBSSourceAutoRelease scene = obs_get_source_by_name("Scene A");
		ASSERT_TRUE(scene && image);
		obs_scene_add(obs_scene_from_source(scene), image);
	}
	const QString first = vto::test::makeTempDir("first");
	const QString second = vto::test::makeTempDir("second");
	ASSERT_TRUE(window()->exportOverlayPackage(first + "/Show.overlay"));
	// No events are processed between the two calls, and the refusal is checked without waiting:
	// its alert is raised before the call returns.
	EXPECT_FALSE(window()->exportOverlayPackage(second + "/Other.overlay"));
	ASSERT_EQ(messages(), std::vector<QString>{"A scene template is still being exported. Export the next "
						   "one once it has finished."});
	alerts.clear();

	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.empty(); }, 20s)) << "the first export reports";
	ASSERT_TRUE(vto::test::drainEvents());
	EXPECT_EQ(messages(), std::vector<QString>{"Export scene template success"}) << "once";
	EXPECT_EQ(folder_entries(first), QStringList{"Show.overlay"});
	EXPECT_EQ(folder_entries(second), QStringList());

	// Once it has reported, the next export runs.
	alerts.clear();
	ASSERT_TRUE(window()->exportOverlayPackage(second + "/Other.overlay"));
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.empty(); }, 20s));
	EXPECT_EQ(messages(), std::vector<QString>{"Export scene template success"});
	EXPECT_EQ(folder_entries(second), QStringList{"Other.overlay"});
}

TEST_F(OverlayPackageTest, APackageWithoutConfigurationIsRefusedAndLeavesNothing)
{
	startWithAB();
	ASSERT_FALSE(HasFatalFailure());
	const QString dir = vto::test::makeTempDir("packages");
	ASSERT_TRUE(overlayZip(dir + "/Plain.overlay", {{"readme.txt", "no configuration here"}}));
	// Taken before the import, so only what the import itself leaves behind can make a difference.
	const QStringList before = overlayTree(VTONodeManager::templatesRootDir());
	EXPECT_FALSE(window()->importOverlayPackage(dir + "/Plain.overlay"));
	EXPECT_EQ(messages(), std::vector<QString>{"The scene template could not be installed."});
	EXPECT_EQ(overlayTree(VTONodeManager::templatesRootDir()), before);
	EXPECT_EQ(configured("SceneCollection"), "A");
}

TEST_F(OverlayPackageTest, EntriesLeavingTheirFolderWriteNothingOutsideIt)
{
	startWithAB();
	ASSERT_FALSE(HasFatalFailure());
	const QString dir = vto::test::makeTempDir("packages");
	const QString root = VTONodeManager::templatesRootDir();
	// Three ways out of the target folder: a parent path, an absolute path, and a link to "../.."
	// followed by an entry written through it. Each package has a config.json, so a missing
	// configuration cannot be the reason for the refusal.
	const struct {
		const char *what;
		std::vector<OverlayZipEntry> entries;
	} cases[] = {
		{"dots", {{"config.json", "{}"}, {"../x", "out"}}},
		{"absolute", {{"config.json", "{}"}, {(root + "x").toUtf8(), "out"}}},
		{"link", {{"config.json", "{}"}, {"l", "../..", true}, {"l/x", "out"}}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		alerts.clear();
		const QString package = dir + "/Evil.overlay";
		ASSERT_TRUE(overlayZip(package, c.entries));
		const QStringList before = overlayTree(root);
		EXPECT_FALSE(window()->importOverlayPackage(package));
		ASSERT_EQ(alerts.size(), 1u);
		// Only the start is compared, as the rest of the message is the unpacker's detail.
		EXPECT_TRUE(alerts[0].message.startsWith("unzip Evil.overlay file error : "))
			<< alerts[0].message.toStdString();
		// The whole tree must be unchanged, so even the harmless config.json that comes first in
		// each package may not remain.
		EXPECT_EQ(overlayTree(root), before) << "nothing is unpacked";
		EXPECT_FALSE(QFileInfo::exists(root + "x"));
		EXPECT_FALSE(QFileInfo::exists(QFileInfo(root).dir().absolutePath() + "/x"));
		EXPECT_EQ(configured("SceneCollection"), "A");
	}
}

} // namespace
} // namespace startup_test
