// Records before the log folder is known, the folder and file made, and the
// file closed again.

#include "journal-fixture.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST_F(JournalTest, BufferedRecordsAreWrittenInOrderWithTheGlobalsKnownAtFlush)
{
	ASSERT_TRUE(vto_velto_log_init("4.4.2.618", "velto-log", "early"));
	for (int i = 0; i < 100; ++i)
		vto_info(false, "m", nullptr, 0, 1, "early %d", i);
	EXPECT_EQ(vto_log_buffered_count(), 100u);
	EXPECT_EQ(vto_log_file_path(), "");
	vto_add_global_field("hashMac", "c0ffee", 0);

	openLog();
	EXPECT_EQ(vto_log_buffered_count(), 0u);
	vto_info(false, "m", nullptr, 0, 0, "live");

	const auto records = readRecords(folder() + "/early.log");
	ASSERT_EQ(records.size(), 101u);
	for (int i = 0; i < 100; ++i) {
		EXPECT_EQ(records[i]["message"], "early " + std::to_string(i));
		EXPECT_EQ(records[i]["global"]["hashMac"], "c0ffee");
		EXPECT_EQ(records[i]["session"], "early");
	}
	EXPECT_EQ(records[100]["message"], "live");
}

TEST_F(JournalTest, FoldersAreMadePrivateAndTheFileIsPrivate)
{
	const std::string nested = folder() + "/a/b/c";
	ASSERT_TRUE(vto_log_set_directory(nested.c_str()));
	for (const std::string &level : {folder() + "/a", folder() + "/a/b", nested})
		EXPECT_EQ(mode(level), 0700u) << level;
	EXPECT_EQ(mode(vto_log_file_path()), 0600u);
}

TEST_F(JournalTest, ExistingFileIsMadePrivateAndAppendedTo)
{
	const std::string path = folder() + "/session.log";
	{
		std::ofstream old(path);
		old << "{\"message\":\"old run\"}\n";
	}
	ASSERT_EQ(chmod(path.c_str(), 0644), 0);

	openLog();
	vto_info(false, "m", nullptr, 0, 0, "new run");
	EXPECT_EQ(mode(path), 0600u);
	EXPECT_THAT(messages(readRecords(path)), ElementsAre("old run", "new run"));
}

TEST_F(JournalTest, BlockedFolderFailsAndKeepsRecordsForALaterFolder)
{
	const std::string blocker = folder() + "/blocked";
	{
		std::ofstream plain(blocker);
		plain << "not a folder";
	}
	vto_info(false, "m", nullptr, 0, 0, "kept 1");
	vto_info(false, "m", nullptr, 0, 0, "kept 2");

	for (const std::string &target : {blocker, blocker + "/logs"}) {
		EXPECT_FALSE(vto_log_set_directory(target.c_str())) << target;
		EXPECT_EQ(vto_log_file_path(), "");
		EXPECT_EQ(vto_log_buffered_count(), 2u);
	}
	EXPECT_FALSE(vto_log_set_directory(""));
	EXPECT_FALSE(vto_log_set_directory(nullptr));

	const std::string good = folder() + "/logs";
	ASSERT_TRUE(vto_log_set_directory(good.c_str()));
	EXPECT_THAT(messages(readRecords(good + "/session.log")), ElementsAre("kept 1", "kept 2"));
}

TEST_F(JournalTest, BufferDropsTheOldestAndSaysSo)
{
	const int limit = 10000;
	const int extra = 5;
	for (int i = 0; i < limit + extra; ++i)
		vto_info(false, "m", nullptr, 0, 1, "n%d", i);
	EXPECT_EQ(vto_log_buffered_count(), size_t(limit));

	openLog();
	const auto records = readRecords(vto_log_file_path());
	ASSERT_EQ(records.size(), size_t(limit + 1));
	EXPECT_EQ(records[0]["level"], "warn");
	EXPECT_THAT(records[0]["message"].get<std::string>(), HasSubstr("5 earlier records were dropped"));
	EXPECT_EQ(records[1]["message"], "n5");
	EXPECT_EQ(records[limit]["message"], "n" + std::to_string(limit + extra - 1));
}

TEST_F(JournalTest, RecordsAfterCleanupAreBufferedUntilTheNextFolder)
{
	openLog();
	const std::string path = vto_log_file_path();
	vto_info(false, "m", nullptr, 0, 0, "before cleanup");
	vto_log_cleanup();
	EXPECT_EQ(vto_log_file_path(), "");

	vto_info(false, "m", nullptr, 0, 0, "after cleanup");
	EXPECT_EQ(vto_log_buffered_count(), 1u);
	EXPECT_THAT(messages(readRecords(path)), ElementsAre("before cleanup"));

	openLog();
	EXPECT_THAT(messages(readRecords(path)), ElementsAre("before cleanup", "after cleanup"));
}

TEST_F(JournalTest, FileDescriptorIsNotInheritedByChildren)
{
	openLog();
	bool foundCloexecLog = false;
	for (int candidate = 3; candidate < 1024; ++candidate) {
		char link[64];
		snprintf(link, sizeof(link), "/proc/self/fd/%d", candidate);
		char target[4096];
		const ssize_t size = readlink(link, target, sizeof(target) - 1);
		if (size <= 0)
			continue;
		target[size] = '\0';
		if (vto_log_file_path() != target)
			continue;
		foundCloexecLog = (fcntl(candidate, F_GETFD) & FD_CLOEXEC) != 0;
	}
	EXPECT_TRUE(foundCloexecLog);
}
