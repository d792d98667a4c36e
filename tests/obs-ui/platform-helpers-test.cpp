#include "install-tree.hpp"
#include "platform-helpers.hpp"

#include <harness/test-env.h>
#include <libjournal/journal.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using obsui_test::InstallTree;

namespace {

QString canonical(const std::string &path)
{
	return QFileInfo(QString::fromStdString(path)).canonicalFilePath();
}

TEST(DataFilePath, PrefersTheFolderBesideTheProgram)
{
	InstallTree tree;
	ASSERT_TRUE(vto::test::writeFile(tree.binDir() + "/data/velto-studio/both.txt", "near"));
	tree.writeData("both.txt", "far");
	tree.writeData("far-only.txt", "far");

	std::string path;
	ASSERT_TRUE(get_data_file_path("both.txt", path));
	EXPECT_EQ(canonical(path), QFileInfo(tree.binDir() + "/data/velto-studio/both.txt").canonicalFilePath());

	ASSERT_TRUE(get_data_file_path("far-only.txt", path));
	EXPECT_EQ(canonical(path), QFileInfo(tree.dataDir() + "/far-only.txt").canonicalFilePath());

	// Not found: the path holds the second attempt.
	EXPECT_FALSE(get_data_file_path("absent.txt", path));
	EXPECT_EQ(QDir::cleanPath(QString::fromStdString(path)), QDir::cleanPath(tree.dataDir() + "/absent.txt"));
}

TEST(DataFilePath, IgnoresTheCurrentDirectory)
{
	InstallTree tree;
	const QString cwd = vto::test::makeTempDir("cwd");
	ASSERT_TRUE(vto::test::writeFile(cwd + "/data/velto-studio/cwd-only.txt", "x"));

	const QString previous = QDir::currentPath();
	ASSERT_TRUE(QDir::setCurrent(cwd));
	std::string path;
	const bool found = get_data_file_path("cwd-only.txt", path);
	QDir::setCurrent(previous);

	EXPECT_FALSE(found);
}

TEST(WindowsBuild, Comparison)
{
	const struct {
		uint32_t version;
		uint32_t build;
		bool later;
	} cases[] = {
		{0x0A00, 19040, false}, {0x0A00, 19041, true},  {0x0A00, 22631, true},
		{0x0A01, 0, true},      {0x0603, 30000, false}, {0, 0, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << std::hex << c.version << " " << std::dec << c.build);
		EXPECT_EQ(is_build_19041_or_later(c.version, c.build), c.later);
	}
	// Linux reports no Windows version at all.
	EXPECT_FALSE(is_windows_build_19041_or_later());
}

TEST(ProcessPriority, NamesAreExactAndCaseSensitive)
{
	if (::geteuid() != 0)
		GTEST_SKIP() << "raising the priority needs root";

	constexpr int start = 3;
	const struct {
		const char *name;
		std::optional<int> nice; // none: unchanged
	} cases[] = {
		{"High", -10},  {"AboveNormal", -5}, {"Normal", 0},   {"BelowNormal", 5}, {"Idle", 19},
		{"normal", {}}, {"HIGH", {}},        {"Normal ", {}}, {"", {}},           {nullptr, {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name ? c.name : "<null>");
		ASSERT_EQ(::setpriority(PRIO_PROCESS, 0, start), 0);
		set_process_priority(c.name);
		EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), c.nice.value_or(start));
	}
}

TEST(Windows, AlwaysOnTopKeepsAShownWindowShown)
{
	vto::test::app();
	QWidget window;
	window.show();

	set_always_on_top(&window, true);
	EXPECT_TRUE(is_always_on_top(&window));
	EXPECT_TRUE(window.isVisible());

	set_always_on_top(&window, false);
	EXPECT_FALSE(is_always_on_top(&window));
	EXPECT_TRUE(window.isVisible());
}

TEST(Windows, AlwaysOnTopNeitherMovesNorResizes)
{
	vto::test::app();
	QWidget window;
	window.setGeometry(120, 140, 300, 200);
	window.show();
	ASSERT_TRUE(vto::test::waitUntil([&window] { return window.isVisible(); }, std::chrono::seconds(5)));
	const QRect placed = window.geometry();

	for (bool onTop : {true, false}) {
		SCOPED_TRACE(onTop);
		set_always_on_top(&window, onTop);
		QCoreApplication::processEvents();
		EXPECT_EQ(window.geometry(), placed);
	}
}

TEST(Windows, AlwaysOnTopDoesNotShowAHiddenWindow)
{
	vto::test::app();
	QWidget window;
	set_always_on_top(&window, true);
	EXPECT_TRUE(is_always_on_top(&window));
	EXPECT_FALSE(window.isVisible());

	EXPECT_FALSE(is_always_on_top(nullptr));
	set_always_on_top(nullptr, true);
	bring_window_to_front(nullptr);
}

TEST(Windows, TheWindowComesToTheFrontBelowItsOpenModalDialog)
{
	vto::test::app();
	QWidget window;
	window.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
	for (bool modalOpen : {false, true}) {
		SCOPED_TRACE(modalOpen);
		QDialog dialog(&window);
		if (modalOpen) {
			dialog.setModal(true);
			dialog.show();
			ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
		}
		// Something else took the front meanwhile.
		QWidget other;
		other.show();
		other.activateWindow();
		ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

		bring_window_and_its_dialog_to_front(&window);
		QWidget *expected = modalOpen ? static_cast<QWidget *>(&dialog) : &window;
		EXPECT_TRUE(vto::test::waitUntil([&] { return QApplication::activeWindow() == expected; },
						 std::chrono::seconds(5)));
	}
	bring_window_and_its_dialog_to_front(nullptr);
}

TEST(Windows, AcceptsDrops)
{
	vto::test::app();
	QWidget window;
	ASSERT_FALSE(window.acceptDrops());
	set_window_accepts_drops(&window);
	EXPECT_TRUE(window.acceptDrops());
}

size_t count_containing(const std::vector<std::string> &messages, const char *part)
{
	return std::count_if(messages.begin(), messages.end(),
			     [part](const std::string &m) { return m.find(part) != std::string::npos; });
}

bool capture(bool, vto_log_level_t, const char *, const vto_datetime_t &, unsigned, const char *, int,
	     const char *message, void *param)
{
	static_cast<std::vector<std::string> *>(param)->emplace_back(message ? message : "");
	return true;
}

TEST(Windows, UnsupportedFeaturesAreNoOpsLoggedOnce)
{
	std::vector<std::string> messages;
	vto_set_log_handler(capture, &messages);
	const bool ducking = set_audio_ducking_disabled(true) || set_audio_ducking_disabled(false);
	init_taskbar_overlay();
	set_taskbar_overlay_icon(1);
	set_taskbar_overlay_icon(0);
	vto_reset_log_handler();

	EXPECT_FALSE(ducking);
	EXPECT_EQ(count_containing(messages, "Audio ducking"), 1u);
	EXPECT_EQ(count_containing(messages, "taskbar"), 1u);
}

} // namespace
