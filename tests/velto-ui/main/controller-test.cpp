// The studio controller without the engine: its source icons, the update
// installers it clears, the menu entry it replaces, the statistics panel and
// the game-capture records it reports when it goes.

#include "main/GameCaptureResult.h"
#include "main/VTOBasic.h"
#include "main/VTOBasicStatusBar.h"
#include "main/VTOBasicStatusPanel.h"
#include "main/VTOMainView.h"

#include <harness/test-env.h>
#include <host-api/analog.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

QIcon solid(QColor colour)
{
	QPixmap pixmap(8, 8);
	pixmap.fill(colour);
	return QIcon(pixmap);
}

QImage image_of(const QIcon &icon)
{
	return icon.pixmap(QSize(8, 8)).toImage();
}

class ControllerTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		frame = new VTOMainView;
		window = new VTOBasic(frame);
	}
	void TearDown() override { delete frame.data(); }

	QPointer<VTOMainView> frame;
	VTOBasic *window = nullptr;
};

TEST_F(ControllerTest, EachStudioIconTypeShowsItsOwnPropertyAndOtherTypesAreLeftToTheMainWindow)
{
	const struct {
		uint32_t type;
		const char *property;
	} table[] = {
		{950992897, "bgmIcon"},         {950992898, "ndiIcon"},
		{950992899, "textMotionIcon"},  {950992900, "chatIcon"},
		{950992901, "regionIcon"},      {950992902, "stickerIcon"},
		{950992903, "audiovIcon"},      {950992904, "virtualBackgroundIcon"},
		{950992905, "veltoMobileIcon"}, {950992906, "veltoStickerIcon"},
		{950992907, "timerIcon"},       {950992909, "appAudioIcon"},
		{950992910, "viewerCountIcon"}, {950992911, "decklinkInputIcon"},
	};
	// A colour of its own for every property, so that a swapped pair shows.
	std::vector<QIcon> icons;
	for (size_t i = 0; i < std::size(table); ++i) {
		icons.push_back(solid(QColor::fromHsv(int(i) * 25, 255, 255)));
		ASSERT_TRUE(window->setProperty(table[i].property, icons.back())) << table[i].property;
	}
	for (size_t i = 0; i < std::size(table); ++i) {
		SCOPED_TRACE(table[i].property);
		QIcon icon;
		ASSERT_TRUE(window->GetExtraSourceIcon(icon, table[i].type));
		EXPECT_EQ(image_of(icon), image_of(icons[i]));
	}

	const QIcon before = solid(Qt::black);
	for (uint32_t type : {950992908u, 950992896u, 950992912u, 0u, 1u, 8u, 14u, 15u}) {
		SCOPED_TRACE(type);
		QIcon icon = before;
		EXPECT_FALSE(window->GetExtraSourceIcon(icon, type));
		EXPECT_EQ(icon.cacheKey(), before.cacheKey()) << "left untouched";
	}
}

TEST(ControllerVersions, ComparesPartByPartAsNumbersOverTheSharedParts)
{
	const struct {
		const char *a, *b;
		int result;
	} cases[] = {
		{"4.10", "4.9", 1},
		{"4.9", "4.10", -1},
		{"4.4.2", "4.4.2.618", 0},
		{"4.a", "4.0", 0},
		{"4.4.2.619", "4.4.2.618", 1},
		{"4.4.1.900", "4.4.2.618", -1},
		{"5", "4.99.99", 1},
		{"", "", 0},
		{"04.4", "4.4", 0},
	};
	for (const auto &c : cases)
		EXPECT_EQ(VTOBasic::compareVersion(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

TEST(ControllerUpdates, InstallersNotNewerThanTheRunningVersionAreDeletedAtConstruction)
{
	vto::test::app();
	const QString folder = vto_get_app_data_dir(QStringLiteral("VeltoCast")) + QStringLiteral("/updates");
	const struct {
		const char *name;
		bool remains;
	} files[] = {
		{"app_setup_x64_4.4.2.618.exe", false},
		{"app_setup_x64_4.4.1.900.exe", false},
		{"app_setup_x64_4.5.0.1.exe", true},
		{"setup_4.6.exe", true},
		{"app_setup_x64_4.4.2.618.EXE", true},
		{"app_setup_x64_4.4.2.618.txt", true},
		{"a_b_c_4.10.exe", true},
	};
	for (const auto &f : files)
		ASSERT_TRUE(vto::test::writeFile(folder + QLatin1Char('/') + QLatin1String(f.name), "x"));
	ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("app_setup_x64_1.0.exe"))) << "a folder is no installer";

	{
		VTOMainView frame;
		new VTOBasic(&frame);
	}
	for (const auto &f : files)
		EXPECT_EQ(QFile::exists(folder + QLatin1Char('/') + QLatin1String(f.name)), f.remains) << f.name;
	EXPECT_TRUE(QDir(folder + QStringLiteral("/app_setup_x64_1.0.exe")).exists());
}

TEST(ControllerMenus, EveryOccurrenceOfTheEntryIsReplacedAndABarWithoutItStaysAsItWas)
{
	vto::test::app();
	QMenuBar bar;
	QAction old(QStringLiteral("Check for updates"));
	QAction replacement(QStringLiteral("Check for updates (new)"));
	QAction other(QStringLiteral("About"));
	QMenu *help = bar.addMenu(QStringLiteral("Help"));
	help->addAction(&other);
	help->addSeparator();
	help->addAction(&old);
	QMenu *nested = help->addMenu(QStringLiteral("More"));
	nested->addAction(&old);

	VTOBasic::replaceMenuAction(&bar, &old, &replacement);
	ASSERT_EQ(help->actions().size(), 4);
	EXPECT_EQ(help->actions()[0], &other);
	EXPECT_TRUE(help->actions()[1]->isSeparator());
	EXPECT_EQ(help->actions()[2], &replacement);
	EXPECT_EQ(nested->actions(), QList<QAction *>{&replacement});

	const QList<QAction *> before = help->actions();
	VTOBasic::replaceMenuAction(&bar, &old, &replacement);
	EXPECT_EQ(help->actions(), before);
	EXPECT_EQ(nested->actions(), QList<QAction *>{&replacement});
}

TEST_F(ControllerTest, TheStatisticsPanelTogglesShowsAgainAndClosesAndTheStatusBarFollows)
{
	VTOBasicStatusBar *bar = frame->bottomStatusBar();
	ASSERT_NE(bar, nullptr);
	EXPECT_EQ(window->getStatusPanel(), nullptr) << "made on first use";

	EXPECT_FALSE(window->toggleStatusPanel(0));
	ASSERT_NE(window->getStatusPanel(), nullptr) << "closing a panel never made makes it hidden";
	EXPECT_FALSE(window->getStatusPanel()->isVisible());
	EXPECT_FALSE(bar->isStatsOpen());

	const struct {
		int iSwitch;
		bool visible;
	} steps[] = {{-1, true}, {-1, false}, {1, true}, {1, true}, {7, true}, {0, false}, {7, false}, {1, true}};
	for (const auto &s : steps) {
		SCOPED_TRACE(s.iSwitch);
		EXPECT_EQ(window->toggleStatusPanel(s.iSwitch), s.visible);
		EXPECT_EQ(window->getStatusPanel()->isVisible(), s.visible);
		EXPECT_EQ(bar->isStatsOpen(), s.visible);
	}

	QPointer<VTOBasicStatusPanel> panel = window->getStatusPanel();
	window->on_stats_triggered();
	EXPECT_FALSE(panel->isVisible());
	window->on_stats_triggered();
	EXPECT_TRUE(panel->isVisible());
	EXPECT_EQ(window->getStatusPanel(), panel.data()) << "one panel for the frame's life";
}

TEST_F(ControllerTest, TheVisiblePanelFollowsTheFrameAndAHiddenOneStaysWhereItIs)
{
	frame->setGeometry(100, 100, 1200, 800);
	frame->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return frame->isVisible(); }, 5s));
	ASSERT_TRUE(window->toggleStatusPanel(1));
	VTOBasicStatusPanel *panel = window->getStatusPanel();
	// The frame's style sheet sets the bottom bar's height.
	const int barHeight = frame->bottomStatusBar()->height();
	const auto expected = [&] {
		const QPoint corner = frame->mapToGlobal(QPoint(0, 0));
		return QPoint(corner.x() + 5, corner.y() + frame->height() - barHeight - panel->height() - 5);
	};
	EXPECT_EQ(panel->pos(), expected());

	for (const QPoint to : {QPoint(300, 150), QPoint(40, 60)}) {
		frame->move(to);
		ASSERT_TRUE(vto::test::waitUntil([&] { return panel->pos() == expected(); }, 5s)) << to.x();
	}

	window->toggleStatusPanel(0);
	const QPoint kept = panel->pos();
	frame->move(500, 300);
	ASSERT_TRUE(vto::test::waitUntil([&] { return frame->mapToGlobal(QPoint(0, 0)).x() == 500; }, 5s));
	QCoreApplication::processEvents();
	EXPECT_EQ(panel->pos(), kept);
}

// Every record the journal is given, with its level and module.
class JournalCapture {
public:
	struct Entry {
		vto_log_level_t level;
		std::string module;
		std::string message;
	};
	JournalCapture() { vto_set_log_handler(&JournalCapture::handle, this); }
	~JournalCapture() { vto_reset_log_handler(); }

	std::vector<Entry> withPrefix(const std::string &prefix) const
	{
		std::lock_guard lock(mutex);
		std::vector<Entry> found;
		for (const Entry &e : entries)
			if (e.message.rfind(prefix, 0) == 0)
				found.push_back(e);
		return found;
	}

private:
	static bool handle(bool, vto_log_level_t level, const char *module, const vto_datetime_t &, unsigned,
			   const char *, int, const char *message, void *param)
	{
		auto *self = static_cast<JournalCapture *>(param);
		std::lock_guard lock(self->mutex);
		self->entries.push_back({level, module ? module : "", message ? message : ""});
		return true;
	}

	mutable std::mutex mutex;
	std::vector<Entry> entries;
};

TEST_F(ControllerTest, GameCaptureRecordsAreReportedOnceWhenTheControllerGoes)
{
	const auto record = [](const char *source, std::vector<std::pair<const char *, bool>> events) {
		auto result = std::make_shared<GameCaptureResult>();
		result->sourceName = source;
		result->sourceId = "scene";
		result->executable = "game.bin";
		result->version = "1.2";
		result->title = "A Game";
		for (const auto &[name, captured] : events)
			result->addEvent(name, captured);
		return result;
	};
	// Key order decides the report's order.
	window->recordGameCaptureResult("b", record("second", {{"hooking", false}, {"hook failed", false}}));
	window->recordGameCaptureResult("a",
					record("first", {{"hooking", false}, {"captured", true}, {"lost", false}}));
	window->recordGameCaptureResult("c", record("third", {}));

	struct AnalogRecorder : vto_frontend_general_callbacks {
		std::vector<std::pair<AnalogType, QVariantMap>> records;
		void vto_send_analog(AnalogType type, const QVariantMap &fields) override
		{
			records.emplace_back(type, fields);
		}
	} analog;
	vto_frontend_set_general_callbacks_internal(&analog);
	JournalCapture journal;
	delete frame.data();
	vto_frontend_clear_general_callbacks(&analog);
	ASSERT_EQ(analog.records.size(), 3u);
	const char *results[] = {"game captured", "hook failed", "UnDefine error"};
	for (size_t i = 0; i < 3; ++i) {
		SCOPED_TRACE(i);
		const auto &[type, fields] = analog.records[i];
		EXPECT_EQ(type, ANALOG_SOURCE);
		EXPECT_EQ(fields.value("sourceType").toString(), "scene");
		EXPECT_TRUE(fields.contains("item"));
		EXPECT_EQ(fields.value("item").toString(), "");
		EXPECT_EQ(
			fields.value("detail").toMap(),
			(QVariantMap{{"gameTitle", "A Game"}, {"gameExe", "game.bin"}, {"captureResult", results[i]}}));
	}
	const std::vector<JournalCapture::Entry> reports = journal.withPrefix("[game-capture : ");
	ASSERT_EQ(reports.size(), 3u);
	const char *expected[] = {
		"[game-capture : first] Shutdown Event of game capture. \n    exe: game.bin 1.2\n    game_title: A "
		"Game\n    event: game captured",
		"[game-capture : second] Shutdown Event of game capture. \n    exe: game.bin 1.2\n    game_title: A "
		"Game\n    event: hook failed",
		"[game-capture : third] Shutdown Event of game capture. \n    exe: game.bin 1.2\n    game_title: A "
		"Game\n    event: UnDefine error",
	};
	for (size_t i = 0; i < reports.size(); ++i) {
		EXPECT_EQ(reports[i].message, expected[i]);
		EXPECT_EQ(reports[i].level, VTO_LOG_WARN);
		EXPECT_EQ(reports[i].module, "main/main-frame");
	}
	EXPECT_EQ(VTOBasic::instance(), nullptr);
}

} // namespace
