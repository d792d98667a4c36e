// The source context menu of the previews and the sources list, the edit
// actions' enabled states and the add-source slot, on a studio main window
// over a running engine: menus are built and read, or run and closed.

#include "common/ColorSelectNew.h"
#include "frame-app.hpp"
#include "frontend-api/frontend-callbacks.hpp"
#include "journal-records.hpp"
#include "locale.hpp"
#include "main/VTOBasic.h"
#include "main/VTOBasicProperties.h"
#include "scene-collection/VTOSceneitemMapManager.h"
#include "scene/VTOSceneDataManager.h"
#include "source-tree-model.hpp"
#include "source-tree.hpp"
#include "sticker/VTOVeltoSticker.h"
#include "window-basic-preview.hpp"
#include "window-basic-source-select.hpp"

#include <harness/engine.h>
#include <harness/events.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libobs-vto/vertical-canvas.h>

#include <gtest/gtest.h>

#include <obs-frontend-api.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Both directories end in a slash because load_module appends the name directly: "image-source"
// gives /usr/lib/x86_64-linux-gnu/obs-plugins/image-source.so for the library and
// /usr/share/obs/obs-plugins/image-source for its data.
const std::string k_plugins = "/usr/lib/x86_64-linux-gnu/obs-plugins/";
const std::string k_plugin_data = "/usr/share/obs/obs-plugins/";

bool load_module(const std::string &name)
{
	// Opening only loads the library; the module registers its types when it is initialised. The
	// && stops before obs_init_module if opening failed, so a null module is never initialised.
	obs_module_t *module = nullptr;
	return obs_open_module(&module, (k_plugins + name + ".so").c_str(), (k_plugin_data + name).c_str()) ==
		       MODULE_SUCCESS &&
	       obs_init_module(module);
}

// Source types with the output flags a menu reads, 64x64.
void register_type(const char *id, uint32_t flags)
{
	// Zeroing the struct leaves the callbacks not set here null, which libobs takes as absent.
	// libobs keeps its own copy, so this local may go out of scope after registration.
	obs_source_info info = {};
	info.id = id;
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = flags;
	info.get_name = [](void *) { return "Menu test"; };
	// libobs treats a null result from create as a failed source, so this returns the address of a
	// static as a stand-alone handle. Instances of one registration share it and keep no state in
	// it, which is why destroy has nothing to free.
	info.create = [](obs_data_t *, obs_source_t *) -> void * {
		static int instance;
		return &instance;
	};
	info.destroy = [](void *) {};
	info.get_width = [](void *) { return 64u; };
	info.get_height = [](void *) { return 64u; };
	obs_register_source(&info);
}

// Opens up what the cases need from VTOBasic: the end of the startup deferral, the preview display
// connection and the clipboard members that decide which paste actions are enabled. Writing those
// members directly lets a case set up a clipboard without running the copy action first.
class StudioWindow : public VTOBasic {
public:
	// The profile is opened from a string, so no profile file is read. VTOBasic's constructor runs
	// before this body and before `profile` exists, so a ProfileConfig call made during base
	// construction cannot reach the override below.
	StudioWindow() { profile.OpenString(""); }
	config_t *ProfileConfig() const override { return profile; }
	void endStartup() { EndStartupDeferral(); }
	using OBSBasic::ConnectPreviewDisplay;

	std::deque<CopiedSourceRecord> &clipboard() { return sourceClipboard; }
	void setFilterCopySource(obs_source_t *source)
	{
		// The window gets a weak reference, which does not keep the source alive. The paste case
		// relies on this: the source can be destroyed while the window still remembers it as the
		// one whose filters were copied.
		OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(source);
		filterCopySource = weak.Get();
	}
	void setCopiedTransform(bool copied) { hasCopiedTransform = copied; }

private:
	ConfigFile profile;
};

// A menu's entries as a user reads them: "-" for a separator, a submenu's
// title followed by " >".
QStringList layout(const QMenu *menu)
{
	// Reads one level only, in menu order. Separators are tested first, and a submenu is listed by
	// its menu's title, not by its action's text. Comparing the whole list therefore also catches
	// a missing separator or two entries that changed places.
	QStringList entries;
	for (QAction *action : menu->actions()) {
		if (action->isSeparator())
			entries << QStringLiteral("-");
		else if (action->menu())
			entries << action->menu()->title() + QStringLiteral(" >");
		else
			entries << action->text();
	}
	return entries;
}

QAction *entry(const QMenu *menu, const char *key)
{
	// Looks an entry up by its translated text, so the texts must be loaded, and two keys with the
	// same translation cannot be told apart: the first entry wins. A submenu matches through its
	// action or its title. Null means absent, and several cases assert exactly that.
	const QString text = lookup_text(key);
	for (QAction *action : menu->actions())
		if (!action->isSeparator() &&
		    (action->text() == text || (action->menu() && action->menu()->title() == text)))
			return action;
	return nullptr;
}

QMenu *submenu(const QMenu *menu, const char *key)
{
	// Null covers two situations, no such entry and an entry that is a plain action, so a caller
	// that needs the difference has to ask entry() as well.
	QAction *action = entry(menu, key);
	return action ? action->menu() : nullptr;
}

// Every action and submenu of the menu tree.
void walk(const QMenu *menu, const std::function<void(QObject *)> &visit)
{
	// Goes depth first and visits an action before the submenu it opens. The menu passed in is not
	// visited itself, so callers check the root separately.
	for (QAction *action : menu->actions()) {
		visit(action);
		if (QMenu *sub = action->menu()) {
			visit(sub);
			walk(sub, visit);
		}
	}
}

QString key(const char *k)
{
	return lookup_text(k);
}

QString sub(const char *k)
{
	// Builds the same " >" form that layout() gives a submenu, so an expected list made of key()
	// and sub() can be compared with it directly.
	return lookup_text(k) + QStringLiteral(" >");
}

// Builds the whole studio for each case and takes it down again: application, engine, modules,
// window, then one scene named "Main" as the current one. Cases add items to that scene, call
// listItems() so that the tree has rows for them, and only then look up rows, select or build
// menus.
class ContextMenuTest : public testing::Test {
protected:
	void SetUp() override
	{
		frame_test::frameApp();
		ASSERT_TRUE(frame_test::freshAppWithTexts());
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		// A failed ASSERT leaves SetUp early, yet gtest still runs TearDown. This flag is set as
		// soon as the engine is up, so TearDown shuts down an engine only when there is one,
		// whichever later step fails.
		started = true;
		ASSERT_TRUE(vto::test::resetVideo(1280, 720));
		obs_audio_info oai = {48000, SPEAKERS_STEREO};
		ASSERT_TRUE(obs_reset_audio(&oai));
		// The cases use real types from these modules: image-source brings color_source and
		// image_source, obs-filters brings color_filter. They have to be loaded before the window
		// creates its default transitions below.
		for (const char *name : {"image-source", "obs-transitions", "obs-filters"})
			ASSERT_TRUE(load_module(name)) << name;
		// menu_test_async and velto_mobile get the same output flags on purpose: a difference
		// between their menus can then come only from the type id.
		register_type("menu_test_async", OBS_SOURCE_VIDEO | OBS_SOURCE_ASYNC);
		register_type("velto_mobile", OBS_SOURCE_VIDEO | OBS_SOURCE_ASYNC);
		register_type("menu_test_audio", OBS_SOURCE_AUDIO);
		register_type("menu_test_single", OBS_SOURCE_VIDEO | OBS_SOURCE_DO_NOT_DUPLICATE);
		obs_post_load_modules();

		window = new StudioWindow;
		window->InitOBSCallbacks();
		window->endStartup();
		frame_test::frameApp().setMainWindow(window);
		// The default transitions have to exist before the cut can be put on output channel 0, and
		// that happens before the scene is made current.
		window->CreateDefaultTransitions();
		obs_set_output_source(0, window->DefaultCutTransition());
		tree = window->findChild<SourceTree *>(QStringLiteral("sources"));
		ASSERT_TRUE(tree);
		scene = obs_scene_create("Main");
		window->SetCurrentScene(OBSSource(obs_scene_get_source(scene)), true);
		// Alerts are answered with Ok at once, so a question from the window does not wait for a
		// user. A case that wants another answer replaces this handler.
		vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Ok); });
	}

	void TearDown() override
	{
		vto::alerts::clearHandler();
		if (window) {
			// The records hold raw weak references, which the paste case takes through its copy
			// lambda, so they are released by hand before the list is cleared. libobs ignores a
			// null reference, so a record with one side unset needs no test.
			for (CopiedSourceRecord &record : window->clipboard()) {
				obs_weak_source_release(record.weakSource);
				obs_weak_source_release(record.verticalWeakSource);
			}
			window->clipboard().clear();
		}
		if (started)
			vto_set_dual_output_on(false);
		// The sources and the scene held here must be let go while the engine still runs. The
		// output channels are emptied next, because a channel keeps a reference to its source; 64
		// is the number of channels libobs has.
		held.clear();
		scene = nullptr;
		if (window) {
			for (int channel = 0; channel < 64; ++channel)
				obs_set_output_source(channel, nullptr);
			window->ClearSceneData();
			VTOSceneDataManager::instance()->clear();
			// The application forgets the window before it is deleted, so it is never left with a
			// pointer to a destroyed window. The engine goes down after the window, since the
			// window still releases libobs objects while it is destroyed.
			frame_test::frameApp().setMainWindow(nullptr);
			delete window;
			window = nullptr;
		}
		if (started) {
			vto::test::shutdownEngine();
			ReleaseRetiredFrontendCallbacks();
		}
	}

	// Adds a colour source of the given size to the scene. The returned item is borrowed: the
	// scene owns it, so callers do not release it. `held` takes its own reference to the source,
	// so the source lives until TearDown even after the local reference is dropped.
	obs_sceneitem_t *addColor(const char *name, int cx = 64, int cy = 64)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "width", cx);
		obs_data_set_int(settings, "height", cy);
		OBSSourceAutoRelease source = obs_source_create("color_source", name, settings, nullptr);
		held.emplace_back(source.Get());
		return obs_scene_add(scene, source);
	}
	obs_sceneitem_t *addOf(const char *id, const char *name)
	{
		OBSSourceAutoRelease source = obs_source_create(id, name, nullptr, nullptr);
		held.emplace_back(source.Get());
		return obs_scene_add(scene, source);
	}
	// The list as the current scene now has it.
	void listItems()
	{
		// The refresh may leave work queued for a later turn of the event loop, so the queue is
		// drained before a caller asks for rows. A case that adds an item must call this again, or
		// rowOf() does not find it.
		tree->RefreshItems();
		frame_test::drainQueuedCalls();
	}
	int rowOf(obs_sceneitem_t *item) const
	{
		// Returns -1 for an item the tree does not list. The menu builder reads -1 as "no row", so
		// a case that forgot listItems() would get the menu for empty space instead of an error.
		for (int row = 0; row < tree->Count(); ++row)
			if (tree->GetStm()->ItemAt(row).Get() == item)
				return row;
		return -1;
	}
	void select(std::initializer_list<obs_sceneitem_t *> items)
	{
		// Replaces the selection, so an empty list just clears it. Items must already be listed. A
		// failed ASSERT in here leaves only this helper; the calling case carries on with whatever
		// is selected so far.
		tree->selectionModel()->clearSelection();
		for (obs_sceneitem_t *item : items) {
			const int row = rowOf(item);
			ASSERT_GE(row, 0);
			tree->selectionModel()->select(tree->model()->index(row, 0), QItemSelectionModel::Select);
		}
		// The tree refreshes the edit menu on a later turn: a user's click
		// comes after it, so the cases' menus do too.
		vto::test::drainEvents();
	}
	bool showWindow()
	{
		window->resize(1200, 800);
		// The preview's display is not there right after the window is shown, so this waits up to
		// ten seconds for it. False means there is no preview widget or its display never came;
		// the cases stop on that, because popups and preview states need a shown window.
		window->show();
		window->ConnectPreviewDisplay();
		auto *preview = window->findChild<OBSBasicPreview *>(QStringLiteral("preview"));
		return preview && vto::test::waitUntil([&] { return preview->GetDisplay() != nullptr; }, 10s);
	}
	std::unique_ptr<QMenu> build(int row, bool preview, bool vertical = false)
	{
		QWidget *parent =
			preview ? static_cast<QWidget *>(window) : window->findChild<QWidget *>("sourcesFrame");
		// The menu also has a Qt parent, but deleting a child detaches it from its parent, so it
		// is not deleted twice. The pointer must go before the window does, which holds for the
		// cases' locals: they end before TearDown.
		return std::unique_ptr<QMenu>(window->BuildSourceContextMenu(row, preview, parent, vertical));
	}
	QAction *formAction(const char *name) const { return window->findChild<QAction *>(QString::fromLatin1(name)); }
	QString formText(const char *name) const { return formAction(name)->text(); }
	// Runs `open`, which runs a menu modally; `inspect` sees the menu while it
	// is shown, then the menu is closed. False when no menu came up.
	bool whileShown(const std::function<void()> &open, const std::function<void(QMenu *)> &inspect)
	{
		// open() does not return until the menu closes, so the inspection has to come from inside
		// the menu's own event loop. The timer fires there every 10 ms until a visible popup menu
		// is active.
		bool seen = false;
		QTimer poll;
		poll.setInterval(10);
		QObject::connect(&poll, &QTimer::timeout, [&] {
			auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
			if (!menu || !menu->isVisible())
				return;
			// Stopping before inspect() keeps the timer from entering this block a second time if
			// the inspection lets events run. Closing the menu afterwards ends its loop and lets
			// open() return.
			poll.stop();
			seen = true;
			inspect(menu);
			menu->close();
		});
		poll.start();
		open();
		// Needed when no menu came up: open() returned at once, the timer is still running, and a
		// later tick would find some other popup.
		poll.stop();
		return seen;
	}

	StudioWindow *window = nullptr;
	SourceTree *tree = nullptr;
	OBSSceneAutoRelease scene;
	// Strong references to the sources made by addColor() and addOf(), dropped together in
	// TearDown.
	std::vector<OBSSource> held;
	bool started = false;
};

TEST_F(ContextMenuTest, SourcesListMenuOverARowAndOverEmptySpace)
{
	obs_sceneitem_t *item = addColor("Colour");
	listItems();
	ASSERT_TRUE(showWindow());
	ASSERT_GT(VTOSceneDataManager::instance()->getSceneCount(), 0) << "the scene list holds the scene";
	const QStringList clipboard = {formText("actionCopySource"), formText("actionPasteRef"),
				       formText("actionPasteDup")};

	// The handler takes a position in the list, so the row's own rectangle gives a point that is
	// surely on the row, whatever the row height or style.
	const QRect first = tree->visualRect(tree->model()->index(rowOf(item), 0));
	ASSERT_TRUE(first.isValid());
	QStringList atRow;
	ASSERT_TRUE(whileShown([&] { window->on_sources_customContextMenuRequested(first.center()); },
			       [&](QMenu *menu) { atRow = layout(menu); }));
	QStringList expected = {key("Add.Source"), "-"};
	expected << clipboard;
	expected << "-" << sub("Basic.MainMenu.Edit.Order") << sub("Basic.MainMenu.Edit.Transform")
		 << sub("BlendingMode") << sub("BlendingMethod") << "-" << sub("Basic.MainMenu.Advance") << "-"
		 << sub("Basic.MainMenu.SourceProjector") << key("Screenshot.Source") << "-" << sub("ShowTransition")
		 << sub("HideTransition") << "-" << key("Filters") << key("Properties") << "-" << sub("ChangeBG")
		 << key("Rename") << key("Delete");
	EXPECT_EQ(atRow, expected);

	QStringList atEmpty;
	QStringList advanced;
	// Starts as true so that the final check cannot pass by accident: if the Advance submenu were
	// missing, the value would stay true and the case would fail.
	bool pasteFiltersEnabled = true;
	// The list has a single row, so four pixels under its bottom edge is empty space; the
	// assertion below confirms that no index lies there.
	const QPoint below(first.center().x(), first.bottom() + 4);
	ASSERT_FALSE(tree->indexAt(below).isValid());
	tree->selectionModel()->clearSelection();
	ASSERT_TRUE(whileShown([&] { window->on_sources_customContextMenuRequested(below); },
			       [&](QMenu *menu) {
				       atEmpty = layout(menu);
				       if (QMenu *advance = submenu(menu, "Basic.MainMenu.Advance")) {
					       advanced = layout(advance);
					       // The filter actions belong to the window and are shared with its Edit
					       // menu, so their state is read while the context menu is open. Once it
					       // has closed, their state may have been set again.
					       pasteFiltersEnabled = formAction("actionPasteFilters")->isEnabled();
				       }
			       }));
	expected = QStringList{key("Add.Source"), "-"} + clipboard + QStringList{"-", sub("Basic.MainMenu.Advance")};
	EXPECT_EQ(atEmpty, expected);
	EXPECT_EQ(advanced, (QStringList{formText("actionCopyFilters"), formText("actionPasteFilters")}));
	EXPECT_FALSE(pasteFiltersEnabled);
}

TEST_F(ContextMenuTest, SourcesListMenuNeedsASceneInTheCollection)
{
	VTOSceneDataManager::instance()->clear();
	ASSERT_EQ(VTOSceneDataManager::instance()->getSceneCount(), 0);
	// The handler returns without running a menu, so the poll never sees a popup and whileShown()
	// gives false. The position does not matter here.
	EXPECT_FALSE(whileShown([&] { window->on_sources_customContextMenuRequested(QPoint(1, 1)); }, [](QMenu *) {}));
}

TEST_F(ContextMenuTest, PreviewMenuWithNothingSelectedAndWithAVideoRow)
{
	obs_sceneitem_t *item = addColor("Colour");
	listItems();
	ASSERT_TRUE(showWindow());
	ASSERT_EQ(window->GetTopSelectedSourceRow(), -1);

	// With no selection the row is -1, and the preview menu then consists of the preview part, the
	// clipboard actions and a short Advance submenu, with none of the entries that act on an item.
	std::unique_ptr<QMenu> menu = build(window->GetTopSelectedSourceRow(), true);
	const QStringList clipboard = {formText("actionCopySource"), formText("actionPasteRef"),
				       formText("actionPasteDup")};
	QStringList expected = {sub("Basic.Main.Preview"), key("Screenshot.Preview"), key("Add.Source"), "-"};
	expected << clipboard << "-" << sub("Basic.MainMenu.Advance");
	EXPECT_EQ(layout(menu.get()), expected);
	QMenu *preview = submenu(menu.get(), "Basic.Main.Preview");
	ASSERT_TRUE(preview);
	EXPECT_EQ(layout(preview),
		  (QStringList{key("Basic.Main.PreviewConextMenu.Enable"), formText("actionLockPreview"),
			       sub("Basic.MainMenu.Edit.Scale"), sub("Basic.MainMenu.PreviewProjector")}));
	QAction *enable = entry(preview, "Basic.Main.PreviewConextMenu.Enable");
	EXPECT_TRUE(enable->isCheckable());
	EXPECT_TRUE(enable->isChecked()) << "the preview's display is on";
	EXPECT_TRUE(enable->isEnabled());
	EXPECT_EQ(layout(submenu(preview, "Basic.MainMenu.Edit.Scale")),
		  (QStringList{formText("actionScaleWindow"), formText("actionScaleCanvas"),
			       formText("actionScaleOutput")}));

	// A selected video row in the preview: the whole item section, after the
	// preview part and the grouping entry.
	select({item});
	// The new menu is built before the assignment deletes the old one, so for a moment both exist
	// and both refer to the window's shared actions.
	menu = build(window->GetTopSelectedSourceRow(), true);
	expected = QStringList{sub("Basic.Main.Preview"),
			       key("Screenshot.Preview"),
			       key("Add.Source"),
			       "-",
			       key("Basic.Main.GroupItems"),
			       "-"};
	expected << clipboard << "-" << sub("Basic.MainMenu.Edit.Order") << sub("Basic.MainMenu.Edit.Transform")
		 << sub("BlendingMode") << sub("BlendingMethod") << "-" << sub("Basic.MainMenu.Advance") << "-"
		 << sub("Basic.MainMenu.SourceProjector") << key("Screenshot.Source") << "-" << sub("ShowTransition")
		 << sub("HideTransition") << "-" << key("Filters") << key("Properties") << "-" << sub("ChangeBG")
		 << key("Rename") << key("Delete");
	EXPECT_EQ(layout(menu.get()), expected);
	EXPECT_EQ(layout(submenu(menu.get(), "Basic.MainMenu.Edit.Order")),
		  (QStringList{formText("actionMoveUp"), formText("actionMoveDown"), "-", formText("actionMoveToTop"),
			       formText("actionMoveToBottom")}));
	EXPECT_EQ(layout(submenu(menu.get(), "Basic.MainMenu.Edit.Transform")),
		  (QStringList{formText("actionEditTransform"), formText("actionCopyTransform"),
			       formText("actionPasteTransform"), formText("actionResetTransform"), "-",
			       formText("actionRotate90CW"), formText("actionRotate90CCW"), formText("actionRotate180"),
			       "-", formText("actionFlipHorizontal"), formText("actionFlipVertical"), "-",
			       formText("actionFitToScreen"), formText("actionStretchToScreen"),
			       formText("actionCenterToScreen"), formText("actionVerticalCenter"),
			       formText("actionHorizontalCenter")}));
	EXPECT_EQ(layout(submenu(menu.get(), "Basic.MainMenu.Advance")),
		  (QStringList{formText("actionCopyFilters"), formText("actionPasteFilters"), "-",
			       key("ResizeOutputSizeOfSource"), sub("ScaleFiltering"), "-"}));
	EXPECT_EQ(submenu(menu.get(), "ChangeBG")->objectName(), QStringLiteral("colorMenu"));
	// The colour menu's picker, with the presets its owner fills.
	auto *picker =
		submenu(menu.get(), "ChangeBG")->findChild<ColorSelectNew *>(QStringLiteral("colorSelectWidget"));
	ASSERT_TRUE(picker);
	EXPECT_TRUE(picker->findChild<ColorButton *>(QStringLiteral("preset8")));

	// Counts the submenus that lack the hint; a plain action fails the cast and is skipped. walk()
	// leaves out the root, so the root's flag is checked on its own.
	int shadowed = 0;
	walk(menu.get(), [&](QObject *object) {
		if (auto *m = qobject_cast<QMenu *>(object))
			shadowed += !m->windowFlags().testFlag(Qt::NoDropShadowWindowHint);
	});
	EXPECT_TRUE(menu->windowFlags().testFlag(Qt::NoDropShadowWindowHint));
	EXPECT_EQ(shadowed, 0) << "every submenu drops its shadow";
}

TEST_F(ContextMenuTest, ResizeToTheSourceNeedsThirtyTwoPixelsEachWay)
{
	struct Case {
		int cx, cy;
		bool enabled;
	};
	// The first two cases each fail in one direction only, so a check that looked at width or
	// height alone would be caught. 32x32 is the smallest size that enables the entry: 31x100 is
	// refused for its width, 100x31 for its height.
	for (const Case &c : {Case{31, 100, false}, Case{100, 31, false}, Case{32, 32, true}}) {
		obs_sceneitem_t *item =
			addColor(QStringLiteral("%1x%2").arg(c.cx).arg(c.cy).toUtf8().constData(), c.cx, c.cy);
		listItems();
		std::unique_ptr<QMenu> menu = build(rowOf(item), false);
		QMenu *advanced = submenu(menu.get(), "Basic.MainMenu.Advance");
		ASSERT_TRUE(advanced);
		QAction *resize = entry(advanced, "ResizeOutputSizeOfSource");
		ASSERT_TRUE(resize) << c.cx << "x" << c.cy;
		// No video output is active, so the differences between the cases come from the size
		// alone.
		EXPECT_FALSE(obs_video_active());
		EXPECT_EQ(resize->isEnabled(), c.enabled) << c.cx << "x" << c.cy;
	}
}

TEST_F(ContextMenuTest, AdvancedSubmenuFollowsTheSourcesOutputFlags)
{
	// The `resize` column also serves for the source projector entry, because both depend on the
	// source having video. The audio type therefore has neither, but is the one type here that
	// gets the mixer entry.
	struct Case {
		const char *id;
		bool deinterlacing, hideMixer, resize;
	};
	for (const Case &c : {Case{"menu_test_async", true, false, true}, Case{"velto_mobile", false, false, true},
			      Case{"color_source", false, false, true}, Case{"menu_test_audio", false, true, false}}) {
		obs_sceneitem_t *item = addOf(c.id, c.id);
		listItems();
		std::unique_ptr<QMenu> menu = build(rowOf(item), false);
		QMenu *advanced = submenu(menu.get(), "Basic.MainMenu.Advance");
		ASSERT_TRUE(advanced) << c.id;
		EXPECT_EQ(submenu(advanced, "Deinterlacing") != nullptr, c.deinterlacing) << c.id;
		EXPECT_EQ(entry(advanced, "HideMixer") != nullptr, c.hideMixer) << c.id;
		EXPECT_EQ(entry(advanced, "ResizeOutputSizeOfSource") != nullptr, c.resize) << c.id;
		// Projectors and screenshots are for video only.
		EXPECT_EQ(entry(menu.get(), "Basic.MainMenu.SourceProjector") != nullptr, c.resize) << c.id;
	}

	// The mixer entry shows the source's stored state.
	obs_sceneitem_t *audio = addOf("menu_test_audio", "Hidden audio");
	// libobs hands out the source's own settings object with a reference added, not a copy, so the
	// flag set through it is what the menu reads. The auto-release only drops that added
	// reference.
	OBSDataAutoRelease settings = obs_source_get_private_settings(obs_sceneitem_get_source(audio));
	obs_data_set_bool(settings, "mixer_hidden", true);
	listItems();
	std::unique_ptr<QMenu> menu = build(rowOf(audio), false);
	QAction *hide = entry(submenu(menu.get(), "Basic.MainMenu.Advance"), "HideMixer");
	ASSERT_TRUE(hide);
	EXPECT_TRUE(hide->isCheckable());
	EXPECT_TRUE(hide->isChecked());
}

TEST_F(ContextMenuTest, StudioModeLeavesThePreviewSwitchUncheckedAndDisabled)
{
	ASSERT_TRUE(showWindow());
	// Studio mode is switched on first and off second, so the second round also shows that leaving
	// it makes the switch checked and enabled again.
	for (bool studio : {true, false}) {
		window->SetStudioModeState(studio);
		std::unique_ptr<QMenu> menu = build(-1, true);
		QAction *enable =
			entry(submenu(menu.get(), "Basic.Main.Preview"), "Basic.Main.PreviewConextMenu.Enable");
		ASSERT_TRUE(enable);
		EXPECT_EQ(enable->isChecked(), !studio) << "studio mode " << studio;
		EXPECT_EQ(enable->isEnabled(), !studio) << "studio mode " << studio;
	}
}

TEST_F(ContextMenuTest, VerticalDisplayMenuShowsTheTwinAndMarksEveryEntry)
{
	obs_sceneitem_t *item = addColor("Colour");
	// Dual output comes first, then the vertical display, then the mapping, which has to be
	// refreshed because the item was added before dual output was on. Only then can the item's
	// twin be looked up.
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	window->CreateVerticalDisplay();
	ASSERT_TRUE(window->VerticalDisplay());
	VTOSceneitemMapManager::instance()->refreshCurrentSceneMapping();
	OBSSceneItem twin = VTOSceneitemMapManager::instance()->getMappedSceneItem(item);
	ASSERT_TRUE(twin);
	// The checks below tell the two items apart by id alone. With equal ids they would pass even
	// if a submenu pointed at the wrong one.
	ASSERT_NE(obs_sceneitem_get_id(twin), obs_sceneitem_get_id(item));
	listItems();
	select({item});
	// Only the vertical display is locked, so the state of the lock entry shows which display the
	// menu was built for.
	window->VerticalDisplay()->locked = true;

	struct Case {
		bool vertical;
		int64_t shownId;
	};
	// The horizontal menu is built second on purpose: the window's shared actions still carry the
	// vertical mark from the first round, and the builder has to overwrite it.
	for (const Case &c : {Case{true, obs_sceneitem_get_id(twin)}, Case{false, obs_sceneitem_get_id(item)}}) {
		std::unique_ptr<QMenu> menu = build(window->GetTopSelectedSourceRow(), true, c.vertical);
		for (const char *k :
		     {"BlendingMode", "BlendingMethod", "ChangeBG", "ShowTransition", "HideTransition"}) {
			QMenu *m = submenu(menu.get(), k);
			ASSERT_TRUE(m) << k;
			EXPECT_EQ(m->property("sceneItemId").toLongLong(), c.shownId)
				<< k << " vertical " << c.vertical;
		}
		EXPECT_EQ(submenu(submenu(menu.get(), "Basic.MainMenu.Advance"), "ScaleFiltering")
				  ->property("sceneItemId")
				  .toLongLong(),
			  c.shownId);
		// The vertical canvas has no source projector, and its visibility
		// transitions are shown but not changed from here.
		EXPECT_EQ(entry(menu.get(), "Basic.MainMenu.SourceProjector")->isEnabled(), !c.vertical);
		EXPECT_EQ(entry(menu.get(), "ShowTransition")->isEnabled(), !c.vertical);
		EXPECT_EQ(entry(menu.get(), "HideTransition")->isEnabled(), !c.vertical);
		// The lock entry shows the lock of the display it was opened on.
		EXPECT_EQ(formAction("actionLockPreview")->isChecked(), c.vertical);

		int marked = 0, unmarked = 0;
		auto count = [&](QObject *object) {
			// An unset property reads as false through toBool(), which would look like a correct
			// mark in the horizontal round. Requiring a valid value means that horizontal menus
			// must be marked too, with an explicit false.
			const QVariant value = object->property("isVerticalPreview");
			(value.isValid() && value.toBool() == c.vertical ? marked : unmarked)++;
		};
		count(menu.get());
		walk(menu.get(), count);
		EXPECT_GT(marked, 0);
		EXPECT_EQ(unmarked, 0) << "vertical " << c.vertical;
	}
}

TEST_F(ContextMenuTest, SharedActionsForgetTheVerticalDisplayOnceItsMenuCloses)
{
	addColor("Colour");
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	window->CreateVerticalDisplay();
	listItems();
	ASSERT_TRUE(showWindow());
	bool markedWhileShown = false;
	ASSERT_TRUE(whileShown([&] { window->VerticalDisplayContextMenuRequested(); },
			       [&](QMenu *) {
				       // The property is read from the window's own action, not from a menu entry,
				       // because that action outlives the menu. A mark left on it would send the
				       // Edit menu's lock entry to the wrong display.
				       markedWhileShown =
					       formAction("actionLockPreview")->property("isVerticalPreview").toBool();
			       }));
	EXPECT_TRUE(markedWhileShown);
	// The Edit menu's lock entry acts on the horizontal preview again.
	EXPECT_FALSE(formAction("actionLockPreview")->property("isVerticalPreview").toBool());
	EXPECT_FALSE(formAction("actionCopySource")->property("isVerticalPreview").toBool());
}

TEST_F(ContextMenuTest, DualOutputGroupKeepsOnlyItsListEntries)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	obs_sceneitem_t *group = obs_scene_add_group(scene, "Group");
	listItems();
	std::unique_ptr<QMenu> menu = build(rowOf(group), false);
	for (const char *k : {"Basic.MainMenu.Advance", "Basic.MainMenu.Edit.Transform", "BlendingMode",
			      "BlendingMethod", "Basic.MainMenu.SourceProjector", "Screenshot.Source", "Filters"}) {
		// Presence is asserted before the state: with dual output these entries stay in a group's
		// menu and are disabled, not removed.
		ASSERT_TRUE(entry(menu.get(), k)) << k;
		EXPECT_FALSE(entry(menu.get(), k)->isEnabled()) << k;
	}
	for (const char *k :
	     {"Basic.MainMenu.Edit.Order", "ShowTransition", "HideTransition", "ChangeBG", "Rename", "Delete"}) {
		ASSERT_TRUE(entry(menu.get(), k)) << k;
		EXPECT_TRUE(entry(menu.get(), k)->isEnabled()) << k;
	}
	// The entry inside the Advance submenu is disabled in its own right, not merely out of reach
	// behind a disabled submenu.
	EXPECT_FALSE(entry(submenu(menu.get(), "Basic.MainMenu.Advance"), "ResizeOutputSizeOfSource")->isEnabled());

	// The same group with dual output off is an ordinary row.
	vto_set_dual_output_on(false);
	menu = build(rowOf(group), false);
	for (const char *k : {"Basic.MainMenu.Advance", "Basic.MainMenu.Edit.Transform", "Filters"})
		EXPECT_TRUE(entry(menu.get(), k)->isEnabled()) << k;
}

TEST_F(ContextMenuTest, UngroupTellsThePluginsTheSceneListThenTheSceneChanged)
{
	obs_sceneitem_t *group = obs_scene_add_group(scene, "Group");
	obs_sceneitem_t *plain = addColor("Plain");
	listItems();

	select({plain});
	std::unique_ptr<QMenu> menu = build(rowOf(plain), false);
	// The two entries exclude each other: an ordinary selected item can be grouped, a selected
	// group can only be ungrouped.
	EXPECT_TRUE(entry(menu.get(), "Basic.Main.GroupItems"));
	EXPECT_FALSE(entry(menu.get(), "Basic.Main.Ungroup"));

	select({group});
	menu = build(rowOf(group), false);
	EXPECT_FALSE(entry(menu.get(), "Basic.Main.GroupItems"));
	QAction *ungroup = entry(menu.get(), "Basic.Main.Ungroup");
	ASSERT_TRUE(ungroup);
	std::vector<int> events;
	// The frontend API takes a plain function and a data pointer, so the lambda captures nothing
	// and gets the vector through `data`. Other events are ignored, which keeps the comparison to
	// the two that matter here.
	auto record = [](obs_frontend_event event, void *data) {
		if (event == OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED || event == OBS_FRONTEND_EVENT_SCENE_CHANGED)
			static_cast<std::vector<int> *>(data)->push_back(event);
	};
	obs_frontend_add_event_callback(record, &events);
	ungroup->trigger();
	// Removal needs the same function and data pair as registration. It must happen before
	// `events` goes out of scope, or a later event would write to a dead vector.
	obs_frontend_remove_event_callback(record, &events);
	// Comparing the whole vector checks the order and the count together: a repeated event fails
	// as surely as a swapped pair.
	EXPECT_EQ(events, (std::vector<int>{OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED, OBS_FRONTEND_EVENT_SCENE_CHANGED}));

	// With dual output a group is not ungrouped from here.
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	menu = build(rowOf(group), false);
	EXPECT_FALSE(entry(menu.get(), "Basic.Main.Ungroup"));
}

TEST_F(ContextMenuTest, RightClicksOnThePreviewsAndTheListOpenTheirMenus)
{
	addColor("Colour");
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	window->CreateVerticalDisplay();
	listItems();
	ASSERT_TRUE(showWindow());
	struct Case {
		const char *what;
		QWidget *target;
		QString first;
		bool vertical;
	};
	// The list's target is its viewport, since an item view gets its mouse events there and not on
	// the view itself. `first` is the top entry, which tells a preview menu from the list menu.
	const std::vector<Case> cases = {
		{"preview", window->findChild<OBSBasicPreview *>(QStringLiteral("preview")), sub("Basic.Main.Preview"),
		 false},
		{"vertical preview", window->VerticalDisplay(), sub("Basic.Main.Preview"), true},
		{"sources list", tree->viewport(), key("Add.Source"), false},
	};
	for (const Case &c : cases) {
		ASSERT_TRUE(c.target) << c.what;
		QString first;
		// Starts at the opposite of the expected value, so the final check fails unless the
		// inspection really ran and wrote it.
		bool vertical = !c.vertical;
		const bool opened = whileShown(
			[&] {
				const QPoint at(2, 2);
				QContextMenuEvent event(QContextMenuEvent::Mouse, at, c.target->mapToGlobal(at));
				// sendEvent() delivers the event directly and returns only when it has been
				// handled, which means after the menu that it opens has closed. That is what
				// whileShown() needs from its `open` argument.
				QCoreApplication::sendEvent(c.target, &event);
			},
			[&](QMenu *menu) {
				first = layout(menu).value(0);
				vertical = menu->property("isVerticalPreview").toBool();
			});
		ASSERT_TRUE(opened) << c.what;
		EXPECT_EQ(first, c.first) << c.what;
		EXPECT_EQ(vertical, c.vertical) << c.what;
	}
}

TEST_F(ContextMenuTest, CopyActionsStayEnabledAfterTheMenuCloses)
{
	obs_sceneitem_t *item = addColor("No filters");
	listItems();
	ASSERT_TRUE(showWindow());
	select({item});
	// Nothing to copy filters from: the edit menu alone disables it.
	window->UpdateEditMenu();
	// Fixes the starting point: for a source without filters the action is off. If it were already
	// on, the check after the menu has closed would prove nothing.
	ASSERT_FALSE(formAction("actionCopyFilters")->isEnabled());

	ASSERT_TRUE(
		whileShown([&] { window->ShowSourceContextMenu(rowOf(item), false, tree, false); }, [](QMenu *) {}));
	EXPECT_TRUE(formAction("actionCopyFilters")->isEnabled());
	EXPECT_TRUE(formAction("actionCopySource")->isEnabled());

	// Without a row the menu leaves them disabled.
	tree->selectionModel()->clearSelection();
	ASSERT_TRUE(whileShown([&] { window->ShowSourceContextMenu(-1, false, tree, false); }, [](QMenu *) {}));
	EXPECT_FALSE(formAction("actionCopyFilters")->isEnabled());
	EXPECT_FALSE(formAction("actionCopySource")->isEnabled());
}

TEST_F(ContextMenuTest, EditActionsFollowTheSelection)
{
	obs_sceneitem_t *a = addColor("A");
	obs_sceneitem_t *b = addColor("B");
	obs_sceneitem_t *audio = addOf("menu_test_audio", "Audio");
	obs_sceneitem_set_locked(b, true);
	listItems();

	// What the columns come down to: `copy` needs a selected item of any kind, `edit` exactly one
	// video item that is unlocked, `copyTransform` exactly one video item, locked or not, and
	// `transformMany` at least one unlocked video item. With {a, b} the first and the last hold,
	// since A is unlocked, but the two single-item ones do not.
	struct Case {
		const char *what;
		std::vector<obs_sceneitem_t *> selected;
		bool copy, edit, copyTransform, transformMany;
	};
	const std::vector<Case> cases = {
		{"nothing", {}, false, false, false, false},
		{"one unlocked video item", {a}, true, true, true, true},
		{"one locked video item", {b}, true, false, true, false},
		{"two video items, one locked", {a, b}, true, false, false, true},
		{"an audio item", {audio}, true, false, false, false},
	};
	for (const Case &c : cases) {
		// Selects through the model and calls UpdateEditMenu() itself, without letting events run
		// in between, so the states checked are those of this call and not of a refresh made
		// later.
		tree->selectionModel()->clearSelection();
		for (obs_sceneitem_t *item : c.selected)
			tree->selectionModel()->select(tree->model()->index(rowOf(item), 0),
						       QItemSelectionModel::Select);
		window->UpdateEditMenu();
		EXPECT_EQ(formAction("actionCopySource")->isEnabled(), c.copy) << c.what;
		EXPECT_EQ(formAction("actionEditTransform")->isEnabled(), c.edit) << c.what;
		EXPECT_EQ(formAction("actionCopyTransform")->isEnabled(), c.copyTransform) << c.what;
		for (const char *name :
		     {"actionResetTransform", "actionRotate90CW", "actionFlipVertical", "actionHorizontalCenter"})
			EXPECT_EQ(formAction(name)->isEnabled(), c.transformMany) << c.what << " " << name;
		for (const char *name : {"actionMoveUp", "actionMoveDown", "actionMoveToTop", "actionMoveToBottom"})
			EXPECT_EQ(formAction(name)->isEnabled(), c.copy) << c.what << " " << name;
		// The submenu is open as soon as one of its actions can be used. For the locked item B
		// only copying the transform is possible, and that is enough.
		EXPECT_EQ(window->findChild<QMenu *>("transformMenu")->menuAction()->isEnabled(),
			  c.copyTransform || c.transformMany)
			<< c.what << ": the Transform sub-menu";
	}

	// Opening the Edit menu reads the selection: no other call comes first.
	tree->selectionModel()->clearSelection();
	// Both states are first set to the wrong value by hand. With nothing selected they can only
	// become false again if the aboutToShow handler reads the selection itself.
	formAction("actionEditTransform")->setEnabled(true);
	window->findChild<QMenu *>("transformMenu")->menuAction()->setEnabled(true);
	emit window->findChild<QMenu *>("menuBasic_MainMenu_Edit")->aboutToShow();
	EXPECT_FALSE(formAction("actionEditTransform")->isEnabled());
	EXPECT_FALSE(window->findChild<QMenu *>("transformMenu")->menuAction()->isEnabled());
}

TEST_F(ContextMenuTest, PasteActionsFollowTheClipboards)
{
	obs_sceneitem_t *item = addColor("Target");
	listItems();
	select({item});

	// Adds a record the way a copied source would be kept: a weak reference whose ownership passes
	// to the clipboard list. It does not keep the source alive, and what is still in the list at
	// the end is released in TearDown.
	auto copy = [&](obs_source_t *source) {
		CopiedSourceRecord record;
		record.weakSource = obs_source_get_weak_source(source);
		window->clipboard().push_back(record);
	};
	window->UpdateEditMenu();
	EXPECT_FALSE(formAction("actionPasteRef")->isEnabled());
	EXPECT_FALSE(formAction("actionPasteDup")->isEnabled());

	// A copied source that is gone leaves the clipboard.
	{
		// This source is in no scene and not in `held`, so its last strong reference ends with the
		// block. The record then points at a source that no longer exists.
		OBSSourceAutoRelease gone = obs_source_create("color_source", "Gone", nullptr, nullptr);
		copy(gone);
	}
	window->UpdateEditMenu();
	EXPECT_TRUE(window->clipboard().empty());
	EXPECT_FALSE(formAction("actionPasteRef")->isEnabled());

	copy(obs_sceneitem_get_source(item));
	window->UpdateEditMenu();
	EXPECT_TRUE(formAction("actionPasteRef")->isEnabled());
	EXPECT_TRUE(formAction("actionPasteDup")->isEnabled());
	// One source that must not be duplicated forbids the duplicate paste.
	OBSSourceAutoRelease single = obs_source_create("menu_test_single", "Single", nullptr, nullptr);
	copy(single);
	window->UpdateEditMenu();
	// The size shows that UpdateEditMenu() dropped neither record: both sources are alive,
	// `single` through its local reference until the end of the case. So it is the no-duplicate
	// flag, not a lost record, that turns the duplicate paste off.
	EXPECT_EQ(window->clipboard().size(), 2u);
	EXPECT_TRUE(formAction("actionPasteRef")->isEnabled());
	EXPECT_FALSE(formAction("actionPasteDup")->isEnabled());

	// A copied transform pastes onto an unlocked video selection.
	EXPECT_FALSE(formAction("actionPasteTransform")->isEnabled());
	window->setCopiedTransform(true);
	window->UpdateEditMenu();
	EXPECT_TRUE(formAction("actionPasteTransform")->isEnabled());

	// Filters: copying needs one selected source with filters, pasting a
	// living source whose filters were copied.
	EXPECT_FALSE(formAction("actionCopyFilters")->isEnabled());
	OBSSourceAutoRelease filter = obs_source_create_private("color_filter", "Tint", nullptr);
	// The source takes its own reference to the filter, and this one filter is enough to enable
	// copying. Pasting stays off, because no source has been recorded as copied from yet.
	obs_source_filter_add(obs_sceneitem_get_source(item), filter);
	window->UpdateEditMenu();
	EXPECT_TRUE(formAction("actionCopyFilters")->isEnabled());
	EXPECT_FALSE(formAction("actionPasteFilters")->isEnabled());
	{
		OBSSourceAutoRelease from = obs_source_create("color_source", "Filters from", nullptr, nullptr);
		window->setFilterCopySource(from);
		window->UpdateEditMenu();
		EXPECT_TRUE(formAction("actionPasteFilters")->isEnabled());
		tree->selectionModel()->clearSelection();
		window->UpdateEditMenu();
		EXPECT_FALSE(formAction("actionPasteFilters")->isEnabled()) << "nothing to paste onto";
		// The target is selected again before the block ends. In the last check the selection is
		// therefore in order, and the only thing that has changed is that the copied source is
		// destroyed.
		select({item});
	}
	window->UpdateEditMenu();
	EXPECT_FALSE(formAction("actionPasteFilters")->isEnabled()) << "the copied source is gone";
}

TEST_F(ContextMenuTest, EditTransformFollowsTheSelectedTwinsLockWithDualOutput)
{
	obs_sceneitem_t *item = addColor("Colour");
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	VTOSceneitemMapManager::instance()->refreshCurrentSceneMapping();
	OBSSceneItem twin = VTOSceneitemMapManager::instance()->getMappedSceneItem(item);
	ASSERT_TRUE(twin);
	listItems();
	select({item});
	obs_sceneitem_set_locked(twin, true);

	// Selection here is the scene item's own flag, not a row in the tree. The twin's flag is
	// switched separately while the list keeps `item` selected, so the two rounds differ in that
	// flag alone.
	obs_sceneitem_select(twin, true);
	window->UpdateEditMenu();
	EXPECT_FALSE(formAction("actionEditTransform")->isEnabled()) << "its selected twin is locked";
	obs_sceneitem_select(twin, false);
	window->UpdateEditMenu();
	EXPECT_TRUE(formAction("actionEditTransform")->isEnabled()) << "an unselected twin does not count";
	// The item's own lock is not what counts with dual output.
	obs_sceneitem_set_locked(item, true);
	window->UpdateEditMenu();
	EXPECT_TRUE(formAction("actionEditTransform")->isEnabled());
}

// ---- AddSource ----

class AddSourceTest : public ContextMenuTest {
protected:
	// Answers the first modal dialog that comes up; returns its class name,
	// empty when none came up before `run` returned.
	QString answering(const std::function<void()> &run, const std::function<void(QDialog *)> &answer)
	{
		// Works like whileShown(), but for modal dialogs: run() blocks in the dialog's loop while
		// the timer looks for it. The timer stops at the first dialog, so `answer` is called once
		// at most and must end that dialog, or run() never returns.
		QString seen;
		QTimer poll;
		poll.setInterval(10);
		QObject::connect(&poll, &QTimer::timeout, [&] {
			auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
			if (!dialog || !dialog->isVisible())
				return;
			poll.stop();
			seen = QString::fromLatin1(dialog->metaObject()->className());
			answer(dialog);
		});
		poll.start();
		run();
		poll.stop();
		return seen;
	}
	static void pressOk(QDialog *dialog)
	{
		// Only the source select dialog gets an Ok. Another dialog is rejected, so an unexpected
		// one closes instead of hanging the case, and the class name from answering() then shows
		// what came up.
		auto *select = qobject_cast<OBSBasicSourceSelect *>(dialog);
		if (select)
			select->buttonBox->button(QDialogButtonBox::Ok)->click();
		else
			dialog->reject();
	}
	size_t itemCount()
	{
		size_t n = 0;
		obs_scene_enum_items(
			scene,
			[](obs_scene_t *, obs_sceneitem_t *, void *param) {
				// Counts the items directly in the scene; the items inside a group are not
				// entered. Returning true keeps the enumeration going.
				++*static_cast<size_t *>(param);
				return true;
			},
			&n);
		return n;
	}
	OBSSceneItem topItem()
	{
		// The scene is enumerated from bottom to top and each item overwrites the last, so the
		// topmost one remains; that is where a newly added item goes. An empty scene leaves null.
		obs_sceneitem_t *top = nullptr;
		obs_scene_enum_items(
			scene,
			[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
				*static_cast<obs_sceneitem_t **>(param) = item;
				return true;
			},
			&top);
		return top;
	}
};

TEST_F(AddSourceTest, StickerTypesNeverOpenTheSourceSelectDialog)
{
	// No resource host is set here: the reaction panel says so on its page
	// and asks nothing; a question would be declined. Kept by the handler,
	// which stays until the case's end.
	auto declined = std::make_shared<int>(0);
	// The counter is shared with the handler because the handler stays installed until TearDown,
	// when this case's locals are already gone. Cancel takes the place of the fixture's Ok, so a
	// question would be counted and declined.
	vto::alerts::setHandler([declined](const vto::alerts::AlertRequest &) {
		++*declined;
		return int(QDialogButtonBox::Cancel);
	});
	for (const char *id : {"velto_sticker_source", "velto_sticker_reaction"}) {
		EXPECT_TRUE(window->showStickerPickerForSourceId(id)) << id;
		// An empty name means that AddSource() returned without any modal dialog having come up;
		// had one appeared, it would have been rejected and named in the failure.
		const QString seen = answering([&] { window->AddSource(id); }, [](QDialog *d) { d->reject(); });
		EXPECT_TRUE(seen.isEmpty()) << id << " opened " << seen.toStdString();
	}
	EXPECT_EQ(itemCount(), 0u);
	for (const char *id : {"image_source", "velto_sticker", "", static_cast<const char *>(nullptr)})
		EXPECT_FALSE(window->showStickerPickerForSourceId(id)) << (id ? id : "null");
	auto *panel = qobject_cast<VTOVeltoSticker *>(window->veltoStickerWindow());
	ASSERT_NE(panel, nullptr);
	// The page may appear some time after the panel is created, so it is polled, with a null
	// check, for up to ten seconds. The count of declined questions is read after this wait, so a
	// question asked late would be included.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			return panel->RetryPage() &&
			       panel->RetryPage()->TipText() == lookup_text("main.velto.sticker.no.resource.host");
		},
		std::chrono::seconds(10)));
	EXPECT_EQ(*declined, 0);
}

TEST_F(AddSourceTest, AGroupIsAddedWithoutAPropertiesWindow)
{
	const QString seen = answering([&] { window->AddSource("group"); }, pressOk);
	EXPECT_EQ(seen, QStringLiteral("OBSBasicSourceSelect"));
	OBSSceneItem added = topItem();
	ASSERT_TRUE(added);
	EXPECT_TRUE(obs_sceneitem_is_group(added));
	EXPECT_FALSE(window->PropertiesWindow());
}

TEST_F(AddSourceTest, AnImageOpensItsPropertiesAsANewSourceOnlyWhenAccepted)
{
	// The journal starts before the refused attempt, so the later check for a missing record looks
	// at a journal that was already recording.
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("add-source-logs")));
	const std::string logged = "User add source: image_source";
	// Refusal comes first, while the scene is still empty: the item count, the properties window
	// and the journal can then all be checked for no trace before the accepted attempt leaves one
	// in each.
	QString seen = answering([&] { window->AddSource("image_source"); }, [](QDialog *d) { d->reject(); });
	EXPECT_EQ(seen, QStringLiteral("OBSBasicSourceSelect"));
	EXPECT_EQ(itemCount(), 0u);
	EXPECT_FALSE(window->PropertiesWindow());
	EXPECT_EQ(vto::test::indexOfMessage(vto::test::journalRecords(), logged), -1) << "a refusal logs nothing";

	seen = answering([&] { window->AddSource("image_source"); }, pressOk);
	EXPECT_EQ(seen, QStringLiteral("OBSBasicSourceSelect"));
	OBSSceneItem added = topItem();
	ASSERT_TRUE(added);
	obs_source_t *source = obs_sceneitem_get_source(added);
	EXPECT_STREQ(obs_source_get_id(source), "image_source");
	auto *properties = qobject_cast<VTOBasicProperties *>(window->PropertiesWindow());
	ASSERT_TRUE(properties) << "the new image's properties open";
	// Compares the source itself, not its name or type, so the window must show the very source
	// that was just added to the scene.
	EXPECT_EQ(properties->GetSource().Get(), source);
	EXPECT_EQ(properties->ContentLogFlag(), 1u) << "opened as for a source just added";
	properties->close();

	const vto::test::Record record = vto::test::findMessage(vto::test::journalRecords(), logged);
	ASSERT_FALSE(record.is_null()) << "the added type is logged";
	EXPECT_EQ(record["module"], "main/main-frame");
	EXPECT_EQ(record["fields"]["addSource"], "image_source");
}

TEST_F(ContextMenuTest, DisabledPreviewAndProgramViewMenus)
{
	ASSERT_TRUE(showWindow());
	obs_display_t *display = window->findChild<OBSBasicPreview *>(QStringLiteral("preview"))->GetDisplay();
	for (bool enabled : {true, false}) {
		// The display is switched directly, so the check mark has to be read from the display when
		// the menu is built, and the entry must stay present in both states.
		obs_display_set_enabled(display, enabled);
		std::unique_ptr<QMenu> menu(window->BuildPreviewDisabledMenu());
		EXPECT_EQ(layout(menu.get()), (QStringList{key("Basic.Main.PreviewConextMenu.Enable"),
							   sub("PreviewProjector"), key("PreviewWindow")}));
		QAction *enable = entry(menu.get(), "Basic.Main.PreviewConextMenu.Enable");
		EXPECT_TRUE(enable->isCheckable());
		EXPECT_EQ(enable->isChecked(), enabled);
	}
	// Switches the display back on, so the program view's menu below is built with the preview in
	// its usual state.
	obs_display_set_enabled(display, true);
	std::unique_ptr<QMenu> program(window->BuildProgramViewMenu());
	EXPECT_EQ(layout(program.get()), (QStringList{sub("StudioProgramProjector"), key("StudioProgramWindow"),
						      key("Screenshot.StudioProgram")}));
}

TEST_F(AddSourceTest, TheMenusAddEntryOpensTheSourceTypeDialog)
{
	std::unique_ptr<QMenu> menu = build(-1, false);
	QAction *add = entry(menu.get(), "Add.Source");
	ASSERT_TRUE(add);
	// The dialog runs inside trigger(), so the call has to go through answering(). The class name
	// shows that this entry leads to the choice of a source type, not straight to the select
	// dialog that AddSource() opens.
	const QString seen = answering([&] { add->trigger(); }, [](QDialog *d) { d->reject(); });
	EXPECT_EQ(seen, QStringLiteral("VTOAddSourceView"));
	EXPECT_EQ(itemCount(), 0u) << "a cancelled choice adds nothing";
}

} // namespace
