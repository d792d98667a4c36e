// The blending, scale-filter and deinterlacing submenus of an item: what they
// list and check, what choosing an entry stores, and which items it reaches.

#include "item-menu-fixture.hpp"
#include "journal-records.hpp"

#include <harness/test-env.h>

#include <cstdio>
#include <functional>

namespace item_menu_test {
namespace {

// One row a submenu must show. The key is compared after lookup_text, and the value is read from
// the action's dynamic property of the given name, so one list can mix "mode" and "order" entries.
struct ExpectedEntry {
	const char *key;
	const char *property;
	int value;
};

// The submenu's entries as key texts, values and the checked ones.
void expectRenderEntries(const QMenu *menu, const std::vector<ExpectedEntry> &expected, const std::vector<int> &checked,
			 const char *what)
{
	// A fatal assertion in a helper only leaves the helper. The calling test goes on, so a caller
	// that uses the menu afterwards has to assert the pointer again itself.
	ASSERT_TRUE(menu) << what;
	// Separators are left out, so the rows in `checked` count entries only and can differ from
	// indexes into menu->actions().
	std::vector<QAction *> entries;
	for (QAction *action : menu->actions())
		if (!action->isSeparator())
			entries.push_back(action);
	// The loop below indexes `expected` by the entry's position, so the counts have to agree
	// before it starts.
	ASSERT_EQ(entries.size(), expected.size()) << what;
	std::vector<int> checkedRows;
	for (size_t i = 0; i < entries.size(); ++i) {
		EXPECT_EQ(entries[i]->text(), lookup_text(expected[i].key)) << what << " " << i;
		EXPECT_TRUE(entries[i]->isCheckable()) << what << " " << i;
		const QVariant value = entries[i]->property(expected[i].property);
		// A missing property reads as 0 through toInt(), which would pass for the entries whose
		// value is 0. Validity is therefore tested on its own.
		EXPECT_TRUE(value.isValid()) << what << " " << expected[i].key;
		EXPECT_EQ(value.toInt(), expected[i].value) << what << " " << expected[i].key;
		if (entries[i]->isChecked())
			checkedRows.push_back(int(i));
	}
	// Comparing the whole list catches a missing check as well as an extra one.
	EXPECT_EQ(checkedRows, checked) << what;
}

// Scale filtering and deinterlacing sit one level deeper, under the Advance submenu; the blending
// submenus hang directly on the item's menu.
QMenu *advancedSubmenu(const QMenu *menu, const char *key)
{
	return itemSubmenu(itemSubmenu(menu, "Basic.MainMenu.Advance"), key);
}

// Finds an entry by its translated text and gives nullptr when the menu has none.
QAction *renderEntry(const QMenu *menu, const char *key)
{
	for (QAction *action : menu->actions())
		if (!action->isSeparator() && action->text() == lookup_text(key))
			return action;
	return nullptr;
}

class RenderModesTest : public ItemMenuTest {};

TEST_F(RenderModesTest, MenusListEveryValueInOrderAndCheckTheCurrentOne)
{
	obs_sceneitem_t *item = addItem("item_menu_async", "Camera");
	// Each value set here differs from its default, so a menu that merely checked its first row
	// would fail.
	obs_sceneitem_set_blending_mode(item, OBS_BLEND_SCREEN);
	obs_sceneitem_set_blending_method(item, OBS_BLEND_METHOD_SRGB_OFF);
	obs_sceneitem_set_scale_filter(item, OBS_SCALE_LANCZOS);
	// Deinterlacing is stored on the source, while blending and scale filter are stored on the
	// scene item.
	obs_source_t *source = obs_sceneitem_get_source(item);
	obs_source_set_deinterlace_mode(source, OBS_DEINTERLACE_MODE_YADIF);
	obs_source_set_deinterlace_field_order(source, OBS_DEINTERLACE_FIELD_ORDER_BOTTOM);
	select({item});

	std::unique_ptr<QMenu> menu = itemMenu();
	expectRenderEntries(itemSubmenu(menu.get(), "BlendingMode"),
			    {{"BlendingMode.Normal", "mode", 0},
			     {"BlendingMode.Additive", "mode", 1},
			     {"BlendingMode.Subtract", "mode", 2},
			     {"BlendingMode.Screen", "mode", 3},
			     {"BlendingMode.Multiply", "mode", 4},
			     {"BlendingMode.Lighten", "mode", 5},
			     {"BlendingMode.Darken", "mode", 6}},
			    {3}, "blending mode");
	expectRenderEntries(itemSubmenu(menu.get(), "BlendingMethod"),
			    {{"BlendingMethod.Default", "method", 0}, {"BlendingMethod.SrgbOff", "method", 1}}, {1},
			    "blending method");
	// Menu order is not value order here: Bilinear (3) comes before Bicubic (2). Lanczos has row 4
	// and value 4 alike.
	expectRenderEntries(advancedSubmenu(menu.get(), "ScaleFiltering"),
			    {{"Disable", "mode", 0},
			     {"ScaleFiltering.Point", "mode", 1},
			     {"ScaleFiltering.Bilinear", "mode", 3},
			     {"ScaleFiltering.Bicubic", "mode", 2},
			     {"ScaleFiltering.Lanczos", "mode", 4},
			     {"ScaleFiltering.Area", "mode", 5}},
			    {4}, "scale filter");
	QMenu *deinterlacing = advancedSubmenu(menu.get(), "Deinterlacing");
	// Two rows are checked at once: Yadif at row 7, and the bottom field order at row 10, after
	// nine modes (0 to 8) and the top order (9), with the separator not counted.
	expectRenderEntries(deinterlacing,
			    {{"Disable", "mode", 0},
			     {"Deinterlacing.Discard", "mode", 1},
			     {"Deinterlacing.Retro", "mode", 2},
			     {"Deinterlacing.Blend", "mode", 3},
			     {"Deinterlacing.Blend2x", "mode", 4},
			     {"Deinterlacing.Linear", "mode", 5},
			     {"Deinterlacing.Linear2x", "mode", 6},
			     {"Deinterlacing.Yadif", "mode", 7},
			     {"Deinterlacing.Yadif2x", "mode", 8},
			     {"Deinterlacing.TopFieldFirst", "order", 0},
			     {"Deinterlacing.BottomFieldFirst", "order", 1}},
			    {7, 10}, "deinterlacing");
	// The field order stands apart from the modes.
	ASSERT_TRUE(deinterlacing);
	// In the full action list the nine modes take indexes 0 to 8, so the separator is at 9 and the
	// two orders at 10 and 11.
	EXPECT_TRUE(deinterlacing->actions().value(9)->isSeparator());
}

TEST_F(RenderModesTest, ChoosingAnEntryStoresItsValueAndTheNextMenuChecksIt)
{
	obs_sceneitem_t *item = addItem("item_menu_async", "Camera");
	select({item});
	ASSERT_TRUE(obs_sceneitem_selected(item)) << "the list selects the item in the scene";
	obs_source_t *source = obs_sceneitem_get_source(item);

	struct Case {
		const char *menu;
		bool advanced;
		const char *entry;
		// Reads the value back from libobs, so the stored result is judged apart from what the
		// menu displays.
		std::function<int()> stored;
		int value;
		// An index into actions() with the separator counted: BottomFieldFirst is 11 here, though
		// it is row 10 for expectRenderEntries.
		int checkedRow;
	};
	// The cases run in turn on one item and keep what earlier ones stored. Bicubic follows
	// Bilinear so that the check has to move from row 2 to row 3, where value and row are swapped.
	const std::vector<Case> cases = {
		{"ScaleFiltering", true, "ScaleFiltering.Bilinear",
		 [&] { return int(obs_sceneitem_get_scale_filter(item)); }, 3, 2},
		{"ScaleFiltering", true, "ScaleFiltering.Bicubic",
		 [&] { return int(obs_sceneitem_get_scale_filter(item)); }, 2, 3},
		{"BlendingMode", false, "BlendingMode.Multiply",
		 [&] { return int(obs_sceneitem_get_blending_mode(item)); }, 4, 4},
		{"BlendingMethod", false, "BlendingMethod.SrgbOff",
		 [&] { return int(obs_sceneitem_get_blending_method(item)); }, 1, 1},
		{"Deinterlacing", true, "Deinterlacing.Yadif2x",
		 [&] { return int(obs_source_get_deinterlace_mode(source)); }, 8, 8},
		{"Deinterlacing", true, "Deinterlacing.BottomFieldFirst",
		 [&] { return int(obs_source_get_deinterlace_field_order(source)); }, 1, 11},
	};
	for (const Case &c : cases) {
		std::unique_ptr<QMenu> menu = itemMenu();
		QMenu *sub = c.advanced ? advancedSubmenu(menu.get(), c.menu) : itemSubmenu(menu.get(), c.menu);
		ASSERT_TRUE(sub) << c.menu;
		QAction *action = renderEntry(sub, c.entry);
		ASSERT_TRUE(action) << c.entry;
		action->trigger();
		EXPECT_EQ(c.stored(), c.value) << c.entry;

		// Assigning the new menu deletes the old one together with its submenus and actions.
		// `action` must not be used after this, and `sub` is looked up again.
		menu = itemMenu();
		sub = c.advanced ? advancedSubmenu(menu.get(), c.menu) : itemSubmenu(menu.get(), c.menu);
		const QList<QAction *> actions = sub->actions();
		ASSERT_GT(actions.size(), c.checkedRow);
		EXPECT_TRUE(actions[c.checkedRow]->isChecked()) << c.entry;
		// Counting every check shows that the previous choice was unchecked, which the test of the
		// one row above would miss.
		int checked = 0;
		for (QAction *a : actions)
			checked += a->isChecked();
		// The deinterlacing menu checks a mode and an order.
		EXPECT_EQ(checked, strcmp(c.menu, "Deinterlacing") == 0 ? 2 : 1) << c.entry;
	}
}

TEST_F(RenderModesTest, BlendingAndScaleReachASelectedVerticalTwin)
{
	obs_sceneitem_t *item = addItem("color_source", "Colour");
	ASSERT_TRUE(dualOutput());
	// The twin is looked up only after dual output is switched on.
	OBSSceneItem twin = VTOSceneitemMapManager::instance()->getMappedSceneItem(item);
	ASSERT_TRUE(twin);
	select({item});

	// The vertical display's menu shows the twin's values.
	obs_sceneitem_set_scale_filter(twin, OBS_SCALE_AREA);
	std::unique_ptr<QMenu> vertical = itemMenu(true);
	QMenu *scale = advancedSubmenu(vertical.get(), "ScaleFiltering");
	ASSERT_TRUE(scale);
	// The item itself was not given a scale filter, so Area checked and Disable unchecked can only
	// come from the twin.
	EXPECT_TRUE(renderEntry(scale, "ScaleFiltering.Area")->isChecked());
	EXPECT_FALSE(renderEntry(scale, "Disable")->isChecked());

	struct Case {
		bool twinSelected;
		bool itemSelected;
	};
	// The item is selected in both rounds and must change in both, even though the menu is the
	// vertical one. The twin changes only in the round that selects it.
	for (const Case &c : {Case{true, true}, Case{false, true}}) {
		// The first round leaves Darken and Point behind. Without this reset the second could not
		// tell an untouched twin from a changed one.
		obs_sceneitem_set_blending_mode(item, OBS_BLEND_NORMAL);
		obs_sceneitem_set_blending_mode(twin, OBS_BLEND_NORMAL);
		obs_sceneitem_set_scale_filter(item, OBS_SCALE_DISABLE);
		obs_sceneitem_set_scale_filter(twin, OBS_SCALE_DISABLE);
		// The selection is set directly on the two scene items, since twin and item each carry
		// their own selected flag.
		obs_sceneitem_select(twin, c.twinSelected);
		obs_sceneitem_select(item, c.itemSelected);

		std::unique_ptr<QMenu> menu = itemMenu(true);
		renderEntry(itemSubmenu(menu.get(), "BlendingMode"), "BlendingMode.Darken")->trigger();
		renderEntry(advancedSubmenu(menu.get(), "ScaleFiltering"), "ScaleFiltering.Point")->trigger();

		const std::string what = "twin selected " + std::to_string(c.twinSelected) + ", item selected " +
					 std::to_string(c.itemSelected);
		EXPECT_EQ(obs_sceneitem_get_blending_mode(twin), c.twinSelected ? OBS_BLEND_DARKEN : OBS_BLEND_NORMAL)
			<< what;
		EXPECT_EQ(obs_sceneitem_get_scale_filter(twin), c.twinSelected ? OBS_SCALE_POINT : OBS_SCALE_DISABLE)
			<< what;
		EXPECT_EQ(obs_sceneitem_get_blending_mode(item), OBS_BLEND_DARKEN) << what;
		EXPECT_EQ(obs_sceneitem_get_scale_filter(item), OBS_SCALE_POINT) << what;
	}
}

TEST_F(RenderModesTest, WithoutASelectedRowNothingChangesAndNothingIsLogged)
{
	// The journal has to run before the first choice, or finding no record below would prove
	// nothing.
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("render-mode-logs")));
	obs_sceneitem_t *item = addItem("item_menu_async", "Camera");
	obs_source_t *source = obs_sceneitem_get_source(item);
	// A menu built for the row, whose selection goes before the choice.
	std::unique_ptr<QMenu> menu = itemMenu(false, rowOf(item));
	tree->selectionModel()->clearSelection();
	// Lets events queued by the cleared selection run before the current item is checked.
	vto::test::drainEvents();
	ASSERT_FALSE(window->GetCurrentSceneItem());

	renderEntry(advancedSubmenu(menu.get(), "ScaleFiltering"), "ScaleFiltering.Bilinear")->trigger();
	renderEntry(itemSubmenu(menu.get(), "BlendingMode"), "BlendingMode.Additive")->trigger();
	renderEntry(itemSubmenu(menu.get(), "BlendingMethod"), "BlendingMethod.SrgbOff")->trigger();
	renderEntry(advancedSubmenu(menu.get(), "Deinterlacing"), "Deinterlacing.Blend")->trigger();
	renderEntry(advancedSubmenu(menu.get(), "Deinterlacing"), "Deinterlacing.BottomFieldFirst")->trigger();
	// All five settings must still hold the defaults they had when the item was added.
	EXPECT_EQ(obs_sceneitem_get_scale_filter(item), OBS_SCALE_DISABLE);
	EXPECT_EQ(obs_sceneitem_get_blending_mode(item), OBS_BLEND_NORMAL);
	EXPECT_EQ(obs_sceneitem_get_blending_method(item), OBS_BLEND_METHOD_DEFAULT);
	EXPECT_EQ(obs_source_get_deinterlace_mode(source), OBS_DEINTERLACE_MODE_DISABLE);
	EXPECT_EQ(obs_source_get_deinterlace_field_order(source), OBS_DEINTERLACE_FIELD_ORDER_TOP);
	const std::string prefix = "Current top selected sceneitem";
	// An index of -1 means that no record begins with the prefix, whatever item or value would
	// follow it.
	EXPECT_EQ(vto::test::indexOfMessageStartingWith(vto::test::journalRecords(), prefix), -1);

	// Selected again, the choice is logged with the item and the value.
	select({item});
	// This is the same menu that did nothing before, so the selection is consulted when an entry
	// is triggered and not when the menu is built. It also shows that the journal does receive
	// such records.
	renderEntry(advancedSubmenu(menu.get(), "ScaleFiltering"), "ScaleFiltering.Bilinear")->trigger();
	EXPECT_EQ(obs_sceneitem_get_scale_filter(item), OBS_SCALE_BILINEAR);
	char expected[128];
	// The pointer is printed with %p to match the logged text exactly; 3 is the value of Bilinear.
	snprintf(expected, sizeof(expected), "Current top selected sceneitem (%p) scale filter mode : 3 : Click",
		 static_cast<void *>(item));
	const vto::test::Record record = vto::test::findMessage(vto::test::journalRecords(), expected);
	ASSERT_FALSE(record.is_null()) << expected;
	EXPECT_EQ(record["module"], "main/source");
	EXPECT_EQ(record["kind"], "ui");
}

} // namespace
} // namespace item_menu_test
