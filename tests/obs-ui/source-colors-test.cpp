// The background colours of the sources list's rows and the timer entries of
// the source menu, on a studio main window over a running engine: the colour
// dialog is played through its test hook, the timer through a test source
// type that answers the private-data requests.

#include "common/ColorSelectNew.h"
#include "frame-app.hpp"
#include "frontend-api/frontend-callbacks.hpp"
#include "locale.hpp"
#include "main/VTOBasic.h"
#include "scene/VTOSceneDataManager.h"
#include "source-tree-item.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"

#include <harness/engine.h>
#include <harness/events.h>
#include <harness/test-env.h>
#include <libobs-vto/private-data.h>
#include <libwidgetkit/VTOColorDialogView.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

#include <memory>
#include <string>
#include <vector>

namespace {

// Where the installed plugins' binaries and their data lie; libobs takes the two paths separately.
const std::string k_plugins = "/usr/lib/x86_64-linux-gnu/obs-plugins/";
const std::string k_plugin_data = "/usr/share/obs/obs-plugins/";

// Initialises the module only if it could be opened, and is true only if both steps succeeded.
bool load_module(const std::string &name)
{
	obs_module_t *module = nullptr;
	return obs_open_module(&module, (k_plugins + name + ".so").c_str(), (k_plugin_data + name).c_str()) ==
		       MODULE_SUCCESS &&
	       obs_init_module(module);
}

// What the test timer sources were handed, as "<name>:<method>".
std::vector<std::string> g_timer_messages;

// A timer source answering from its settings: "is_timer", "is_stopwatch",
// and the state keys when "answers_state" is set.
struct TestTimer {
	// Borrowed: libobs creates and destroys this struct along with the source, so no reference is
	// taken. It serves to find the name for the message log.
	obs_source_t *source;
	OBSDataAutoRelease answers;
};

// The callbacks are lambdas without captures because libobs wants plain C function pointers.
// Per-source state therefore travels through the data pointer that create returns and destroy
// deletes.
void register_test_timer()
{
	obs_source_info info = {};
	info.id = "velto_timer_source";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO;
	info.get_name = [](void *) { return "Test timer"; };
	info.create = [](obs_data_t *settings, obs_source_t *source) -> void * {
		auto *timer = new TestTimer{source, obs_data_create()};
		// Copies the values into an object of the timer's own, so the answers stay as they were at
		// creation even if the source's settings change later.
		obs_data_apply(timer->answers, settings);
		return timer;
	};
	info.destroy = [](void *data) { delete static_cast<TestTimer *>(data); };
	info.get_width = [](void *) { return 64u; };
	info.get_height = [](void *) { return 64u; };
	vto_source_info_ext ext = {};
	ext.get_private_data = [](void *data, obs_data_t *out) {
		auto *timer = static_cast<TestTimer *>(data);
		// One data object carries both the question and the answer: the method is read from it,
		// then the reply keys are written into the same object.
		const std::string method = obs_data_get_string(out, "method");
		if (method == "get_timer_type") {
			obs_data_set_bool(out, "is_timer", obs_data_get_bool(timer->answers, "is_timer"));
			obs_data_set_bool(out, "is_stopwatch", obs_data_get_bool(timer->answers, "is_stopwatch"));
		} else if (method == "get_timer_state" && obs_data_get_bool(timer->answers, "answers_state")) {
			for (const char *key : {"start_text", "cancel_text"})
				obs_data_set_string(out, key, obs_data_get_string(timer->answers, key));
			for (const char *key : {"start_state", "cancel_state", "start_highlight", "cancel_highlight"})
				obs_data_set_bool(out, key, obs_data_get_bool(timer->answers, key));
		}
	};
	// Records the message and does nothing else. Triggering the start entry of a source called
	// "Clock" adds "Clock:start_clicked".
	ext.set_private_data = [](void *data, obs_data_t *message) {
		auto *timer = static_cast<TestTimer *>(data);
		g_timer_messages.push_back(std::string(obs_source_get_name(timer->source)) + ":" +
					   obs_data_get_string(message, "method"));
	};
	register_vto_source_info(&info, &ext);
	obs_register_source(&info);
}

// Gives the tests an in-memory profile in place of one on disk, and opens up members of the main
// window that they could not reach otherwise.
class StudioWindow : public VTOBasic {
public:
	// This body runs after the VTOBasic constructor, so the empty profile is open only once the
	// base class has been built.
	StudioWindow() { profile.OpenString(""); }
	config_t *ProfileConfig() const override { return profile; }
	void endStartup() { EndStartupDeferral(); }
	obs_data_t *recentColors() const { return recentSourceColors; }

private:
	ConfigFile profile;
};

// Finds an entry by the text shown for a locale key, be it an action or a submenu's title, so the
// locale has to be loaded first. The first match wins; null means there is no such entry.
QAction *menu_entry(const QMenu *menu, const char *key)
{
	const QString text = lookup_text(key);
	for (QAction *action : menu->actions())
		if (!action->isSeparator() &&
		    (action->text() == text || (action->menu() && action->menu()->title() == text)))
			return action;
	return nullptr;
}

// A row's stored background. Preset 0 is no colour, 1 is a custom colour held in color as
// "#aarrggbb", and button presetN is stored as N + 1, so preset3 gives 4 and preset8 gives 9.
// Outside custom colours the menu leaves color empty.
struct Choice {
	long long preset;
	std::string color;
	bool operator==(const Choice &) const = default;
};

// Lets a failed EXPECT_EQ print the two choices in readable form; googletest finds it because it
// shares the namespace of Choice.
std::ostream &operator<<(std::ostream &out, const Choice &c)
{
	return out << "{" << c.preset << ", \"" << c.color << "\"}";
}

// The private settings come with a reference that has to be released. The colour is copied into
// the std::string before that happens. An item without a stored choice reads as {0, ""}, since
// missing keys give zero and an empty string.
Choice choice_of(obs_sceneitem_t *item)
{
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	return {obs_data_get_int(settings, "color-preset"), obs_data_get_string(settings, "color")};
}

// Writes to the settings behind the window's back, so a row already listed is not repainted. The
// tests call listItems() afterwards to get rows made from the new choice.
void store_choice(obs_sceneitem_t *item, const Choice &c)
{
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	obs_data_set_int(settings, "color-preset", c.preset);
	obs_data_set_string(settings, "color", c.color.c_str());
}

// Reads the list in its stored order, newest first. A null record or a missing array gives an
// empty result, and each array item brings a reference that is released per round.
std::vector<std::string> recent_colors(obs_data_t *record)
{
	std::vector<std::string> colors;
	OBSDataArrayAutoRelease order = record ? obs_data_get_array(record, "color-order") : nullptr;
	for (size_t i = 0; order && i < obs_data_array_count(order); ++i) {
		OBSDataAutoRelease entry = obs_data_array_item(order, i);
		colors.emplace_back(obs_data_get_string(entry, "color"));
	}
	return colors;
}

// The colour menu as the source menu builds it: the actions, and the picker
// inside the menu.
struct ColorMenu {
	// Held by pointer so that the menu keeps its address when a ColorMenu is returned or moved.
	// The picker is a child of the menu and dies with it.
	std::unique_ptr<QMenu> menu = std::make_unique<QMenu>();
	ColorSelectNew *picker = nullptr;

	QAction *action(const char *key) const { return menu_entry(menu.get(), key); }
	ColorButton *button(const QString &name) const { return picker->findChild<ColorButton *>(name); }
	// Returns names rather than a single button, so that a second button left marked by mistake
	// would show up in the comparison.
	QStringList selectedButtons() const
	{
		QStringList names;
		for (ColorButton *b : picker->findChildren<ColorButton *>())
			if (b->IsSelected())
				names << b->objectName();
		return names;
	}
};

// Each test gets its own engine, main window and empty scene "Main". The usual course of a test is
// addColor(), perhaps store_choice(), then listItems() to create the rows and select() to choose
// among them; rows cannot be selected before they are listed.
class SourceColorsTest : public testing::Test {
protected:
	void SetUp() override
	{
		frame_test::frameApp();
		ASSERT_TRUE(frame_test::freshAppWithTexts());
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		// Set as soon as the engine runs: googletest calls TearDown() even when a later ASSERT in
		// SetUp() fails, and the engine must then still be shut down.
		started = true;
		ASSERT_TRUE(vto::test::resetVideo(640, 360));
		ASSERT_TRUE(load_module("image-source"));
		// Comes before obs_post_load_modules(), so the test type is known by the time loading is
		// declared finished.
		register_test_timer();
		obs_post_load_modules();
		// The log is a global and would otherwise carry messages over from the test before.
		g_timer_messages.clear();

		window = new StudioWindow;
		window->InitOBSCallbacks();
		window->endStartup();
		frame_test::frameApp().setMainWindow(window);
		tree = window->findChild<SourceTree *>(QStringLiteral("sources"));
		ASSERT_TRUE(tree);
		scene = obs_scene_create("Main");
		// obs_scene_get_source() lends its pointer without a reference; the OBSSource wrapper
		// takes one for the length of the call.
		window->SetCurrentScene(OBSSource(obs_scene_get_source(scene)), true);
	}

	// Goes from the outside in: the test's own references, then those of the output channels, the
	// window and the scene data, and the engine last, because sources have to be released while it
	// still runs.
	void TearDown() override
	{
		// The player is global and may capture locals of a test that has already returned, so it
		// goes first.
		VTOColorDialogView::setPlayerForTests(nullptr);
		held.clear();
		scene = nullptr;
		if (window) {
			// An output channel keeps a reference to its source, which would hold the scene alive
			// past the shutdown.
			for (int channel = 0; channel < 64; ++channel)
				obs_set_output_source(channel, nullptr);
			window->ClearSceneData();
			VTOSceneDataManager::instance()->clear();
			frame_test::frameApp().setMainWindow(nullptr);
			delete window;
			window = nullptr;
		}
		if (started) {
			vto::test::shutdownEngine();
			ReleaseRetiredFrontendCallbacks();
		}
	}

	// The new source ends up with two lasting references, one in held and one in the scene item.
	// The returned item is borrowed from the scene and needs no release.
	obs_sceneitem_t *addColor(const char *name)
	{
		OBSSourceAutoRelease source = obs_source_create("color_source", name, nullptr, nullptr);
		held.emplace_back(source.Get());
		return obs_scene_add(scene, source);
	}
	void listItems()
	{
		// Part of the refresh arrives through queued calls, so the rows are complete only after
		// these have been drained.
		tree->RefreshItems();
		frame_test::drainQueuedCalls();
	}
	// Compares item pointers, not ids or names. An item that is not in the list gives -1.
	int rowOf(obs_sceneitem_t *item) const
	{
		for (int row = 0; row < tree->Count(); ++row)
			if (tree->GetStm()->ItemAt(row).Get() == item)
				return row;
		return -1;
	}
	SourceTreeItem *rowWidget(obs_sceneitem_t *item) const { return tree->RowWidget(rowOf(item)); }
	// A missing row yields a text that no real style sheet equals, so the comparison fails with a
	// message instead of crashing on null.
	QString sheetOf(obs_sceneitem_t *item) const
	{
		SourceTreeItem *row = rowWidget(item);
		return row ? row->styleSheet() : QStringLiteral("<no row>");
	}
	void select(std::initializer_list<obs_sceneitem_t *> items)
	{
		// The Select flag adds to what is already selected, so the old selection has to be cleared
		// first.
		tree->selectionModel()->clearSelection();
		for (obs_sceneitem_t *item : items) {
			const int row = rowOf(item);
			ASSERT_GE(row, 0);
			tree->selectionModel()->select(tree->model()->index(row, 0), QItemSelectionModel::Select);
		}
		vto::test::drainEvents();
	}
	// Makes the action and the picker children of the menu, then lets the window fill them in for
	// the item. The window must hand back the same menu it was given.
	ColorMenu colorMenu(obs_sceneitem_t *item)
	{
		ColorMenu built;
		auto *action = new QWidgetAction(built.menu.get());
		built.picker = new ColorSelectNew(built.menu.get());
		EXPECT_EQ(window->BuildColorMenu(built.menu.get(), action, built.picker, item), built.menu.get());
		return built;
	}
	// Opens the custom-colour dialog from the menu of the current item, with
	// play as the user.
	void customColor(const VTOColorDialogView::Player &play)
	{
		// The player has to be in place before the trigger, as the dialog is opened and finished
		// inside trigger(). It is removed right afterwards so that no later dialog runs it.
		VTOColorDialogView::setPlayerForTests(play);
		ColorMenu menu = colorMenu(window->GetCurrentSceneItem());
		menu.action("CustomColor")->trigger();
		VTOColorDialogView::setPlayerForTests(nullptr);
	}
	// Picks colour in the dialog and accepts it.
	void pickCustom(const QColor &color)
	{
		// Setting the colour first causes the live preview, then accept() stores the choice, the
		// same two steps as with a user.
		customColor([color](VTOColorDialogView *dialog) {
			dialog->setCurrentColor(color);
			dialog->accept();
		});
	}

	// Deleted by hand in TearDown(), since it has to go before the engine does. The tree below
	// belongs to the window and is not deleted separately.
	StudioWindow *window = nullptr;
	SourceTree *tree = nullptr;
	OBSSceneAutoRelease scene;
	std::vector<OBSSource> held;
	bool started = false;
};

TEST_F(SourceColorsTest, PresetThreeStoresFourPaintsRowIndexTwoAndIsMarkedWhenReopened)
{
	obs_sceneitem_t *item = addColor("Colour");
	listItems();
	select({item});
	// The third of the rows' own colours, see-through.
	const QString rowColorThree = QStringLiteral("rgba(55,158,55,55%)");

	ColorMenu first = colorMenu(item);
	EXPECT_TRUE(first.action("NoColor")->isChecked()) << "no choice stored yet";
	EXPECT_FALSE(first.action("CustomColor")->isChecked());
	EXPECT_TRUE(first.selectedButtons().isEmpty());
	// The button shows the row colour without its transparency: 0x37, 0x9e, 0x37 is 55, 158, 55.
	EXPECT_EQ(first.button("preset3")->Color(), QStringLiteral("#379e37"));
	EXPECT_FALSE(first.button("custom1")) << "no recent colours yet";

	// preset1 is clicked first so that preset3 has to replace an earlier choice and take over its
	// mark.
	first.button("preset1")->click();
	first.button("preset3")->click();
	EXPECT_EQ(choice_of(item), (Choice{4, ""}));
	EXPECT_TRUE(sheetOf(item).contains(rowColorThree)) << sheetOf(item).toStdString();
	EXPECT_EQ(first.selectedButtons(), QStringList{"preset3"}) << "the open menu follows the click";

	// This menu knows nothing of the clicks above, so its marks can only come from the stored
	// choice.
	ColorMenu reopened = colorMenu(item);
	EXPECT_EQ(reopened.selectedButtons(), QStringList{"preset3"});
	EXPECT_FALSE(reopened.action("NoColor")->isChecked());
	EXPECT_FALSE(reopened.action("CustomColor")->isChecked());

	// A row made afresh from the stored choice looks the same.
	const QString painted = sheetOf(item);
	listItems();
	EXPECT_EQ(sheetOf(item), painted);
}

TEST_F(SourceColorsTest, NoColorAndPresetsReachEverySelectedRowOnly)
{
	obs_sceneitem_t *a = addColor("A");
	obs_sceneitem_t *b = addColor("B");
	obs_sceneitem_t *c = addColor("C");
	obs_sceneitem_t *aside = addColor("Aside");
	// The selected rows start from three different states: preset2, a custom colour and preset8.
	// The fourth row stays unselected and has to keep its preset4.
	store_choice(a, {3, ""});
	store_choice(b, {1, "#ff102030"});
	store_choice(c, {9, ""});
	store_choice(aside, {5, ""});
	listItems();
	const QString asideSheet = sheetOf(aside);
	select({a, b, c});

	ColorMenu menu = colorMenu(a);
	menu.action("NoColor")->trigger();
	for (obs_sceneitem_t *item : {a, b, c}) {
		// For b this also shows that the old custom colour is wiped, not just the preset number.
		EXPECT_EQ(choice_of(item), (Choice{0, ""})) << obs_source_get_name(obs_sceneitem_get_source(item));
		EXPECT_TRUE(sheetOf(item).contains("#272727")) << "the default grey";
	}
	EXPECT_EQ(choice_of(aside), (Choice{5, ""}));
	EXPECT_EQ(sheetOf(aside), asideSheet);

	// The menu opened before the first change still works on the selection, and preset8 is stored
	// as 9.
	menu.button("preset8")->click();
	for (obs_sceneitem_t *item : {a, b, c})
		EXPECT_EQ(choice_of(item), (Choice{9, ""}));
	EXPECT_EQ(choice_of(aside), (Choice{5, ""}));
}

TEST_F(SourceColorsTest, NothingSelectedChangesNothing)
{
	// select() is left out on purpose. The menu is built for this item, but its actions work on
	// the selected rows, of which there are none.
	obs_sceneitem_t *item = addColor("Colour");
	store_choice(item, {4, ""});
	listItems();
	const QString sheet = sheetOf(item);
	bool opened = false;
	// Notes whether a dialog appears at all; with nothing selected it must not even open.
	VTOColorDialogView::setPlayerForTests([&](VTOColorDialogView *) { opened = true; });
	ColorMenu menu = colorMenu(item);
	menu.action("NoColor")->trigger();
	menu.action("CustomColor")->trigger();
	menu.button("preset1")->click();
	EXPECT_EQ(choice_of(item), (Choice{4, ""}));
	EXPECT_EQ(sheetOf(item), sheet);
	EXPECT_FALSE(opened);
}

TEST_F(SourceColorsTest, AcceptedCustomColourGoesToEverySelectedRowAndIsRemembered)
{
	obs_sceneitem_t *a = addColor("A");
	obs_sceneitem_t *b = addColor("B");
	obs_sceneitem_t *aside = addColor("Aside");
	listItems();
	select({a, b});

	QColor offered;
	QString title;
	bool alpha = false;
	customColor([&](VTOColorDialogView *dialog) {
		offered = dialog->currentColor();
		title = dialog->windowTitle();
		alpha = dialog->testOption(QColorDialog::ShowAlphaChannel);
		// QColor takes alpha last while the stored text puts it first, so (0x11, 0x22, 0x33, 0x80)
		// becomes "#80112233".
		dialog->setCurrentColor(QColor(0x11, 0x22, 0x33, 0x80));
		dialog->accept();
	});
	// Without a stored custom colour the dialog starts from red with an alpha of 0x55.
	EXPECT_EQ(offered, QColor(0xff, 0, 0, 0x55)) << "no custom colour stored yet";
	EXPECT_EQ(title, lookup_text("CustomColor"));
	EXPECT_TRUE(alpha);
	for (obs_sceneitem_t *item : {a, b}) {
		EXPECT_EQ(choice_of(item), (Choice{1, "#80112233"}));
		EXPECT_TRUE(sheetOf(item).contains("#80112233"));
	}
	EXPECT_EQ(choice_of(aside), (Choice{0, ""}));
	EXPECT_EQ(recent_colors(window->recentColors()), std::vector<std::string>{"#80112233"});

	// The stored colour is offered next time, and its recent button marked.
	select({a});
	// This player only looks at the offered colour and neither accepts nor rejects, which counts
	// as a cancel and leaves the stored choice alone.
	customColor([&](VTOColorDialogView *dialog) { offered = dialog->currentColor(); });
	EXPECT_EQ(offered, QColor(0x11, 0x22, 0x33, 0x80));
	ColorMenu menu = colorMenu(a);
	EXPECT_TRUE(menu.action("CustomColor")->isChecked());
	EXPECT_EQ(menu.selectedButtons(), QStringList{"custom1"});

	// A recent button applies its colour as the dialog did.
	store_choice(aside, {6, ""});
	listItems();
	select({aside});
	ColorMenu asideMenu = colorMenu(aside);
	asideMenu.button("custom1")->click();
	EXPECT_EQ(choice_of(aside), (Choice{1, "#80112233"}));
	EXPECT_EQ(asideMenu.selectedButtons(), QStringList{"custom1"});
}

TEST_F(SourceColorsTest, RecentColoursListEachOnceNewestFirstAtMostEight)
{
	obs_sceneitem_t *item = addColor("Colour");
	listItems();
	select({item});

	// The first two picks give {2, 1} by their last digit. The third is already in the list, so it
	// neither moves to the front nor appears twice.
	const std::vector<QColor> picks = {QColor("#ff000001"), QColor("#ff000002"), QColor("#ff000001")};
	for (const QColor &color : picks)
		pickCustom(color);
	EXPECT_EQ(recent_colors(window->recentColors()), (std::vector<std::string>{"#ff000002", "#ff000001"}))
		<< "a colour picked again keeps its place";

	std::vector<std::string> expected = {"#ff000002", "#ff000001"};
	for (int n = 3; n <= 9; ++n) {
		// The number is padded to two digits, so 3 gives "#ff000003", a full opaque colour.
		const QString name = QStringLiteral("#ff0000%1").arg(n, 2, 10, QLatin1Char('0'));
		pickCustom(QColor(name));
		expected.insert(expected.begin(), name.toStdString());
		// With two colours to start from, the list is full after n = 8. At n = 9 the ninth entry
		// pushes out "#ff000001", leaving "#ff000002" as the last.
		if (expected.size() > 8)
			expected.pop_back();
		ASSERT_EQ(recent_colors(window->recentColors()), expected) << "after " << name.toStdString();
	}
	EXPECT_EQ(expected.back(), "#ff000002") << "the oldest went";

	// The menu offers them in that order.
	ColorMenu menu = colorMenu(item);
	// Buttons count from one and the vector from zero, so custom1 is the newest colour.
	for (int n = 1; n <= 8; ++n)
		EXPECT_EQ(menu.button(QStringLiteral("custom%1").arg(n))->property("bgColor").toString().toStdString(),
			  expected[size_t(n - 1)]);
}

TEST_F(SourceColorsTest, PreviewTouchesOnlyTheCurrentRowAndCancelRestoresIt)
{
	obs_sceneitem_t *a = addColor("A");
	obs_sceneitem_t *b = addColor("B");
	store_choice(a, {4, ""});
	store_choice(b, {7, ""});
	listItems();
	select({a, b});
	// Which of two selected rows counts as the current one is asked of the window instead of being
	// assumed from the order of selection.
	obs_sceneitem_t *current = window->GetCurrentSceneItem();
	obs_sceneitem_t *other = current == a ? b : a;
	const QString currentSheet = sheetOf(current);
	const QString otherSheet = sheetOf(other);
	const Choice currentChoice = choice_of(current);
	const Choice otherChoice = choice_of(other);

	QString previewed, otherWhilePreviewed;
	customColor([&](VTOColorDialogView *dialog) {
		dialog->setCurrentColor(QColor(0x44, 0x55, 0x66));
		// Read while the dialog is still open, since the preview is painted within
		// setCurrentColor(). No alpha was given, so it defaults to 0xff and the sheet holds
		// "#ff445566".
		previewed = sheetOf(current);
		otherWhilePreviewed = sheetOf(other);
		// Puts the row in another state during the dialog, to show that cancelling brings back the
		// "normal" status along with the sheet.
		rowWidget(current)->SetStatus("hover");
		dialog->reject();
	});
	EXPECT_TRUE(previewed.contains("#ff445566")) << previewed.toStdString();
	EXPECT_EQ(otherWhilePreviewed, otherSheet);
	EXPECT_EQ(sheetOf(current), currentSheet);
	EXPECT_EQ(rowWidget(current)->property("status").toString(), QStringLiteral("normal"));
	EXPECT_EQ(choice_of(current), currentChoice);
	EXPECT_EQ(choice_of(other), otherChoice);
	EXPECT_TRUE(recent_colors(window->recentColors()).empty());

	// Closed without a choice is a cancel too.
	customColor([&](VTOColorDialogView *dialog) { dialog->setCurrentColor(QColor(0x77, 0x88, 0x99)); });
	EXPECT_EQ(sheetOf(current), currentSheet);
	EXPECT_EQ(choice_of(current), currentChoice);
	EXPECT_TRUE(recent_colors(window->recentColors()).empty());
}

// The list rebuilds its rows while the dialog is open: the row the dialog
// opened on is gone, its new row is left as the list made it.
TEST_F(SourceColorsTest, RowRebuiltDuringTheDialogGetsNoPreviewAndNoRestore)
{
	obs_sceneitem_t *item = addColor("Colour");
	obs_sceneitem_t *other = addColor("Other");
	store_choice(item, {5, ""});
	listItems();
	select({item, other});

	QPointer<SourceTreeItem> opened;
	QString rebuiltSheet, whilePreviewed;
	customColor([&](VTOColorDialogView *dialog) {
		opened = rowWidget(item);
		tree->RebuildRowWidgets();
		// Replaced rows are deleted later through the event loop. Sending those events here makes
		// the old row vanish while the dialog is open, which is the situation under test.
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		rebuiltSheet = sheetOf(item);
		dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
		whilePreviewed = sheetOf(item);
		// A sheet that the list would not produce itself, so that a restore on reject would be
		// noticed by overwriting it.
		rowWidget(item)->setStyleSheet(QStringLiteral("SourceTreeItem{background-color: #010203;}"));
		dialog->reject();
	});
	EXPECT_TRUE(opened.isNull()) << "the list replaced the row";
	EXPECT_EQ(whilePreviewed, rebuiltSheet) << "no preview on the new row";
	EXPECT_EQ(sheetOf(item), QStringLiteral("SourceTreeItem{background-color: #010203;}")) << "no restore";
	EXPECT_EQ(choice_of(item), (Choice{5, ""}));

	// Accepted after a rebuild, the colour still reaches the rows selected
	// when the dialog opened.
	customColor([&](VTOColorDialogView *dialog) {
		tree->RebuildRowWidgets();
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
		dialog->accept();
	});
	// The choice went to the scene items and their present row widgets, so replacing the widgets
	// in between loses nothing.
	for (obs_sceneitem_t *chosen : {item, other}) {
		EXPECT_EQ(choice_of(chosen), (Choice{1, "#ff123456"}));
		EXPECT_TRUE(sheetOf(chosen).contains("#ff123456"));
	}
}

TEST_F(SourceColorsTest, RowWidgetIsFoundByTheItemOfTheListedScene)
{
	obs_sceneitem_t *first = addColor("First");
	obs_sceneitem_t *second = addColor("Second");
	listItems();
	EXPECT_EQ(window->GetItemWidgetFromSceneItem(first), rowWidget(first));
	EXPECT_EQ(window->GetItemWidgetFromSceneItem(second), rowWidget(second));
	EXPECT_EQ(window->GetItemWidgetFromSceneItem(nullptr), nullptr);

	// Another scene numbers its items from one as well.
	OBSSceneAutoRelease elsewhere = obs_scene_create("Elsewhere");
	OBSSourceAutoRelease source = obs_source_create("color_source", "Elsewhere colour", nullptr, nullptr);
	obs_sceneitem_t *foreign = obs_scene_add(elsewhere, source);
	// The test only means something if the ids are equal: a lookup by id alone would then return
	// the row of first for the foreign item.
	ASSERT_EQ(obs_sceneitem_get_id(foreign), obs_sceneitem_get_id(first));
	EXPECT_EQ(window->GetItemWidgetFromSceneItem(foreign), nullptr);
}

// The two type flags and the submenu title they should lead to. The title is a locale key, and
// make_timer() does not use it.
struct TimerCase {
	const char *name;
	bool isTimer, isStopwatch, answersState;
	const char *title; // null: no submenu
};

// The settings written here become the timer's answers. The two highlights are fixed, start on and
// cancel off, while the states default to false, which means disabled entries.
OBSSourceAutoRelease make_timer(const TimerCase &c, const char *startText = "", bool startState = false,
				bool cancelState = false)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_bool(settings, "is_timer", c.isTimer);
	obs_data_set_bool(settings, "is_stopwatch", c.isStopwatch);
	obs_data_set_bool(settings, "answers_state", c.answersState);
	obs_data_set_string(settings, "start_text", startText);
	obs_data_set_string(settings, "cancel_text", "Reset");
	obs_data_set_bool(settings, "start_state", startState);
	obs_data_set_bool(settings, "cancel_state", cancelState);
	obs_data_set_bool(settings, "start_highlight", true);
	obs_data_set_bool(settings, "cancel_highlight", false);
	return obs_source_create("velto_timer_source", c.name, settings, nullptr);
}

TEST_F(SourceColorsTest, TimerEntriesTakeTheirTitleAndStateFromTheSource)
{
	// A source claiming to be both gets the timer title, and one claiming to be neither gets no
	// submenu at all.
	for (const TimerCase &c : {TimerCase{"Timer", true, false, true, "Basic.MainMenu.Edit.Timer"},
				   TimerCase{"Stopwatch", false, true, true, "Basic.MainMenu.Edit.Stopwatch"},
				   TimerCase{"Both", true, true, true, "Basic.MainMenu.Edit.Timer"},
				   TimerCase{"Neither", false, false, true, nullptr}}) {
		OBSSourceAutoRelease source = make_timer(c, "Resume", true);
		QMenu menu;
		window->AddTimerSourceMenu(&menu, source);
		if (!c.title) {
			EXPECT_TRUE(menu.actions().isEmpty()) << c.name;
			continue;
		}
		ASSERT_EQ(menu.actions().size(), 1) << c.name;
		QMenu *timer = menu.actions().front()->menu();
		ASSERT_TRUE(timer) << c.name;
		EXPECT_EQ(timer->title(), lookup_text(c.title)) << c.name;
		ASSERT_EQ(timer->actions().size(), 2) << c.name;
		QAction *start = timer->actions()[0];
		QAction *cancel = timer->actions()[1];
		// The state keys decide whether an entry is enabled and the highlight keys whether it is
		// checked. Here start has both set and cancel has neither.
		EXPECT_EQ(start->text(), QStringLiteral("Resume")) << "the source's caption, not the default";
		EXPECT_TRUE(start->isEnabled());
		EXPECT_TRUE(start->isCheckable());
		EXPECT_TRUE(start->isChecked());
		EXPECT_EQ(cancel->text(), QStringLiteral("Reset"));
		EXPECT_FALSE(cancel->isEnabled());
		EXPECT_TRUE(cancel->isCheckable());
		EXPECT_FALSE(cancel->isChecked());
	}
	// Asking for type and state goes through get_private_data, which is not logged; only messages
	// sent to the source would appear here.
	EXPECT_TRUE(g_timer_messages.empty()) << "building the menu sends nothing";
}

TEST_F(SourceColorsTest, SilentStopwatchLeavesBothEntriesEmptyAndDisabled)
{
	// The caption and the start state are in the settings, but with answersState false they are
	// never reported, so the entries must not show them.
	OBSSourceAutoRelease source = make_timer({"Silent", false, true, false, nullptr}, "Resume", true);
	QMenu menu;
	window->AddTimerSourceMenu(&menu, source);
	ASSERT_EQ(menu.actions().size(), 1);
	QMenu *timer = menu.actions().front()->menu();
	EXPECT_EQ(timer->title(), lookup_text("Basic.MainMenu.Edit.Stopwatch"));
	for (QAction *action : timer->actions()) {
		EXPECT_TRUE(action->text().isEmpty());
		EXPECT_FALSE(action->isEnabled());
		EXPECT_FALSE(action->isChecked());
	}
}

TEST_F(SourceColorsTest, TimerEntriesSendStartAndCancelFromTheSourceMenu)
{
	// Both states are true because trigger() does nothing on a disabled action, and both entries
	// are to be triggered below.
	OBSSourceAutoRelease source = make_timer({"Clock", true, false, true, nullptr}, "Go", true, true);
	obs_sceneitem_t *item = obs_scene_add(scene, source);
	listItems();
	select({item});
	// The caller owns the returned menu, hence the unique_ptr; reset() further down deletes the
	// first before keeping the second.
	std::unique_ptr<QMenu> popup(window->BuildSourceContextMenu(
		rowOf(item), false, window->findChild<QWidget *>("sourcesFrame"), false));
	QAction *entry = menu_entry(popup.get(), "Basic.MainMenu.Edit.Timer");
	ASSERT_TRUE(entry && entry->menu());
	QMenu *timer = entry->menu();
	EXPECT_TRUE(timer->windowFlags().testFlag(Qt::NoDropShadowWindowHint));
	timer->actions()[0]->trigger();
	timer->actions()[1]->trigger();
	EXPECT_EQ(g_timer_messages, (std::vector<std::string>{"Clock:start_clicked", "Clock:cancel_clicked"}));

	// Other sources have no timer entries.
	obs_sceneitem_t *colour = addColor("Colour");
	listItems();
	popup.reset(window->BuildSourceContextMenu(rowOf(colour), false, window->findChild<QWidget *>("sourcesFrame"),
						   false));
	EXPECT_FALSE(menu_entry(popup.get(), "Basic.MainMenu.Edit.Timer"));
	EXPECT_FALSE(menu_entry(popup.get(), "Basic.MainMenu.Edit.Stopwatch"));
}

// The menu outlives the source it was built for.
TEST_F(SourceColorsTest, TimerEntriesOfARemovedSourceDoNothing)
{
	// The first round destroys the source, the second only marks it as removed while a reference
	// keeps it alive. The entries have to notice both conditions.
	for (bool stillHeld : {false, true}) {
		OBSSourceAutoRelease source = make_timer({"Gone", true, false, true, nullptr}, "Go", true, true);
		QMenu menu;
		window->AddTimerSourceMenu(&menu, source);
		ASSERT_EQ(menu.actions().size(), 1);
		QMenu *timer = menu.actions().front()->menu();
		obs_source_remove(source);
		if (!stillHeld) {
			// A weak reference does not keep the source alive. Once the last strong one is
			// dropped, asking it for the source gives null, which proves that the source was
			// really destroyed.
			OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(source);
			source = nullptr;
			ASSERT_FALSE(OBSSourceAutoRelease(obs_weak_source_get_source(weak))) << "the source is gone";
		}
		for (QAction *action : timer->actions()) {
			// The entries keep the enabled state they were built with. This rules out that the
			// silence comes from Qt ignoring a disabled action.
			ASSERT_TRUE(action->isEnabled()) << "the entries were live";
			action->trigger();
		}
		EXPECT_TRUE(g_timer_messages.empty()) << "held " << stillHeld;
	}
}

} // namespace
