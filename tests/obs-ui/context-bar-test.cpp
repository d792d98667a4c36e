// The context bar in a main window over real scenes, with a toolbar of the
// test's own on "color_source": one undo entry per edit, the merge of
// repeatable edits, undo across a scene switch and after the source went,
// which toolbar is kept or rebuilt, and the width classes.

#include "locale.hpp"
#include "source-toolbar.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"
#include "window-basic-main.hpp"

#include "frontend-api/frontend-callbacks.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <obs-compat/obs-compat.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace context_bar_test {
namespace {

// The && skips obs_init_module when the open failed, so it does not run on the null module. Both
// paths follow the Debian/Ubuntu x86-64 layout; with the plugin installed elsewhere the result is
// false and SetUp stops there.
bool load_module(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = "/usr/lib/x86_64-linux-gnu/obs-plugins/" + name + ".so";
	const std::string data = "/usr/share/obs/obs-plugins/" + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

// Red sits in the lowest byte and alpha in the highest, so 0xFF0000FF is opaque red and 0xFFFF0000
// opaque blue.
constexpr uint32_t k_red = 0xFF0000FF;
constexpr uint32_t k_green = 0xFF00FF00;
constexpr uint32_t k_blue = 0xFFFF0000;

// Edits the way every toolbar edits: snapshot, update, record.
class ColorToolbar : public SourceToolbar {
public:
	using SourceToolbar::SourceToolbar;
	// The snapshot has to come before the update: taken after it, the before and after states
	// would be equal and no entry would be recorded. The changed data holds just the colour; the
	// update merges it in, so width and height stay. Without a source nothing happens.
	void SetColor(uint32_t color, bool repeatable = false)
	{
		OBSSource source = GetSource();
		if (!source)
			return;
		SnapshotSettings(source);
		OBSDataAutoRelease changed = obs_data_create();
		obs_data_set_int(changed, "color", color);
		obs_source_update(source, changed);
		SetUndoProperties(source, repeatable);
	}
	void RecordWithoutSnapshot()
	{
		if (OBSSource source = GetSource())
			SetUndoProperties(source);
	}
};

// The getter hands out a new reference, which the auto-release drops. libobs stores integers as 64
// bits, so the cast brings the value back to the width of the colour constants.
uint32_t color_of(obs_source_t *source)
{
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	return uint32_t(obs_data_get_int(settings, "color"));
}

// The text belongs to the settings, so it is copied into the std::string before they are released.
// A missing key reads as an empty string, so empty() also holds for a source that was never
// tagged.
std::string undo_uuid_of(obs_source_t *source)
{
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	return obs_data_get_string(settings, "undo_suuid");
}

class ContextBarTest : public testing::Test {
protected:
	void SetUp() override
	{
		// A failed assertion here leaves SetUp but TearDown still runs; the started flag tells it
		// whether there is an engine to take down.
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		started = true;
		ASSERT_TRUE(vto::test::resetVideo(640, 360));
		ASSERT_TRUE(load_module("image-source"));
		obs_post_load_modules();
		vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Ok); });
		// The factory captures the fixture to count the toolbars it builds, so it has to leave the
		// registry before the fixture dies. The count is how a test tells a kept toolbar from a
		// rebuilt one.
		register_source_toolbar("color_source", [this](QWidget *host, OBSSource source) {
			++builds;
			return new ColorToolbar(host, source);
		});
		window = std::make_unique<OBSBasic>();
		// The bar works while its container is shown.
		auto *toggle = window->findChild<QAction *>(QStringLiteral("toggleContextBar"));
		ASSERT_NE(toggle, nullptr);
		// QAction emits toggled on a change of state alone. Unchecking first makes the second call
		// a real change even if the action started out checked.
		toggle->setChecked(false);
		toggle->setChecked(true);
		ASSERT_TRUE(window->ContextBarVisible());
		first = obs_scene_create("First");
		second = obs_scene_create("Second");
	}
	void TearDown() override
	{
		unregister_source_toolbar("color_source");
		vto::alerts::clearHandler();
		if (!started)
			return;
		// The order matters: the window goes first, pending events run, then the scenes and
		// sources drop their references, and the engine shuts down last. Left to the fixture's
		// destructor, those references would be released after the shutdown.
		window.reset();
		settle();
		first = nullptr;
		second = nullptr;
		sources.clear();
		vto::test::shutdownEngine();
		ReleaseRetiredFrontendCallbacks();
	}

	// Handling one event can post another, hence several passes. It does not wait for timers that
	// are not yet due; waitUntil serves for those.
	static void settle()
	{
		for (int i = 0; i < 20; ++i)
			QCoreApplication::processEvents();
	}
	OBSSource colorSource(const char *name, uint32_t color)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "width", 32);
		obs_data_set_int(settings, "height", 32);
		obs_data_set_int(settings, "color", color);
		// The auto-release drops the creation reference on return. The entry in sources holds its
		// own, so the source lives until TearDown or until a test erases that entry.
		OBSSourceAutoRelease made = obs_source_create("color_source", name, settings, nullptr);
		sources.emplace_back(made.Get());
		return made.Get();
	}
	// The list is refreshed after the scene is set, so that selectOnly finds the items there.
	// Tests add their items before calling this.
	void show(obs_scene_t *scene)
	{
		window->SetScene(scene);
		window->SourceList()->RefreshItems();
		settle();
	}
	// Selected in the list, as a click would; the bar follows on its turn.
	void selectOnly(obs_sceneitem_t *item)
	{
		SourceTree *tree = window->SourceList();
		const QList<OBSSceneItem> items = tree->ItemList();
		for (int i = 0; i < items.size(); ++i)
			if (items[i].Get() == item)
				tree->selectionModel()->select(tree->GetStm()->index(i, 0),
							       QItemSelectionModel::ClearAndSelect);
		// Counted after the selection and then awaited, which relies on the bar updating in a
		// later event loop turn. A failed assertion returns from this helper but not from the
		// test, so callers check the toolbar themselves.
		const int updates = window->ContextBarUpdates();
		ASSERT_TRUE(vto::test::waitUntil([&] { return window->ContextBarUpdates() > updates; }, 5s));
		settle();
	}
	// Null both when the bar holds no toolbar and when it holds one of another class.
	ColorToolbar *toolbar() const { return dynamic_cast<ColorToolbar *>(window->ContextBarToolbar()); }
	QAction *undoAction() const { return window->findChild<QAction *>(QStringLiteral("actionMainUndo")); }
	bool canUndo() const { return undoAction()->isEnabled(); }
	// obs_scene_get_source lends its pointer without a reference; the OBSSource returned takes one
	// of its own.
	OBSSource currentScene() { return obs_scene_get_source(window->GetCurrentScene()); }
	QString barLabel() const { return window->findChild<QLabel *>(QStringLiteral("contextSourceLabel"))->text(); }

	bool started = false;
	std::unique_ptr<OBSBasic> window;
	OBSSceneAutoRelease first;
	OBSSceneAutoRelease second;
	std::vector<OBSSource> sources;
	int builds = 0;
};

TEST_F(ContextBarTest, AnEditIsOneEntryNamedAfterTheSourceAndItsUndoShowsItsScene)
{
	OBSSource red = colorSource("Red", k_red);
	obs_sceneitem_t *item = obs_scene_add(first, red);
	show(first);
	selectOnly(item);
	ASSERT_NE(toolbar(), nullptr);
	EXPECT_EQ(toolbar()->GetSource().Get(), red.Get());
	EXPECT_EQ(barLabel(), "Red");
	ASSERT_FALSE(canUndo());

	toolbar()->SetColor(k_green);
	EXPECT_EQ(color_of(red), k_green);
	// Recording uses up the snapshot, so the next edit has to take a fresh one.
	EXPECT_EQ(toolbar()->PendingSnapshot(), nullptr);
	ASSERT_TRUE(canUndo());
	EXPECT_EQ(undoAction()->text(), lookup_text("Undo.Item.Undo").arg(lookup_text("Undo.Properties").arg("Red")));

	// Leaving the first scene gives the undo something to bring back; without the switch the scene
	// check below would pass trivially.
	window->SetCurrentScene(OBSSource(obs_scene_get_source(second)), true);
	ASSERT_EQ(currentScene().Get(), obs_scene_get_source(second));
	window->UndoStack().undo();
	EXPECT_EQ(color_of(red), k_red);
	EXPECT_EQ(currentScene().Get(), obs_scene_get_source(first)) << "the scene of the edit comes back";
	EXPECT_TRUE(undo_uuid_of(red).empty()) << "the tag would be saved with the collection";
	EXPECT_FALSE(canUndo()) << "one edit, one entry";

	window->SetCurrentScene(OBSSource(obs_scene_get_source(second)), true);
	window->UndoStack().redo();
	EXPECT_EQ(color_of(red), k_green);
	EXPECT_EQ(currentScene().Get(), obs_scene_get_source(first));
	EXPECT_TRUE(undo_uuid_of(red).empty());
}

TEST_F(ContextBarTest, UnchangedSettingsOrNoSnapshotRecordNothing)
{
	OBSSource red = colorSource("Red", k_red);
	obs_sceneitem_t *item = obs_scene_add(first, red);
	show(first);
	selectOnly(item);
	ASSERT_NE(toolbar(), nullptr);

	toolbar()->SetColor(k_red);
	EXPECT_FALSE(canUndo());
	EXPECT_EQ(toolbar()->PendingSnapshot(), nullptr) << "emptied though nothing was recorded";

	toolbar()->RecordWithoutSnapshot();
	EXPECT_FALSE(canUndo());
}

TEST_F(ContextBarTest, RepeatableEditsWithinTheWindowMergeAndAPauseStartsANewEntry)
{
	OBSSource red = colorSource("Red", k_red);
	obs_sceneitem_t *item = obs_scene_add(first, red);
	show(first);
	selectOnly(item);
	ColorToolbar *bar = toolbar();
	ASSERT_NE(bar, nullptr);

	// These three become one entry, from k_red to 0xFF000003. The edit after the pause makes a
	// second, from 0xFF000003 to 0xFF000004, so two undos empty the stack.
	bar->SetColor(0xFF000001, true);
	bar->SetColor(0xFF000002, true);
	bar->SetColor(0xFF000003, true);
	// The pause: the window runs out.
	window->UndoStack().set_repeat_window(50ms);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !window->UndoStack().in_repeat_window(); }, 5s));
	bar->SetColor(0xFF000004, true);

	undo_stack &stack = window->UndoStack();
	stack.undo();
	EXPECT_EQ(color_of(red), 0xFF000003u);
	stack.undo();
	EXPECT_EQ(color_of(red), k_red) << "the run restores the state before its first edit";
	EXPECT_FALSE(canUndo());
	stack.redo();
	EXPECT_EQ(color_of(red), 0xFF000003u) << "and redoes to its last";
}

TEST_F(ContextBarTest, UndoAfterTheSourceWentChangesNoSourceButShowsTheScene)
{
	OBSSource blue = colorSource("Blue", k_blue);
	obs_scene_add(second, blue);
	OBSWeakSourceAutoRelease weakRed;
	{
		// The inner scope ends this strong reference. Together with removing the scene item and
		// the entry in sources, that lets the source be destroyed; weakRed does not keep it alive.
		OBSSource red = colorSource("Red", k_red);
		obs_sceneitem_t *item = obs_scene_add(first, red);
		show(first);
		selectOnly(item);
		ASSERT_NE(toolbar(), nullptr);
		toolbar()->SetColor(k_green);
		weakRed = obs_source_get_weak_source(red);
		window->SetCurrentScene(OBSSource(obs_scene_get_source(second)), true);
		obs_sceneitem_remove(item);
		obs_source_remove(red);
		sources.erase(std::remove(sources.begin(), sources.end(), red), sources.end());
	}
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			// Yields a strong reference, or null once the source is gone. It is released on each
			// round, so the polling does not itself keep the source alive.
			OBSSourceAutoRelease alive = obs_weak_source_get_source(weakRed);
			return !alive;
		},
		5s));

	window->UndoStack().undo();
	// Blue is the source still left, so an undo that landed on the wrong one would show here.
	EXPECT_EQ(color_of(blue), k_blue);
	EXPECT_TRUE(undo_uuid_of(blue).empty());
	EXPECT_EQ(currentScene().Get(), obs_scene_get_source(first));
}

TEST_F(ContextBarTest, TheSameSourceKeepsItsToolbarOthersAndForcedRefreshesRebuild)
{
	OBSSource red = colorSource("Red", k_red);
	OBSSource blue = colorSource("Blue", k_blue);
	obs_sceneitem_t *redItem = obs_scene_add(first, red);
	obs_sceneitem_t *redAgain = obs_scene_add(first, red);
	obs_sceneitem_t *blueItem = obs_scene_add(first, blue);
	show(first);

	selectOnly(redItem);
	// A QPointer turns null when its widget is deleted, which makes the deletion visible below.
	QPointer<QWidget> kept = window->ContextBarToolbar();
	ASSERT_TRUE(kept);
	ASSERT_EQ(builds, 1);
	window->UpdateContextBar(false);
	selectOnly(redAgain);
	EXPECT_EQ(builds, 1) << "another item of the same source";
	EXPECT_EQ(window->ContextBarToolbar(), kept.data());

	window->UpdateContextBar(true);
	// Checked without running events first, so the forced refresh has to rebuild and delete before
	// it returns.
	EXPECT_EQ(builds, 2);
	EXPECT_FALSE(kept) << "the forced refresh deleted the old one";

	selectOnly(blueItem);
	EXPECT_EQ(builds, 3);
	ASSERT_NE(toolbar(), nullptr);
	EXPECT_EQ(toolbar()->GetSource().Get(), blue.Get());
	ASSERT_NE(window->ContextBarToolbar()->parentWidget(), nullptr);
	EXPECT_EQ(window->ContextBarToolbar()->parentWidget()->objectName(), "emptySpace");

	window->SourceList()->clearSelection();
	const int updates = window->ContextBarUpdates();
	ASSERT_TRUE(vto::test::waitUntil([&] { return window->ContextBarUpdates() > updates; }, 5s));
	EXPECT_EQ(window->ContextBarToolbar(), nullptr);
	EXPECT_EQ(barLabel(), lookup_text("ContextBar.NoSelectedSource"));
}

TEST_F(ContextBarTest, AnIdWithoutAnEntryGetsNoToolbar)
{
	OBSSource red = colorSource("Red", k_red);
	obs_sceneitem_t *item = obs_scene_add(first, red);
	show(first);
	// Removed before the selection, so the bar finds no factory when it looks for one. TearDown
	// unregisters the same id a second time.
	unregister_source_toolbar("color_source");
	selectOnly(item);
	EXPECT_EQ(window->ContextBarToolbar(), nullptr);
	EXPECT_EQ(barLabel(), "Red") << "the name is shown all the same";
}

TEST_F(ContextBarTest, WidthClassesFollowTheCentralAreaAndTheMinimizedOneEmptiesTheHost)
{
	OBSSource red = colorSource("Red", k_red);
	obs_sceneitem_t *item = obs_scene_add(first, red);
	show(first);
	selectOnly(item);
	ASSERT_NE(toolbar(), nullptr);
	auto *central = window->findChild<QWidget *>(QStringLiteral("centralwidget"));
	ASSERT_NE(central, nullptr);

	struct Case {
		int width;
		int state;
		bool toolbar;
	};
	// The pairs sit on both sides of each limit: 740 gives class 2 and 739 class 1, 700 still
	// class 1 and 699 class 0. The final 1000 checks that the toolbar returns after the host was
	// emptied.
	for (const Case c :
	     {Case{740, 2, true}, Case{739, 1, true}, Case{700, 1, true}, Case{699, 0, false}, Case{1000, 2, true}}) {
		SCOPED_TRACE(c.width);
		const QSize old = central->size();
		central->resize(c.width, 500);
		// A hidden widget hears of its size only when shown: tell it now.
		QResizeEvent resized(central->size(), old);
		// sendEvent delivers before it returns, so the class can be checked at once; the toolbar
		// is checked after the pending events have run.
		QCoreApplication::sendEvent(central, &resized);
		EXPECT_EQ(window->ContextBarState(), c.state);
		settle();
		EXPECT_EQ(window->ContextBarToolbar() != nullptr, c.toolbar);
		EXPECT_EQ(barLabel(), "Red") << "the name stays in every class";
	}
}

} // namespace
} // namespace context_bar_test
