#include "journal-records.hpp"

#include "windows/dll-load-blocking.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

namespace {

TEST(DllLoadBlocking, NothingIsRefusedBeforeInstallation)
{
	EXPECT_FALSE(dll_load_blocked("/usr/lib/x86_64-linux-gnu/obs-plugins/frontend-tools.so"));
}

TEST(DllLoadBlocking, RefusesBlockListedModulesByFileName)
{
	install_dll_load_blocking();
	const struct {
		const char *path;
		bool blocked;
	} cases[] = {
		{"/usr/lib/x86_64-linux-gnu/obs-plugins/frontend-tools.so", true},
		{"/usr/lib/x86_64-linux-gnu/obs-plugins/obs-websocket.so", true},
		{"decklink-captions", true},
		{"/usr/lib/x86_64-linux-gnu/obs-plugins/decklink-output-ui.so", true},
		{"/usr/lib/x86_64-linux-gnu/obs-plugins/obs-ffmpeg.so", false},
		{"/opt/frontend-tools.so.d/obs-x264.so", false},
		{"/usr/lib/obs-plugins/Frontend-Tools.so", false},
		{"", false},
	};
	for (const auto &c : cases)
		EXPECT_EQ(dll_load_blocked(c.path), c.blocked) << c.path;
	EXPECT_FALSE(dll_load_blocked(nullptr));
}

TEST(DllLoadBlocking, LogsHowOftenEachModuleWasRefused)
{
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	install_dll_load_blocking();
	dll_load_blocked("/x/frontend-tools.so");
	dll_load_blocked("/y/frontend-tools.so");
	dll_load_blocked("/x/obs-websocket.so");
	log_dll_block_counts();

	const auto records = vto::test::journalRecords();
	ASSERT_EQ(records.size(), 2u);
	EXPECT_EQ(records[0]["message"], "Blocked loading of 'frontend-tools' 2 times.");
	EXPECT_EQ(records[1]["message"], "Blocked loading of 'obs-websocket' 1 time.");
}

} // namespace
