// When a collection is written, and what a load makes of a damaged file.

#include "collection-fixture.hpp"

#include "scene-collection-file.hpp"
#include "scene-collection-texts.hpp"
#include "scene/VTOSceneListView.h"
#include "source-tree.hpp"

#include <harness/events.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <obs-frontend-api.h>
#include <util/base.h>

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// SaveProject leaves its write to a later turn of the event loop, so a test runs this before it
// looks at the file or the write count. A queue that does not empty is a non-fatal failure: the
// test goes on and shows what else went wrong.
void drainEvents()
{
	EXPECT_TRUE(vto::test::drainEvents()) << "the UI thread's queue did not empty";
}

TEST_F(CollectionTest, TenQuickSaveRequestsWriteTheFileOnce)
{
	OBSSceneAutoRelease scene = obs_scene_create("Stage");
	// Whatever making the scene queued runs here, before the path is set and the count read, so
	// the single write counted below belongs to the ten requests.
	drainEvents();
	const std::string file = path("burst.json");
	window().SetCollectionFilePath(file);
	const int before = window().CollectionWriteCount();
	for (int i = 0; i < 10; ++i)
		window().SaveProject();
	EXPECT_EQ(window().CollectionWriteCount(), before) << "nothing is written inside the turn";
	drainEvents();
	EXPECT_EQ(window().CollectionWriteCount(), before + 1);
	EXPECT_EQ(readJson(file)["scene_order"][0]["name"], "Stage");
}

TEST_F(CollectionTest, ASaveKeepsThePreviousFileAsBackup)
{
	const std::string file = path("kept.json");
	OBSSceneAutoRelease first = obs_scene_create("First");
	ASSERT_TRUE(window().Save(file.c_str()));
	// The number of scenes tells the two versions apart: the first save wrote one, this one writes
	// two, so a backup with one scene is the file of the first save.
	OBSSceneAutoRelease second = obs_scene_create("Second");
	ASSERT_TRUE(window().Save(file.c_str()));
	EXPECT_EQ(readJson(file)["scene_order"].size(), 2u);
	EXPECT_EQ(readJson(file + ".bak")["scene_order"].size(), 1u);
	EXPECT_FALSE(QFile::exists(QString::fromStdString(file + ".tmp")));
}

TEST_F(CollectionTest, AnUnwritableFileFailsAndLeavesTheOldOne)
{
	const std::string file = path("blocked.json");
	OBSSceneAutoRelease scene = obs_scene_create("Stage");
	ASSERT_TRUE(window().Save(file.c_str()));
	const QByteArray before = vto::test::readFile(QString::fromStdString(file));
	// A folder where the temporary file should go makes the write fail.
	ASSERT_TRUE(QDir().mkpath(QString::fromStdString(file + ".tmp")));
	// The second scene makes the new text differ from the old, so a write that got through would
	// show in the comparison of bytes.
	OBSSceneAutoRelease other = obs_scene_create("Other");
	EXPECT_FALSE(window().Save(file.c_str()));
	EXPECT_EQ(vto::test::readFile(QString::fromStdString(file)), before);
}

// The engine's warnings while it lives; libobs threads log too.
class WarningCapture {
public:
	// The vector belongs to the caller and must outlive the capture. Read it after the capture has
	// ended, since until then another thread may add to it.
	explicit WarningCapture(std::vector<std::string> &into) : lines(into)
	{
		// The old handler is fetched before the new one is set, because a log line from another
		// thread can reach handle() at once and is passed on through these two fields.
		base_get_log_handler(&previous, &previousParam);
		base_set_log_handler(&WarningCapture::handle, this);
	}
	~WarningCapture() { base_set_log_handler(previous, previousParam); }

private:
	// libobs takes a plain function with a pointer beside it, so this is static and finds its
	// object through param.
	static void handle(int level, const char *format, va_list args, void *param)
	{
		auto *self = static_cast<WarningCapture *>(param);
		// A va_list can be walked only once. The previous handler uses up the copy, which leaves
		// args whole for the vsnprintf below.
		va_list copy;
		va_copy(copy, args);
		if (self->previous)
			self->previous(level, format, copy, self->previousParam);
		va_end(copy);
		if (level != LOG_WARNING)
			return;
		// A longer line is cut to 4095 characters and the closing NUL; the tests look only for a
		// file name and a word in it.
		char text[4096];
		vsnprintf(text, sizeof(text), format, args);
		// The lock covers the append alone. Passing the line on and formatting it touch nothing
		// shared, so logging threads do not wait for each other there.
		std::lock_guard lock(self->mutex);
		self->lines.emplace_back(text);
	}

	std::vector<std::string> &lines;
	std::mutex mutex;
	log_handler_t previous = nullptr;
	void *previousParam = nullptr;
};

// Each kind of damage goes through one full round: a good backup beside a damaged file, a load,
// then a save.
TEST_F(CollectionTest, ADamagedFileFallsBackToItsBackupWithAMessage)
{
	const std::string file = path("show.json");
	{
		OBSSceneAutoRelease scene = obs_scene_create("Good");
		OBSSourceAutoRelease red = colorSource("Red");
		obs_scene_add(scene, red);
		ASSERT_TRUE(window().Save(file.c_str()));
	}
	// These bytes serve twice: as the text each damaged version is made from and as the backup put
	// back for each case.
	const QByteArray good = vto::test::readFile(QString::fromStdString(file));
	// The copy shares its bytes with good until the first write through operator[], which detaches
	// it, so good stays as saved.
	QByteArray flipped = good;
	// A high bit set in plain text is never UTF-8, wherever it lands.
	flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x80);

	// The last two cases are for a check that is too easily content: an array is valid JSON but
	// not an object, and the other has a whole collection in front of its 16 NUL bytes.
	const struct {
		const char *what;
		QByteArray text;
	} cases[] = {
		{"cut short", good.left(good.size() / 2)},
		{"a bit flipped", flipped},
		{"not JSON", "garbage \x01\x02"},
		{"empty", ""},
		{"a JSON array", "[1, 2, 3]"},
		{"whole, then NULs", good + QByteArray(16, '\0')},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// With the copy of the case before still there, the new one would get a numbered name and
		// the check of ".damaged" would read the old text.
		QFile::remove(QString::fromStdString(file + ".damaged"));
		// The save that ended the case before may have changed the backup, so it is written
		// afresh.
		ASSERT_TRUE(vto::test::writeFile(QString::fromStdString(file + ".bak"), good));
		ASSERT_TRUE(vto::test::writeFile(QString::fromStdString(file), c.text));
		std::vector<vto::alerts::AlertRequest> alerts;
		// The handler answers in place of a dialog. It holds alerts by reference, so it has to be
		// cleared before alerts goes out of scope.
		vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			return 0x400; // Ok
		});
		std::vector<std::string> warnings;
		{
			WarningCapture capture(warnings);
			window().Load(file.c_str(), false);
		}
		vto::alerts::clearHandler();

		OBSSceneAutoRelease current = window().GetCurrentScene();
		EXPECT_EQ(sceneNameOf(obs_scene_get_source(current)), "Good");
		// ASSERT rather than EXPECT, because the next lines index the first alert.
		ASSERT_EQ(alerts.size(), 1u);
		EXPECT_EQ(alerts[0].kind, "warning");
		EXPECT_TRUE(alerts[0].message.contains(QString::fromStdString(file)));
		EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const std::string &line) {
			return line.find(file) != std::string::npos && line.find("damaged") != std::string::npos;
		})) << "the log names the damaged file";
		EXPECT_EQ(vto::test::readFile(QString::fromStdString(file + ".damaged")), c.text)
			<< "the damaged file is kept aside";
		EXPECT_EQ(vto::test::readFile(QString::fromStdString(file + ".bak")), good)
			<< "the backup stays the last good copy until a save";

		// The next save does not rotate the damaged file into the backup.
		ASSERT_TRUE(window().Save(file.c_str()));
		// Equality with good is not asked for after a save. Had the damaged text been rotated in,
		// the backup would no longer pass as a collection.
		EXPECT_TRUE(
			is_collection_json(vto::test::readFile(QString::fromStdString(file + ".bak")).toStdString()));
	}
}

// Root reads any file. Without these two capabilities the calling thread's
// file access follows the mode bits, as a user's does; the collection is read
// and written on this thread.
class AsAUser {
public:
	AsAUser()
	{
		// saved is kept for the destructor. If it cannot be read, active stays false and the
		// destructor changes nothing.
		if (syscall(SYS_capget, &header, saved) != 0)
			return;
		// Version 3 of the interface describes 64 capabilities in two elements of 32 bits each.
		// Both capabilities dropped here have numbers below 32, so they are bits of the first
		// element.
		__user_cap_data_struct reduced[2];
		std::memcpy(reduced, saved, sizeof(saved));
		// Only the effective set shrinks. The capabilities stay in the permitted set, which is
		// what lets the destructor raise them again.
		reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
		active = syscall(SYS_capset, &header, reduced) == 0;
	}
	~AsAUser()
	{
		if (active)
			syscall(SYS_capset, &header, saved);
	}
	// Whether the capabilities were really dropped. A test has to check it, for without the drop
	// root would still open the file.
	bool active = false;

private:
	// The 0 is the pid field and stands for the calling thread.
	__user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
	__user_cap_data_struct saved[2] = {};
};

TEST_F(CollectionTest, AnUnreadableFileIsNeitherSavedOverNorRotatedIntoItsBackup)
{
	// shown is the scene expected after the load: the one in the backup, or else the default
	// scene, whose name appears as its bare text key.
	const struct {
		const char *what;
		bool withBackup;
		const char *shown;
	} cases[] = {
		{"with a backup", true, "Older"},
		{"without a backup", false, "Basic.Scene.first"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const std::string file = path(c.withBackup ? "locked.json" : "locked-alone.json");
		const QString qfile = QString::fromStdString(file);
		{
			// The first save writes Older alone; the second writes Older and Mine and moves the
			// first into the backup. The file and its backup therefore differ, and a mix-up of the
			// two would show.
			OBSSceneAutoRelease older = obs_scene_create("Older");
			ASSERT_TRUE(window().Save(file.c_str()));
			OBSSceneAutoRelease mine = obs_scene_create("Mine");
			ASSERT_TRUE(window().Save(file.c_str()));
		}
		if (!c.withBackup) {
			ASSERT_TRUE(QFile::remove(qfile + ".bak"));
		}
		// The scenes leave memory here, so what is shown after the load cannot be left over from
		// the saves above.
		window().ClearSceneData();
		const QByteArray userFile = vto::test::readFile(qfile);
		const QByteArray userBackup = vto::test::readFile(qfile + ".bak");
		ASSERT_EQ(::chmod(file.c_str(), 0), 0);

		std::vector<vto::alerts::AlertRequest> alerts;
		vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			return 0x400; // Ok
		});
		{
			AsAUser user;
			ASSERT_TRUE(user.active);
			// Proves the setup before the load is judged: if this thread could still open the
			// file, the load would simply succeed and the checks below would be about something
			// else.
			const int fd = ::open(file.c_str(), O_RDONLY);
			// errno is copied at once, before the assertion or anything else can make a call that
			// changes it.
			const int error = errno;
			ASSERT_EQ(fd, -1) << "the file is readable";
			ASSERT_EQ(error, EACCES);

			window().Load(file.c_str(), false);
			// A session saves more than once: the second save would rotate
			// whatever the first put aside.
			window().SaveProjectImmediately();
			window().SaveProjectImmediately();
		}
		vto::alerts::clearHandler();
		// The mode is put back before the checks, which read the file themselves, and before the
		// second load, which has to succeed.
		ASSERT_EQ(::chmod(file.c_str(), 0644), 0);

		EXPECT_TRUE(vto::test::readFile(qfile) == userFile) << "saved over the user's file";
		EXPECT_TRUE(vto::test::readFile(qfile + ".bak") == userBackup) << "saved over its backup";
		EXPECT_FALSE(QFile::exists(qfile + ".damaged")) << "an unreadable file stays where it is";
		ASSERT_EQ(alerts.size(), 1u);
		EXPECT_EQ(alerts[0].kind, "warning");
		EXPECT_TRUE(alerts[0].message.contains(qfile)) << alerts[0].message.toStdString();
		// The message must give the system's reason, so the user can tell a matter of permissions
		// from a damaged file.
		EXPECT_TRUE(alerts[0].message.contains(QString::fromUtf8(std::strerror(EACCES))))
			<< alerts[0].message.toStdString();
		OBSSceneAutoRelease current = window().GetCurrentScene();
		EXPECT_EQ(sceneNameOf(obs_scene_get_source(current)), c.shown);

		// Readable again and opened again, it is saved as usual.
		window().Load(file.c_str(), false);
		// A true result shows that the ban on saving ended with the successful load and does not
		// stay with the path.
		EXPECT_TRUE(window().Save(file.c_str()));
		// The next case's first save has to hold Older alone, so this case's scenes go first.
		window().ClearSceneData();
	}
}

TEST_F(CollectionTest, ASecondDamageKeepsTheFirstDamagedCopy)
{
	const std::string file = path("twice.json");
	const QString qfile = QString::fromStdString(file);
	{
		OBSSceneAutoRelease scene = obs_scene_create("Good");
		ASSERT_TRUE(window().Save(file.c_str()));
	}
	const QByteArray good = vto::test::readFile(qfile);
	std::vector<vto::alerts::AlertRequest> alerts;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		alerts.push_back(request);
		return 0x400; // Ok
	});
	// The two texts differ so that each copy can be told from the other. The file is written again
	// each round because a load moves the damaged one away.
	for (const char *damage : {"{\"first\": ", "{\"second\": "}) {
		ASSERT_TRUE(vto::test::writeFile(qfile + ".bak", good));
		ASSERT_TRUE(vto::test::writeFile(qfile, damage));
		window().Load(file.c_str(), false);
	}
	vto::alerts::clearHandler();
	EXPECT_EQ(vto::test::readFile(qfile + ".damaged"), "{\"first\": ");
	// The first copy has no number and the second starts at 2, so there is no ".damaged1".
	EXPECT_EQ(vto::test::readFile(qfile + ".damaged2"), "{\"second\": ");
	ASSERT_EQ(alerts.size(), 2u);
	EXPECT_TRUE(alerts[1].message.contains(qfile + ".damaged2")) << alerts[1].message.toStdString();
	OBSSceneAutoRelease current = window().GetCurrentScene();
	EXPECT_EQ(sceneNameOf(obs_scene_get_source(current)), "Good");
	window().ClearSceneData();
}

// However many damaged copies lie there already, a new one goes after them,
// over none, and only the newest three stay; the next one after those comes
// later still.
TEST_F(CollectionTest, ANewDamagedCopyGoesAfterTheOthersAndOnlyTheNewestThreeStay)
{
	const std::string file = path("often.json");
	const QString qfile = QString::fromStdString(file);
	ASSERT_TRUE(vto::test::writeFile(qfile + ".damaged", "copy 1"));
	for (int n = 2; n <= 100; ++n)
		ASSERT_TRUE(
			vto::test::writeFile(qfile + ".damaged" + QString::number(n), "copy " + QByteArray::number(n)));
	// Not a copy of this file's, though its name begins like one.
	ASSERT_TRUE(vto::test::writeFile(qfile + ".damaged-notes", "mine"));
	// The names are sorted as text: '-' comes before the digits, and "100" before "99". The lists
	// expected below are in that order.
	const auto copies = [&] {
		QStringList names =
			QDir(QString::fromStdString(path(""))).entryList({"often.json.damaged*"}, QDir::Files);
		names.sort();
		return names;
	};

	ASSERT_TRUE(vto::test::writeFile(qfile, "{\"the 101st\": "));
	// The reader is called without the window, which shows that putting the file aside and
	// dropping old copies are part of reading, not of Load.
	CollectionFileRead read = read_collection_file(file);
	EXPECT_TRUE(read.damaged);
	EXPECT_FALSE(QFile::exists(qfile)) << "the damaged file is put aside";
	// The number is the highest one present plus one: 100 + 1 = 101. Of the copies, 99, 100 and
	// 101 then stay. Numbers must be compared as numbers, since as text "99" would pass for the
	// newest.
	EXPECT_EQ(read.damagedCopy, file + ".damaged101");
	EXPECT_EQ(vto::test::readFile(qfile + ".damaged101"), "{\"the 101st\": ");
	EXPECT_EQ(vto::test::readFile(qfile + ".damaged100"), "copy 100");
	EXPECT_EQ(vto::test::readFile(qfile + ".damaged99"), "copy 99");
	EXPECT_EQ(copies(), (QStringList{"often.json.damaged-notes", "often.json.damaged100", "often.json.damaged101",
					 "often.json.damaged99"}));

	ASSERT_TRUE(vto::test::writeFile(qfile, "{\"the 102nd\": "));
	read = read_collection_file(file);
	// Just three copies were left, so a number taken from their count would be 4. It follows the
	// highest, 101, and the copy that now goes is 99.
	EXPECT_EQ(read.damagedCopy, file + ".damaged102");
	EXPECT_EQ(copies(), (QStringList{"often.json.damaged-notes", "often.json.damaged100", "often.json.damaged101",
					 "often.json.damaged102"}));
}

// A kill between the steps of a save leaves its temporary files; the next
// start removes them, and only them.
TEST_F(CollectionTest, TheTemporaryFilesOfUnfinishedSavesAreRemoved)
{
	const QString folder = vto::test::makeTempDir("scenes");
	// These end in ".json.tmp" or ".json.bak.tmp". In the list below, notes.tmp shows that ".tmp"
	// alone is not enough for a file to be removed.
	const QStringList left{"show.json.tmp", "show.json.bak.tmp", "other.json.tmp"};
	const QStringList kept{"show.json", "show.json.bak", "notes.tmp", "show.json.damaged", "order.json"};
	for (const QString &name : left + kept)
		ASSERT_TRUE(vto::test::writeFile(folder + "/" + name, "text"));
	// A folder with a matching name is neither removed nor counted, so the result is 3, not 4.
	ASSERT_TRUE(QDir().mkpath(folder + "/folder.json.tmp"));

	EXPECT_EQ(remove_unfinished_saves(folder.toStdString()), 3);
	QStringList expected = kept;
	expected << "folder.json.tmp";
	expected.sort();
	QStringList now = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
	now.sort();
	EXPECT_EQ(now, expected);
	// A folder that does not exist counts as nothing to remove, not as an error.
	EXPECT_EQ(remove_unfinished_saves((folder + "/none").toStdString()), 0);
}

TEST_F(CollectionTest, AFileTooLargeToReadIsLoadedFromItsBackupAndNeverSavedOver)
{
	const std::string file = path("huge.json");
	const QString qfile = QString::fromStdString(file);
	{
		OBSSceneAutoRelease older = obs_scene_create("Older");
		ASSERT_TRUE(window().Save(file.c_str()));
		OBSSceneAutoRelease mine = obs_scene_create("Mine");
		ASSERT_TRUE(window().Save(file.c_str()));
	}
	window().ClearSceneData();
	const QByteArray userBackup = vto::test::readFile(qfile + ".bak");
	// Sparse: the size without the disk.
	const off_t size = off_t(k_max_collection_file_bytes) + 1;
	// The old text stays at the start and zero bytes follow it. Read in full, that would count as
	// damage, so the missing ".damaged" copy below shows that the size was judged first. One byte
	// over the limit is the smallest size refused.
	ASSERT_EQ(::truncate(file.c_str(), size), 0);

	std::vector<vto::alerts::AlertRequest> alerts;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		alerts.push_back(request);
		return 0x400; // Ok
	});
	window().Load(file.c_str(), false);
	window().SaveProjectImmediately();
	window().SaveProjectImmediately();
	vto::alerts::clearHandler();

	struct stat st;
	ASSERT_EQ(::stat(file.c_str(), &st), 0);
	// Comparing the size avoids reading the huge file, and is enough: a save would have replaced
	// it with a small one.
	EXPECT_EQ(st.st_size, size) << "saved over the user's file";
	EXPECT_TRUE(vto::test::readFile(qfile + ".bak") == userBackup) << "saved over its backup";
	EXPECT_FALSE(QFile::exists(qfile + ".damaged"));
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_TRUE(alerts[0].message.contains(QString::fromUtf8(std::strerror(EFBIG))))
		<< alerts[0].message.toStdString();
	OBSSceneAutoRelease current = window().GetCurrentScene();
	EXPECT_EQ(sceneNameOf(obs_scene_get_source(current)), "Older");
	window().ClearSceneData();
}

TEST_F(CollectionTest, ADamagedFileWithoutBackupIsKeptAsideBeforeTheDefaultScene)
{
	const std::string file = path("lost.json");
	ASSERT_TRUE(vto::test::writeFile(QString::fromStdString(file), "{\"sources\": [ {\"id\": "));
	// With no backup to fall back on there is still exactly one message, and the damaged text is
	// kept before the default scene takes its place.
	int alerts = 0;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &) {
		++alerts;
		return 0x400;
	});
	window().Load(file.c_str(), false);
	vto::alerts::clearHandler();
	EXPECT_EQ(alerts, 1);
	EXPECT_EQ(vto::test::readFile(QString::fromStdString(file + ".damaged")), "{\"sources\": [ {\"id\": ");
	EXPECT_EQ(window().SceneList()->getSceneOrder(), std::vector<std::string>{"Basic.Scene.first"});
}

// A plug-in that makes its source again whenever a collection is cleared
// leaves it behind.
void remakeOnCleanup(enum obs_frontend_event event, void *param)
{
	// The new reference stays in the caller's variable, so the source outlives the clear that
	// raised the event.
	if (event == OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP)
		*static_cast<OBSSourceAutoRelease *>(param) = CollectionTest::colorSource("Plug-in source");
}

struct FailedClearCase {
	// Also the name of the test instance, for which GoogleTest allows only letters, digits and
	// underscores.
	const char *what;
	const char *loaded; // the collection whose load clears, null for the user's own
};

// GoogleTest finds this through the argument's type; without it a failure would print the bytes of
// the struct.
void PrintTo(const FailedClearCase &c, std::ostream *os)
{
	*os << c.what;
}

class FailedClearTest : public CollectionTest, public testing::WithParamInterface<FailedClearCase> {};

TEST_P(FailedClearTest, WritesNothingEvenThroughTheCloseThatFollows)
{
	const std::string file = path("user.json");
	const QString qfile = QString::fromStdString(file);
	{
		OBSSceneAutoRelease scene = obs_scene_create("Stage");
		// The first save makes the file and the second turns it into the backup, so there are two
		// files to find untouched at the end.
		ASSERT_TRUE(window().Save(file.c_str()));
		ASSERT_TRUE(window().Save(file.c_str()));
	}
	std::string loaded = file;
	if (GetParam().loaded) {
		loaded = path("other.json");
		ASSERT_TRUE(vto::test::writeFile(QString::fromStdString(loaded), GetParam().loaded));
	}
	const QByteArray userFile = vto::test::readFile(qfile);
	const QByteArray userBackup = vto::test::readFile(qfile + ".bak");
	const int writes = window().CollectionWriteCount();

	// Declared out here so that its reference lasts beyond the load and through the close.
	OBSSourceAutoRelease leftBehind;
	obs_frontend_add_event_callback(remakeOnCleanup, &leftBehind);
	vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return 0x400; });
	window().Load(loaded.c_str(), false);
	// Taken off before the close, so the last clear does not make the source again. The function
	// and pointer must be the same pair that was added.
	obs_frontend_remove_event_callback(remakeOnCleanup, &leftBehind);
	ASSERT_TRUE(window().IsClearingFailed());
	EXPECT_TRUE(window().IsSaveDeferred());
	// Later saves are aimed at the user's own file, also when the load that failed was of
	// other.json.
	window().SetCollectionFilePath(file);

	// What plug-ins and the lists ask for meanwhile, down to a plug-in that
	// ends a deferral it never began.
	window().SaveProject();
	window().SaveProjectImmediately();
	window().DeferSaveBegin();
	window().DeferSaveEnd();
	// One begin has met two ends by now. The deferral that the failed clear set must survive the
	// surplus one.
	window().DeferSaveEnd();
	QCoreApplication::sendPostedEvents();
	EXPECT_TRUE(window().IsSaveDeferred());

	// The close: its own save, the last clear, then the window goes.
	QCloseEvent close;
	window().OnMainViewClose(&close);
	window().SaveProjectImmediately();
	window().ClearSceneData();
	QCoreApplication::sendPostedEvents();
	// Read before the window goes, since the counter goes with it.
	EXPECT_EQ(window().CollectionWriteCount(), writes);
	// The alert handler stays until after this, so it also answers whatever the window raises as
	// it is destroyed.
	main.reset();
	vto::alerts::clearHandler();

	EXPECT_TRUE(vto::test::readFile(qfile) == userFile) << "the half-cleared collection was saved";
	EXPECT_TRUE(vto::test::readFile(qfile + ".bak") == userBackup);
}

INSTANTIATE_TEST_SUITE_P(Clears, FailedClearTest,
			 testing::Values(FailedClearCase{"for_a_load", nullptr},
					 FailedClearCase{"for_a_new_default_collection", R"({"sources": []})"}),
			 [](const testing::TestParamInfo<FailedClearCase> &info) {
				 return std::string(info.param.what);
			 });

// The cursor the clear shows while its sources go, read by a plug-in at the
// cleanup event, which comes while they are being taken down.
void cursorAtCleanup(enum obs_frontend_event event, void *param)
{
	if (event != OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP)
		return;
	// Qt returns null when no override cursor is set. That is stored as -1, which is no cursor
	// shape; 0 would be the arrow.
	const QCursor *cursor = QGuiApplication::overrideCursor();
	static_cast<std::vector<int> *>(param)->push_back(cursor ? int(cursor->shape()) : -1);
}

// A clear with sources to take down shows the wait cursor meanwhile; one
// with nothing to take down (a first start) is over at once and shows none.
// Either way the clear leaves no cursor of its own behind.
TEST_F(CollectionTest, TheClearShowsTheWaitCursorOnlyWhileItHasSourcesToTakeDown)
{
	// Gets one entry for each clear, so the four clears below give four entries in their order.
	std::vector<int> shapes;
	obs_frontend_add_event_callback(cursorAtCleanup, &shapes);
	window().ClearSceneData();
	{
		OBSSceneAutoRelease scene = obs_scene_create("Stage");
	}
	window().ClearSceneData();
	{
		// A source that only an output channel holds is also something to
		// take down.
		OBSSourceAutoRelease fill = colorSource("Fill");
		// The channel takes its own reference, so the source lives on when fill goes out of scope.
		obs_set_output_source(3, fill);
	}
	window().ClearSceneData();
	// The -1 of this clear shows that the one before emptied the channel and left nothing to take
	// down.
	window().ClearSceneData();
	obs_frontend_remove_event_callback(cursorAtCleanup, &shapes);
	EXPECT_EQ(shapes, (std::vector<int>{-1, int(Qt::WaitCursor), int(Qt::WaitCursor), -1}));
	EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
	OBSSourceAutoRelease channel = obs_get_output_source(3);
	EXPECT_EQ(channel.Get(), nullptr);
}

TEST_F(CollectionTest, AFileWithoutSourcesGivesTheDefaultSceneAndIsSaved)
{
	const std::string file = path("empty.json");
	ASSERT_TRUE(vto::test::writeFile(QString::fromStdString(file), R"({"sources": [], "current_scene": "x"})"));
	// Only the default scene's key gets a text; other keys come back as they are. The lookup
	// outlasts the test unless reset, and other tests expect the bare key, hence the nullptr after
	// the load.
	set_collection_text_lookup(
		[](const char *key) -> std::string { return std::string(key) == "Basic.Scene.first" ? "Scene" : key; });
	window().Load(file.c_str(), false);
	set_collection_text_lookup(nullptr);
	EXPECT_EQ(window().SceneList()->getSceneOrder(), std::vector<std::string>{"Scene"});
	EXPECT_EQ(window().SceneList()->transitionDuration(), 300);
	ASSERT_NE(window().SceneList()->currentTransition(), nullptr);
	EXPECT_EQ(window().SceneList()->currentTransition(), window().DefaultCutTransition());
	EXPECT_FALSE(window().IsSaveDeferred()) << "the deferral is as it was";
	// The load only asks for the save; the write comes when the event loop runs.
	drainEvents();
	EXPECT_EQ(readJson(file)["scene_order"][0]["name"], "Scene") << "saved at once";
}

TEST_F(CollectionTest, ASceneMadeOnAWorkerHasItsRowBeforeTheWorkerGoesOn)
{
	std::atomic<int> missing = 0;
	std::thread worker([&] {
		for (int i = 0; i < 20; ++i) {
			const std::string name = "Worker " + std::to_string(i);
			OBSSceneAutoRelease scene = obs_scene_create(name.c_str());
			// The UI thread sits in join() meanwhile, so its event loop cannot help: a row that
			// waited for the loop would be counted as missing.
			const auto order = window().SceneList()->getSceneOrder();
			if (std::find(order.begin(), order.end(), name) == order.end())
				++missing;
		}
	});
	worker.join();
	EXPECT_EQ(missing, 0);
	drainEvents();
	// Still 20 once the queue has run, so nothing queued adds a second row for a scene.
	EXPECT_EQ(window().SceneList()->getSceneCount(), 20);
}

// The UI thread creating sources (and so taking libobs' "source_create"
// lock) while a worker creates scenes must not lock up either thread.
TEST_F(CollectionTest, UiAndWorkerCreatingAtOnceDoNotWaitForEachOther)
{
	std::atomic<bool> workerDone = false;
	std::thread worker([&] {
		for (int i = 0; i < 200; ++i) {
			const std::string name = "W" + std::to_string(i);
			OBSSceneAutoRelease scene = obs_scene_create(name.c_str());
		}
		workerDone = true;
	});
	// The limit turns a worker that waits for the UI thread into a failed check instead of a test
	// that hangs.
	const auto deadline = std::chrono::steady_clock::now() + 20s;
	int made = 0;
	// The UI thread keeps creating without running its event loop.
	while (!workerDone && std::chrono::steady_clock::now() < deadline) {
		const std::string name = "U" + std::to_string(made++);
		OBSSourceAutoRelease source = colorSource(name.c_str());
	}
	// Read before the queue is drained, because draining may free a blocked worker and would then
	// hide that it had waited.
	const bool finished = workerDone;
	if (!finished) {
		// Let a blocked worker go so that the test can end.
		drainEvents();
	}
	worker.join();
	EXPECT_TRUE(finished) << "the worker waited for the UI thread";
	drainEvents();
	// The sources made on the UI thread are not scenes and do not count here.
	EXPECT_EQ(window().SceneList()->getSceneCount(), 200);
}

} // namespace
} // namespace obsui_test

namespace obsui_test {
namespace {

TEST_F(CollectionTest, TheListsFollowLibobsSignals)
{
	OBSSceneAutoRelease stage = obs_scene_create("Stage");
	OBSSceneAutoRelease spare = obs_scene_create("Spare");
	window().SetCurrentScene(obs_scene_get_source(stage), true);
	EXPECT_EQ(window().SceneList()->getSceneOrder(), (std::vector<std::string>{"Stage", "Spare"}));

	OBSSourceAutoRelease red = colorSource("Red");
	// The same source goes into both scenes, so a count of 1 below shows that the source list
	// holds the current scene's item and not the other one.
	obs_scene_add(stage, red);
	obs_scene_add(spare, red);
	EXPECT_TRUE(vto::test::waitUntil([&] { return window().SourceList()->Count() == 1; }, 2s))
		<< "an item of the current scene gets its row";

	// The check waits for the new name, since the row may change only once the event loop runs.
	// The removal further down is checked without waiting.
	obs_source_set_name(obs_scene_get_source(spare), "Renamed");
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			return window().SceneList()->getSceneOrder() == std::vector<std::string>{"Stage", "Renamed"};
		},
		2s));

	obs_source_remove(obs_scene_get_source(spare));
	EXPECT_EQ(window().SceneList()->getSceneOrder(), std::vector<std::string>{"Stage"});

	// A save asked for by the relay writes the lists' state.
	window().SetCollectionFilePath(path("relay.json"));
	window().SaveProject();
	drainEvents();
	const nlohmann::json doc = readJson(path("relay.json"));
	// The removed scene must be gone from the written file too, which leaves Stage alone.
	EXPECT_EQ(doc["scene_order"].size(), 1u);
	EXPECT_EQ(doc["current_scene"], "Stage");
}

} // namespace
} // namespace obsui_test
