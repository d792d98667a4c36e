// The group rows over a test source that publishes every group kind:
// radio buttons, push buttons, number fields, image tiles and the
// visualizer's labelled fields.

#include "properties-view-fixture.hpp"

#include "main/VTOPropertiesExtraUI.h"

#include <libobs-vto/group-kinds.h>
#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTORadioButton.h>
#include <libwidgetkit/VTOSpinBox.h>

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace obsui_test {
namespace {

// Drives the group rows of the properties view through their real widgets: a test builds a
// property list, shows it with viewOf, clicks or edits a control, then reads back the settings,
// the change count and the recorded clicks. The click callback and the tests share one static
// GroupClicks record, because the callback has no other way to reach a test. SetUp empties the
// record before each test, and tests that loop over cases empty it again themselves. The callback
// returns the answer held in the record, so a test must set it before it clicks.
struct GroupClicks {
	int count = 0;
	// Starts at -1, which no item has, so a click on item 0 can be told from no click at all.
	int lastIndex = -1;
	// What the callback returns to the view; true asks for a rebuild of the page.
	bool answer = false;
};

// The callback is registered as a plain function with a null data pointer, so the record lives in
// a function-local static that outlasts each fixture.
GroupClicks &group_clicks()
{
	static GroupClicks clicks;
	return clicks;
}

// Reads nothing but the index, so radio buttons, push buttons and image tiles can all register it.
bool record_group_click(obs_property_t *, obs_source_t *, int index, void *)
{
	++group_clicks().count;
	group_clicks().lastIndex = index;
	return group_clicks().answer;
}

// The items get the indices 0, 1 and 2 in the order they are added, and the index is what a click
// stores under "mode". The third one is disabled and carries a tooltip.
obs_properties_t *bool_group_list()
{
	obs_properties_t *props = obs_properties_create();
	obs_property_t *p = vto_properties_add_bool_group(props, "mode", "Mode");
	vto_property_bool_group_add_item(props, p, "One", true, nullptr);
	vto_property_bool_group_add_item(props, p, "Two", true, nullptr);
	vto_property_bool_group_add_item(props, p, "Three", false, "Not now");
	vto_property_group_set_clicked(props, p, record_group_click, nullptr);
	return props;
}

class GroupRowsTest : public obsui_test::ViewTest {
protected:
	void SetUp() override
	{
		obsui_test::ViewTest::SetUp();
		// The static record would otherwise carry the counts of the test before into this one.
		group_clicks() = {};
	}
	template<typename T> QList<T *> all(const char *name = nullptr)
	{
		return name ? view->Container()->findChildren<T *>(QString::fromLatin1(name))
			    : view->Container()->findChildren<T *>();
	}
	// Sorted by the "idx" property, so radios()[1] is the item added second, whatever order
	// findChildren gives. The pointers belong to the current view: fetch them again after each
	// viewOf.
	QList<VTORadioButton *> radios()
	{
		QList<VTORadioButton *> found;
		// Parented to the view, shown in the form.
		for (VTORadioButton *b : view->findChildren<VTORadioButton *>())
			found.append(b);
		std::sort(found.begin(), found.end(), [](VTORadioButton *a, VTORadioButton *b) {
			return a->property("idx").toInt() < b->property("idx").toInt();
		});
		return found;
	}
};

TEST_F(GroupRowsTest, ABoolGroupMatchingNothingChecksNothingAndAClickStoresAndCommits)
{
	OBSDataAutoRelease initial = obs_data_create();
	// The last index is 2, so 9 matches no item and every button must stay unchecked instead of
	// the first being taken.
	obs_data_set_int(initial, "mode", 9);
	viewOf(bool_group_list, "vto_props_test_source", initial);
	QList<VTORadioButton *> buttons = radios();
	ASSERT_EQ(buttons.size(), 3);
	for (VTORadioButton *b : buttons)
		EXPECT_FALSE(b->isChecked()) << b->text().toStdString();
	EXPECT_FALSE(buttons[2]->isEnabled());
	EXPECT_EQ(buttons[2]->toolTip(), "Not now");
	EXPECT_TRUE(buttons[2]->testAttribute(Qt::WA_AlwaysShowToolTips));

	// With no button checked before, no toggle off comes along: the stored 9 becomes 1 with one
	// change and one callback.
	buttons[1]->click();
	EXPECT_EQ(obs_data_get_int(settings(), "mode"), 1);
	EXPECT_EQ(changes, 1);
	EXPECT_EQ(group_clicks().count, 1);
	EXPECT_EQ(group_clicks().lastIndex, 1);
}

TEST_F(GroupRowsTest, TheTimersRepeatedToggleIsIgnoredAndCommitsNothing)
{
	PropertyLog log;
	OBSDataAutoRelease initial = obs_data_create();
	// Item 0 has to be checked at the start: only then does the click on item 1 bring two toggles,
	// off for 0 and on for 1. Settings alone could not show that the first was ignored, since they
	// end at 1 either way; the log lines and the callback count do.
	obs_data_set_int(initial, "mode", 0);
	viewOf(bool_group_list, "velto_timer_source", initial);
	QList<VTORadioButton *> buttons = radios();
	ASSERT_EQ(buttons.size(), 3);
	ASSERT_TRUE(buttons[0]->isChecked());
	buttons[1]->click();
	// The old button's toggle off comes first and is ignored; the new one's
	// stores its index.
	EXPECT_EQ(log.count("PropertyOperation mode: 0 ignored, because it's already on"), 1);
	EXPECT_EQ(log.count("PropertyOperation mode: 1"), 1);
	EXPECT_EQ(obs_data_get_int(settings(), "mode"), 1);
	EXPECT_EQ(changes, 1);
	EXPECT_EQ(group_clicks().count, 1) << "the ignored toggle reaches no source";
}

// Nothing checked before: one toggle, one callback. The commit may rebuild
// the page on its own: the answer adds exactly one rebuild.
TEST_F(GroupRowsTest, AClickAnsweringTrueQueuesExactlyOneRebuild)
{
	// Indexed by the answer: slot 0 counts the rebuilds after false, slot 1 those after true. Only
	// the difference is compared.
	int rebuilds[2] = {};
	for (bool answer : {false, true}) {
		SCOPED_TRACE(answer);
		group_clicks() = {};
		group_clicks().answer = answer;
		OBSDataAutoRelease initial = obs_data_create();
		obs_data_set_int(initial, "mode", 9);
		viewOf(bool_group_list, "vto_props_test_source", initial);
		int refreshes = 0;
		// Connected once viewOf has returned, so the signals sent before that are not counted.
		QObject::connect(view.get(), &VTOPropertiesView::PropertiesRefreshed, view.get(), [&] { ++refreshes; });
		radios()[1]->click();
		EXPECT_EQ(refreshes, 0) << "never rebuilt inside the click";
		// A rebuild is queued, not run by the click: it shows in the count only after the pending
		// events have been handled here.
		drain();
		EXPECT_EQ(group_clicks().count, 1);
		rebuilds[answer] = refreshes;
	}
	EXPECT_EQ(rebuilds[1], rebuilds[0] + 1);
}

// Start and Reset are enabled and highlighted, Stop is neither. The flags go to the group's
// property as given, so one builder serves all the cases.
obs_properties_t *button_group_list(uint32_t flags)
{
	obs_properties_t *props = obs_properties_create();
	obs_property_t *p = vto_properties_add_button_group(props, "actions", "Actions");
	vto_property_button_group_add_item(props, p, "Start", true, true);
	vto_property_button_group_add_item(props, p, "Stop", false, false);
	vto_property_button_group_add_item(props, p, "Reset", true, true);
	vto_property_group_set_clicked(props, p, record_group_click, nullptr);
	vto_property_set_flags(props, p, flags);
	return props;
}

TEST_F(GroupRowsTest, ButtonNamesHighlightsAndAClickThatCommitsNothing)
{
	// Each case after the first changes one thing: flag 0x10 replaces the numbered names, which
	// count from 1, with FixedButton, and the private setting takes the highlight off Start.
	const struct {
		uint32_t flags;
		bool noHighlight;
		const char *firstName;
		bool firstYellow;
	} cases[] = {{0, false, "button1", true}, {0x10, false, "FixedButton", true}, {0, true, "button1", false}};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.flags << " " << c.noHighlight);
		group_clicks() = {};
		viewOf([flags = c.flags] { return button_group_list(flags); });
		OBSDataAutoRelease priv = obs_source_get_private_settings(source);
		obs_data_set_bool(priv, "set_default_highlight", c.noHighlight);
		// The private setting is written after viewOf has built the page, so the page is built
		// again to pick it up. Without this the third case would still find Start highlighted.
		view->RefreshProperties();
		QList<QPushButton *> buttons;
		// The buttons of the group are known by their theme id, which keeps any other push button
		// of the view out of the count of three.
		for (QPushButton *b : view->findChildren<QPushButton *>())
			if (b->property("themeID").toString() == "settingsButtons")
				buttons.append(b);
		std::sort(buttons.begin(), buttons.end(), [](QPushButton *a, QPushButton *b) {
			return a->property("idx").toInt() < b->property("idx").toInt();
		});
		ASSERT_EQ(buttons.size(), 3);
		EXPECT_EQ(buttons[0]->objectName(), c.firstName);
		EXPECT_EQ(buttons[2]->objectName(), c.flags ? "FixedButton" : "button3");
		EXPECT_EQ(buttons[0]->property("yellowText").toBool(), c.firstYellow);
		EXPECT_FALSE(buttons[1]->property("yellowText").toBool());
		EXPECT_FALSE(buttons[1]->isEnabled());
		// Taken after the refresh, so the comparison covers nothing but the click.
		const int before = changes;
		buttons[2]->click();
		EXPECT_EQ(group_clicks().count, 1);
		EXPECT_EQ(group_clicks().lastIndex, 2);
		EXPECT_EQ(changes, before) << "the source acts on the click itself";
	}
}

TEST_F(GroupRowsTest, ACustomGroupStoresEachFieldUnderItsOwnKey)
{
	OBSDataAutoRelease initial = obs_data_create();
	obs_data_set_int(initial, "minutes", 5);
	viewOf(
		[] {
			obs_properties_t *props = obs_properties_create();
			// The name "time" stands for the row alone. Each field reads and writes the key of its
			// own item, so an edit of the seconds must leave the minutes at 5 and store nothing
			// under "time".
			obs_property_t *p = vto_properties_add_custom_group(props, "time", "Time");
			vto_property_custom_group_add_int_item(props, p, "minutes", "min", 0, 59, 1);
			vto_property_custom_group_add_int_item(props, p, "seconds", "s", 0, 59, 5);
			return props;
		},
		"vto_props_test_source", initial);
	QList<QSpinBox *> spins = view->findChildren<QSpinBox *>("spinBox");
	ASSERT_EQ(spins.size(), 2);
	// The fields are told apart by their "child_name", not by the order in which findChildren
	// returns them.
	QSpinBox *minutes = spins[0]->property("child_name") == "minutes" ? spins[0] : spins[1];
	QSpinBox *seconds = minutes == spins[0] ? spins[1] : spins[0];
	EXPECT_EQ(minutes->value(), 5);
	EXPECT_EQ(seconds->singleStep(), 5);
	EXPECT_EQ(seconds->maximum(), 59);
	seconds->setValue(30);
	EXPECT_EQ(obs_data_get_int(settings(), "seconds"), 30);
	EXPECT_EQ(obs_data_get_int(settings(), "minutes"), 5);
	EXPECT_FALSE(obs_data_has_user_value(settings(), "time"));
	EXPECT_EQ(changes, 1);
}

TEST_F(GroupRowsTest, AnimatedTilesFillTheirColumnsAtTheirSize)
{
	OBSDataAutoRelease initial = obs_data_create();
	obs_data_set_int(initial, "look", 3);
	viewOf(
		[] {
			obs_properties_t *props = obs_properties_create();
			// With two columns, item i goes to row i / 2 and column i % 2. The fifth tile has
			// index 4, so it is expected at row 2, column 0.
			obs_property_t *p = vto_properties_add_image_group(props, "look", "Look", 3, 2, 4);
			for (const char *name : {"a", "b", "c", "d", "e"})
				vto_property_image_group_add_item(props, p, "", name);
			vto_property_group_set_clicked(props, p, record_group_click, nullptr);
			return props;
		},
		"vto_props_test_source", initial);
	QList<ImageAPNGButton *> tiles = view->findChildren<ImageAPNGButton *>();
	ASSERT_EQ(tiles.size(), 5);
	ImageAPNGButton *fifth = nullptr;
	for (ImageAPNGButton *t : tiles)
		if (t->property("name") == "e")
			fifth = t;
	ASSERT_NE(fifth, nullptr);
	QGridLayout *holder = nullptr;
	// indexOf gives -1 for a widget the layout does not hold, so this picks the one grid that the
	// tile sits in.
	for (QGridLayout *g : view->findChildren<QGridLayout *>())
		if (g->indexOf(fifth) >= 0)
			holder = g;
	ASSERT_NE(holder, nullptr);
	int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
	holder->getItemPosition(holder->indexOf(fifth), &row, &column, &rowSpan, &columnSpan);
	EXPECT_EQ(row, 2);
	EXPECT_EQ(column, 0);
	EXPECT_EQ(holder->horizontalSpacing(), 12);
	auto *movie = fifth->findChild<QWidget *>("movieLabel");
	ASSERT_NE(movie, nullptr);
	// Equal minimum and maximum sizes pin the label, so no layout can stretch or shrink it.
	EXPECT_EQ(movie->minimumSize(), QSize(157, 88));
	EXPECT_EQ(movie->maximumSize(), QSize(157, 88));
	// The stored 3 is an index from 0: a, b, c, d makes "d" the checked tile, and no other may be.
	for (ImageAPNGButton *t : tiles)
		EXPECT_EQ(t->isChecked(), t->property("name") == "d") << t->property("name").toString().toStdString();

	fifth->click();
	EXPECT_EQ(obs_data_get_int(settings(), "look"), 4);
	EXPECT_EQ(group_clicks().lastIndex, 4);
	EXPECT_EQ(changes, 1);
}

// A type-0 item used to end the whole row: the rest of the group went missing.
TEST_F(GroupRowsTest, AVisualizerGroupShowsEveryItemAroundATypeZeroOne)
{
	// Only the two items of type 4 get a number field; those of type 0 and 2 show just their
	// label. Four items therefore give four labels and two spin boxes. The type 0 item stands
	// second, so that two more items have to follow it.
	viewOf([] {
		obs_properties_t *props = obs_properties_create();
		obs_property_t *p = vto_properties_add_visualizer_custom_group(props, "bars", "Bars", 0, 0);
		vto_property_visualizer_custom_group_add_item(props, p, 4, "count", "Count", 1, 64, 1, " bars");
		vto_property_visualizer_custom_group_add_item(props, p, 0, "", "Odd one", 0, 0, 1, nullptr);
		vto_property_visualizer_custom_group_add_item(props, p, 4, "gap", "Gap", 0, 10, 2, nullptr);
		vto_property_visualizer_custom_group_add_item(props, p, 2, "", "Note", 0, 0, 1, nullptr);
		return props;
	});
	QStringList labels;
	for (QLabel *l : view->findChildren<QLabel *>("subLabel"))
		labels << l->text();
	// Sorted so that the check is about which labels are there and not about the order they were
	// found in.
	labels.sort();
	EXPECT_EQ(labels, (QStringList{"Count", "Gap", "Note", "Odd one"}));
	QList<QSpinBox *> spins = view->findChildren<QSpinBox *>("spinBox");
	ASSERT_EQ(spins.size(), 2);
	QSpinBox *gap = spins[0]->property("child_name") == "gap" ? spins[0] : spins[1];
	QSpinBox *count = gap == spins[0] ? spins[1] : spins[0];
	EXPECT_EQ(count->suffix(), " bars");
	// A null suffix must end up as an empty one.
	EXPECT_EQ(gap->suffix(), "");
	EXPECT_EQ(gap->singleStep(), 2);
	// Column count 0 is one column: item i on row i.
	QGridLayout *grid = nullptr;
	// The grid is recognised by its four rows, one per item. With two columns the items would need
	// only two rows, and no grid would be found.
	for (QGridLayout *g : view->findChildren<QGridLayout *>())
		if (g->rowCount() == 4)
			grid = g;
	ASSERT_NE(grid, nullptr);
	EXPECT_EQ(grid->columnCount(), 1);

	gap->setValue(6);
	EXPECT_EQ(obs_data_get_int(settings(), "gap"), 6);
	EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace obsui_test
