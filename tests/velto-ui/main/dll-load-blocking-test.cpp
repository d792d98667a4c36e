#include "journal-records.hpp"

#include "main/windows/dll-load-blocking.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <util/base.h>

#include <QDir>

#include <array>
#include <string>
#include <utime.h>
#include <vector>

namespace {

struct Warning {
	int level;
	std::string text;
};

// libobs' records of the case, in order.
class EngineLogCapture {
public:
	EngineLogCapture()
	{
		base_get_log_handler(&previous, &previousParam);
		base_set_log_handler(
			[](int level, const char *format, va_list args, void *param) {
				char text[1024];
				vsnprintf(text, sizeof(text), format, args);
				static_cast<EngineLogCapture *>(param)->lines.push_back({level, text});
			},
			this);
	}
	~EngineLogCapture() { base_set_log_handler(previous, previousParam); }

	std::vector<Warning> lines;

private:
	log_handler_t previous = nullptr;
	void *previousParam = nullptr;
};

QString file_with_stamp(const QString &folder, const QString &name, uint32_t stamp)
{
	const QString path = folder + QLatin1Char('/') + name;
	EXPECT_TRUE(vto::test::writeFile(path, "module"));
	utimbuf times{static_cast<time_t>(stamp), static_cast<time_t>(stamp)};
	EXPECT_EQ(utime(path.toUtf8().constData(), &times), 0);
	return path;
}

TEST(DllLoadBlocking, NothingIsRefusedBeforeInstallation)
{
	EXPECT_FALSE(dll_load_blocked("/usr/lib/x86_64-linux-gnu/obs-plugins/frontend-tools.so"));
}

TEST(DllLoadBlocking, RefusesPathsEndingInAListedNameWhateverTheirCase)
{
	install_dll_blocklist();
	const struct {
		const char *path;
		bool blocked;
	} cases[] = {
		{"/usr/lib/x86_64-linux-gnu/obs-plugins/frontend-tools.so", true},
		{"/usr/lib/x86_64-linux-gnu/obs-plugins/obs-websocket.so", true},
		{"/usr/lib/x86_64-linux-gnu/obs-plugins/decklink-output-ui.so", true},
		{"/opt/plugins/DeckLink-Captions.SO", true},
		// The "/" belongs to the name.
		{"/opt/plugins/mydecklink-captions.so", false},
		{"decklink-captions.so", false},
		{"/usr/lib/x86_64-linux-gnu/obs-plugins/obs-ffmpeg.so", false},
		{"/opt/frontend-tools.so.d/obs-x264.so", false},
		{"", false},
	};
	for (const auto &c : cases)
		EXPECT_EQ(dll_load_blocked(c.path), c.blocked) << c.path;
	EXPECT_FALSE(dll_load_blocked(nullptr));

	std::string path = "/X/OBS-WebSocket.so";
	EXPECT_TRUE(is_module_blocked(path, 0));
	EXPECT_EQ(path, "/x/obs-websocket.so") << "lower-cased in place";
}

TEST(DllLoadBlocking, TimestampRulesDecideOnTheFilesModificationTime)
{
	// Rules of the Windows table, on module files whose modification time
	// is the stamp.
	std::array<BlockedModule, 6> table{{
		{"/streamdeckplugin.so", TimestampRule::OlderThan, 0x65BADF00},
		{"/live3dvirtualcam/lib64.so", TimestampRule::Ignore},
		{"/equal.so", TimestampRule::Equal, 1000000},
		{"/newer.so", TimestampRule::NewerThan, 1000000},
		{"/allowed.so", TimestampRule::AllowOnly, 1000000},
		{"/x/allowed.so", TimestampRule::AllowOnly, 2000000},
	}};
	install_dll_blocklist(table);
	const QString folder = vto::test::makeTempDir("stamps");
	QDir().mkpath(folder + "/live3dvirtualcam");
	QDir().mkpath(folder + "/other");
	const struct {
		const char *name;
		uint32_t stamp;
		bool blocked;
	} cases[] = {
		{"streamdeckplugin.so", 0x65BADEFF, true},
		{"streamdeckplugin.so", 0x65BADF00, false},
		{"StreamDeckPlugin.so", 0x65BADF01, false},
		{"live3dvirtualcam/lib64.so", 5, true},
		{"other/lib64.so", 5, false},
		{"equal.so", 1000000, true},
		{"equal.so", 1000001, false},
		{"newer.so", 1000001, true},
		{"newer.so", 1000000, false},
		{"newer.so", 999999, false},
		{"allowed.so", 1000000, false},
		{"allowed.so", 1000001, true},
	};
	for (const auto &c : cases) {
		const QString path = file_with_stamp(folder, c.name, c.stamp);
		EXPECT_EQ(dll_load_blocked(path.toUtf8().constData(), table), c.blocked) << c.name << " " << c.stamp;
	}
	EXPECT_EQ(table[0].blockedCount.load(), 1u);
	EXPECT_EQ(table[1].blockedCount.load(), 1u);
	EXPECT_EQ(table[4].blockedCount.load(), 1u);

	// "/x/allowed.so" matches two entries: an equal stamp of either allows at
	// once; otherwise the first one remembered takes the count.
	install_dll_blocklist(table);
	std::string path = "/x/allowed.so";
	EXPECT_FALSE(is_module_blocked(path, 1000000, table));
	path = "/x/allowed.so";
	EXPECT_FALSE(is_module_blocked(path, 2000000, table)) << "equal to the second entry's stamp";
	path = "/x/allowed.so";
	EXPECT_TRUE(is_module_blocked(path, 7, table));
	EXPECT_EQ(table[4].blockedCount.load(), 1u);
	EXPECT_EQ(table[5].blockedCount.load(), 0u);
}

TEST(DllLoadBlocking, TheReportWarnsOfEachEntryThatRefusedInTableOrder)
{
	std::array<BlockedModule, 3> table{{{"/rtsshooks.so"}, {"/unused.so"}, {"/wintab32.so"}}};
	install_dll_blocklist(table);
	for (const char *name : {"/a/wintab32.so", "/a/rtsshooks.so", "/b/RTSSHooks.so", "/c/rtsshooks.so"}) {
		std::string path = name;
		EXPECT_TRUE(is_module_blocked(path, 0, table));
	}
	EngineLogCapture capture;
	report_blocked_dlls(table);
	ASSERT_EQ(capture.lines.size(), 2u);
	EXPECT_EQ(capture.lines[0].level, LOG_WARNING);
	EXPECT_EQ(capture.lines[0].text, "Blocked loading of '/rtsshooks.so' 3 times.");
	EXPECT_EQ(capture.lines[1].text, "Blocked loading of '/wintab32.so' 1 time.");
}

} // namespace
