// The loaded-module list in crashDump/modules.json.
#include "journal-records.hpp"
#include "main/launcher-arguments.hpp"
#include "main/windows/VTOModuleMonitor.h"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>

#include <atomic>
#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The monitor is one shared object that writes from the global thread pool, so a write may still
// be under way when a call to it returns. The cases therefore wait for the file, for the count of
// finished writes or for the pool before they read the list.
class ModuleMonitorTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		path = module_list_path();
		ASSERT_FALSE(path.isEmpty());
		ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
		monitor = VTOModuleMonitor::instance();
		monitor->setIntervalMs(40);
	}
	void TearDown() override
	{
		// The timer is stopped before the pool is drained, so no new write can be queued behind
		// the wait and reach the next case.
		monitor->StopMonitor();
		monitor->setIntervalMs(5000);
		QThreadPool::globalInstance()->waitForDone(5000);
	}

	// Waits for writes that began after this call.
	bool waitForTicks(int ticks)
	{
		// One write more than asked is awaited, because one already under way may finish first
		// although it began before the call. From 10 with 2 ticks, the wait ends at 13.
		const uint64_t from = VTOModuleMonitor::writesFinished();
		return vto::test::waitUntil([&] { return VTOModuleMonitor::writesFinished() >= from + ticks + 1; }, 5s);
	}

	QJsonObject list() const
	{
		QFile file(path);
		// A file that is missing or cannot be opened gives an empty object, in which each lookup
		// comes out empty.
		if (!file.open(QIODevice::ReadOnly))
			return {};
		return QJsonDocument::fromJson(file.readAll()).object();
	}

	static ino_t inode(const QString &file)
	{
		struct stat info {};
		// 0 stands for a file that cannot be found.
		return ::stat(file.toUtf8().constData(), &info) == 0 ? info.st_ino : 0;
	}

	QString path;
	VTOModuleMonitor *monitor = nullptr;
};

struct MapsRange {
	// The start begins at the highest value and the end at 0, so the first matching line replaces
	// both.
	qulonglong start = ~0ull;
	qulonglong end = 0;
};

// The first and last address /proc/self/maps shows for the file.
MapsRange maps_range_of(const std::string &file)
{
	MapsRange range;
	std::ifstream maps("/proc/self/maps");
	std::string line;
	while (std::getline(maps, line)) {
		// The space in front makes the whole path match: without it, "/a.so" would also fit a line
		// for "/x/a.so".
		if (!line.ends_with(" " + file))
			continue;
		std::istringstream in(line);
		std::string span;
		in >> span;
		const size_t dash = span.find('-');
		// A library is mapped in several pieces, one line each. From 1000-3000 and 3000-4000 the
		// range becomes 1000 to 4000, all in hex.
		range.start = std::min(range.start, std::stoull(span.substr(0, dash), nullptr, 16));
		range.end = std::max(range.end, std::stoull(span.substr(dash + 1), nullptr, 16));
	}
	return range;
}

// Returns an empty object when the name is not listed, so callers test with isEmpty().
QJsonObject module_named(const QJsonObject &list, const QString &name)
{
	for (const QJsonValue &value : list["modules"].toArray())
		if (value["ModuleName"].toString() == name)
			return value.toObject();
	return {};
}

TEST_F(ModuleMonitorTest, TheFirstTickWritesTheListAndAnUnchangedOneLeavesIt)
{
	ASSERT_FALSE(QFile::exists(path));
	monitor->StartMonitor();
	monitor->StartMonitor();
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFile::exists(path); }, 5s));
	QThreadPool::globalInstance()->waitForDone(5000);

	const QJsonObject first = list();
	EXPECT_EQ(first["veltoSession"].toString().toStdString(), log_session_id());
	const QJsonArray modules = first["modules"].toArray();
	ASSERT_GT(modules.size(), 3);
	EXPECT_EQ(modules[0]["ModuleName"].toString(), QFileInfo("/proc/self/exe").canonicalFilePath())
		<< "the program comes first";
	for (const QJsonValue &module : modules) {
		const QString base = module["modBaseAddr"].toString();
		const QString end = module["modEndAddr"].toString();
		// Addresses are padded to 16 upper-case hex digits.
		EXPECT_EQ(base.size(), 16) << base.toStdString();
		EXPECT_EQ(base, base.toUpper());
		// The end is the first address past the module: a base of 1000 hex and a size of 8192 give
		// 3000 hex.
		EXPECT_EQ(end.toULongLong(nullptr, 16) - base.toULongLong(nullptr, 16),
			  module["SizeOfImage"].toInteger());
	}

	const QByteArray bytes = vto::test::readFile(path);
	// Equal bytes would not show that the same list was written a second time; a file put in place
	// of the old one has another inode.
	const ino_t before = inode(path);
	ASSERT_TRUE(waitForTicks(2));
	EXPECT_EQ(inode(path), before) << "an unchanged list is not written again";
	EXPECT_EQ(vto::test::readFile(path), bytes);
}

TEST_F(ModuleMonitorTest, AMappedLibraryJoinsAtTheNextTickWithItsAddresses)
{
	monitor->StartMonitor();
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFile::exists(path); }, 5s));
	const QString probe = QFileInfo(vto::test::buildPath(VTO_DIAGNOSTICS_PROBE_PATH)).canonicalFilePath();
	// The probe must be absent first, or its later presence would prove nothing.
	ASSERT_TRUE(module_named(list(), probe).isEmpty());
	const int before = list()["modules"].toArray().size();

	void *handle = dlopen(probe.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(handle, nullptr) << dlerror();
	ASSERT_TRUE(waitForTicks(1));
	QThreadPool::globalInstance()->waitForDone(5000);

	const QJsonObject listed = module_named(list(), probe);
	ASSERT_FALSE(listed.isEmpty());
	EXPECT_EQ(list()["modules"].toArray().size(), before + 1);
	// The expected addresses come from the kernel's own table, read while the library is still
	// mapped.
	const MapsRange maps = maps_range_of(probe.toStdString());
	const qulonglong base = listed["modBaseAddr"].toString().toULongLong(nullptr, 16);
	const qulonglong end = listed["modEndAddr"].toString().toULongLong(nullptr, 16);
	EXPECT_EQ(base, maps.start);
	// The last segment ends inside the last page the file is mapped to.
	EXPECT_LE(end, maps.end);
	// The kernel maps whole pages: if the last segment ends at 4010 hex, the map ends at 5000, so
	// the listed end has to lie above 4000.
	EXPECT_GT(end, maps.end - 4096);
	dlclose(handle);
}

TEST_F(ModuleMonitorTest, ANewSessionRewritesTheList)
{
	// A list left by an earlier run, with another session name and no modules, must not be taken
	// for the current one.
	ASSERT_TRUE(vto::test::writeFile(
		path,
		QJsonDocument(QJsonObject{{"modules", QJsonArray()}, {"veltoSession", "an-earlier-run"}}).toJson()));
	monitor->StartMonitor();
	ASSERT_TRUE(waitForTicks(1));
	EXPECT_EQ(list()["veltoSession"].toString().toStdString(), log_session_id());
	EXPECT_FALSE(list()["modules"].toArray().isEmpty());
}

TEST_F(ModuleMonitorTest, AStopBeforeTheFirstTickWritesNothing)
{
	// With 5 s to the first tick, the stop surely comes before it.
	monitor->setIntervalMs(5000);
	monitor->StartMonitor();
	EXPECT_TRUE(monitor->running());
	monitor->StopMonitor();
	EXPECT_FALSE(monitor->running());
	const uint64_t writes = VTOModuleMonitor::writesFinished();
	// The short interval is set after the stop, so that the start further down ticks soon.
	monitor->setIntervalMs(40);
	// Three intervals of the short timer would have ticked by now.
	EXPECT_FALSE(vto::test::waitUntil([&] { return VTOModuleMonitor::writesFinished() != writes; }, 150ms));
	EXPECT_FALSE(QFile::exists(path));

	// A start after a stop makes a new timer.
	monitor->StartMonitor();
	EXPECT_TRUE(vto::test::waitUntil([&] { return QFile::exists(path); }, 5s));
}

TEST_F(ModuleMonitorTest, OverlappingWritesLeaveValidJson)
{
	const QString probe = QFileInfo(vto::test::buildPath(VTO_DIAGNOSTICS_PROBE_PATH)).canonicalFilePath();
	std::atomic<bool> done{false};
	std::atomic<int> invalid{0};
	std::atomic<int> reads{0};
	std::thread reader([&] {
		while (!done) {
			QFile file(path);
			// Until the first write there may be no file; such a round counts neither as a read
			// nor as invalid.
			if (!file.open(QIODevice::ReadOnly))
				continue;
			QJsonParseError error{};
			QJsonDocument::fromJson(file.readAll(), &error);
			if (error.error != QJsonParseError::NoError)
				++invalid;
			++reads;
		}
	});
	std::vector<std::thread> writers;
	for (int i = 0; i < 6; ++i)
		writers.emplace_back([&] {
			for (int j = 0; j < 30; ++j) {
				// The list changes under the writers.
				void *handle = dlopen(probe.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
				write_module_list();
				if (handle)
					dlclose(handle);
				write_module_list();
			}
		});
	for (std::thread &writer : writers)
		writer.join();
	done = true;
	reader.join();
	// Without a single read, zero invalid ones would mean nothing.
	EXPECT_GT(reads.load(), 0);
	EXPECT_EQ(invalid.load(), 0);
	const QJsonObject last = list();
	EXPECT_FALSE(last["modules"].toArray().isEmpty());
}

TEST_F(ModuleMonitorTest, AListedLibraryMappedInAnywayIsLoggedOnceARun)
{
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	// As LD_PRELOAD or a dependency would map it: past our loader.
	const QString folder = vto::test::makeTempDir("preloaded");
	const QString listed = folder + "/obs-websocket.so";
	// The probe is copied under a name on the block list and opened directly, so the loader that
	// would refuse it is not asked.
	ASSERT_TRUE(QFile::copy(vto::test::buildPath(VTO_DIAGNOSTICS_PROBE_PATH), listed));
	void *handle = dlopen(listed.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(handle, nullptr) << dlerror();
	write_module_list();
	// The second write finds the same library still mapped and must not log it again.
	write_module_list();
	const std::string expected = "module " + QFileInfo(listed).canonicalFilePath().toStdString() +
				     " is on the block list but was mapped in before it could be refused";
	int found = 0;
	for (const vto::test::Record &record : vto::test::journalRecords())
		found += record.value("message", "") == expected;
	EXPECT_EQ(found, 1);
	// Being on the block list does not hide the library: it is mapped, so the module list has to
	// show it.
	EXPECT_FALSE(module_named(list(), QFileInfo(listed).canonicalFilePath()).isEmpty());
	dlclose(handle);
}

} // namespace
