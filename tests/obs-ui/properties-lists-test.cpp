// The list rows of the properties view: combo boxes, editable combo boxes,
// radio lists and the listen button, over a real libobs source.

#include "properties-view-fixture.hpp"

#include "locale.hpp"

#include <harness/test-env.h>
#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTORadioButton.h>

#include <obs-compat/obs-compat.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// Shows combo boxes, editable boxes and radio lists over a real source and checks which item a
// stored value selects and what a choice writes back. The tests hand viewOf a list builder, a
// source id and initial settings, then look up the widgets it built and compare them with the
// source's settings. The changes counter is read straight after an action, while applies can lag
// behind, so a test that expects an apply waits for it.
class ListsTest : public ViewTest {
protected:
	// Returns the first combo box, which is enough as long as a view has one. Call it again after
	// each viewOf: the box belongs to the view that was built last.
	QComboBox *combo() { return view->Container()->findChild<QComboBox *>(); }
	// Null when the widget is not itself the field of a row, for example when it sits inside a
	// holder widget.
	QWidget *labelOf(QWidget *field)
	{
		for (const FormRow &row : formRows(form()))
			if (row.field == field)
				return row.label;
		return nullptr;
	}
	// An item counts as greyed only when it has no flags left at all. The index must exist in the
	// model.
	bool greyed(QComboBox *box, int index)
	{
		auto *model = qobject_cast<QStandardItemModel *>(box->model());
		return model->item(index)->flags() == Qt::NoItemFlags;
	}
	// The caller owns the result. Passed as a temporary, it lives until the viewOf call has ended.
	OBSDataAutoRelease withString(const char *name, const char *value)
	{
		OBSDataAutoRelease data = obs_data_create();
		obs_data_set_string(data, name, value);
		return data;
	}
};

// Text and value are the same for each item, so one string can be compared with both the box and
// the settings.
obs_properties_t *abc_list()
{
	obs_properties_t *props = obs_properties_create();
	obs_property_t *p =
		obs_properties_add_list(props, "pick", "Pick", OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_STRING);
	for (const char *v : {"a", "b", "c"})
		obs_property_list_add_string(p, v, v);
	return props;
}

// The expected text doubles as the expected setting afterwards; the last field is the number of
// applies.
struct StoredCase {
	const char *stored;
	const char *shown;
	int commits;
};

TEST_F(ListsTest, AStringListShowsTheStoredItemOrTakesTheFirstAndCommitsItOnce)
{
	// "b" is an item, so it is shown and nothing is written. "x" is not, so the first item "a" is
	// selected, stored and applied once.
	for (const StoredCase &c : {StoredCase{"b", "b", 0}, StoredCase{"x", "a", 1}}) {
		viewOf(abc_list, "vto_props_test_source", withString("pick", c.stored));
		ASSERT_NE(combo(), nullptr);
		EXPECT_EQ(combo()->currentText(), QString::fromLatin1(c.shown)) << c.stored;
		EXPECT_STREQ(obs_data_get_string(settings(), "pick"), c.shown) << c.stored;
		if (c.commits) {
			ASSERT_TRUE(vto::test::waitUntil([&] { return applies == c.commits; }, 2s)) << c.stored;
		}
		// Lets late events run, so that a second apply would be counted too. For the case that
		// expects none this is the only wait.
		drain();
		EXPECT_EQ(applies, c.commits) << c.stored;
	}
}

TEST_F(ListsTest, ADisabledItemIsGreyedByItsOwnIndexAndAsTheStoredValueStaysSelectedWithAWarning)
{
	// Two devices of one name: only the second is disabled.
	viewOf(
		[] {
			obs_properties_t *props = obs_properties_create();
			obs_property_t *p = obs_properties_add_list(props, "device", "Device", OBS_COMBO_TYPE_LIST,
								    OBS_COMBO_FORMAT_STRING);
			obs_property_list_add_string(p, "USB Camera", "cam1");
			// Adding returns the index of the new item. The first two share their text, so greying
			// by text would hit index 0 as well or instead.
			const size_t second = obs_property_list_add_string(p, "USB Camera", "cam2");
			obs_property_list_item_disable(p, second, true);
			obs_property_list_add_string(p, "Other", "cam3");
			return props;
		},
		"vto_props_test_source", withString("device", "cam2"));
	QComboBox *box = combo();
	ASSERT_NE(box, nullptr);
	EXPECT_FALSE(greyed(box, 0));
	EXPECT_TRUE(greyed(box, 1));
	EXPECT_FALSE(greyed(box, 2));
	// Being disabled does not unselect the stored item: it stays current, nothing is written, and
	// the row's label turns to the warning colour.
	EXPECT_EQ(box->currentIndex(), 1);
	EXPECT_EQ(changes, 0);
	QWidget *label = labelOf(box);
	ASSERT_NE(label, nullptr);
	EXPECT_TRUE(label->styleSheet().contains(QLatin1String("#C34151"), Qt::CaseInsensitive));

	// The same list once more, with the builder copied out of the fixture first. Only the stored
	// value differs: cam1 is enabled, so the warning must be gone.
	const ListFn same = list;
	viewOf(same, "vto_props_test_source", withString("device", "cam1"));
	label = labelOf(combo());
	ASSERT_NE(label, nullptr);
	EXPECT_FALSE(label->styleSheet().contains(QLatin1String("#C34151"), Qt::CaseInsensitive));
}

TEST_F(ListsTest, AnAutoselectValueOfAnotherItemRenamesTheSelectedOne)
{
	OBSDataAutoRelease initial = withString("pick", "b");
	// The stored value stays "b" while the automatic choice is "c", so the item at index 1 has to
	// name both.
	obs_data_set_autoselect_string(initial, "pick", "c");
	viewOf(abc_list, "vto_props_test_source", initial);
	ASSERT_NE(combo(), nullptr);
	const QString format = lookup_text("Basic.PropertiesWindow.AutoSelectFormat");
	const QString text = combo()->itemText(1);
	EXPECT_NE(text, "b");
	// The format comes from the locale. Only one with a second placeholder can show the automatic
	// choice, so the order of the two names is checked only then.
	if (format.contains(QLatin1String("%2"))) {
		const int selected = text.indexOf(QLatin1Char('b'));
		EXPECT_GE(selected, 0);
		EXPECT_GT(text.indexOf(QLatin1Char('c'), selected), selected) << text.toStdString();
	}
	EXPECT_EQ(combo()->itemText(0), "a");
	EXPECT_EQ(combo()->itemText(2), "c");
}

TEST_F(ListsTest, AnEditableStringListShowsTheStoredTextAndCommitsTypedText)
{
	viewOf(
		[] {
			obs_properties_t *props = obs_properties_create();
			obs_property_t *p = obs_properties_add_list(props, "url", "Url", OBS_COMBO_TYPE_EDITABLE,
								    OBS_COMBO_FORMAT_STRING);
			obs_property_list_add_string(p, "One", "one");
			return props;
		},
		"vto_props_test_source", withString("url", "not an item"));
	QComboBox *box = combo();
	ASSERT_NE(box, nullptr);
	ASSERT_TRUE(box->isEditable());
	// Unlike a plain list, an editable one keeps a text that no item carries and does not fall
	// back to the first item.
	EXPECT_EQ(box->currentText(), "not an item");
	EXPECT_EQ(changes, 0);
	// Clearing and typing can each bring a commit of their own, so the test asks for at least one
	// apply and not for an exact number.
	box->lineEdit()->clear();
	QTest::keyClicks(box->lineEdit(), "typed");
	EXPECT_STREQ(obs_data_get_string(settings(), "url"), "typed");
	EXPECT_TRUE(vto::test::waitUntil([&] { return applies > 0; }, 2s));
}

TEST_F(ListsTest, ARadioListHasAButtonPerItemAndAClickWritesItsValue)
{
	OBSDataAutoRelease initial = obs_data_create();
	// The values 10, 20 and 30 differ from the positions 0 to 2, so writing a position in place of
	// a value would show.
	obs_data_set_int(initial, "mode", 20);
	viewOf(
		[] {
			obs_properties_t *props = obs_properties_create();
			obs_property_t *p = obs_properties_add_list(props, "mode", "Mode", OBS_COMBO_TYPE_RADIO,
								    OBS_COMBO_FORMAT_INT);
			obs_property_list_add_int(p, "Ten", 10);
			obs_property_list_add_int(p, "Twenty", 20);
			obs_property_list_add_int(p, "Thirty", 30);
			obs_properties_add_list(props, "empty", "Empty", OBS_COMBO_TYPE_RADIO, OBS_COMBO_FORMAT_INT);
			return props;
		},
		"vto_props_test_source", initial);
	const QList<VTORadioButton *> buttons = view->Container()->findChildren<VTORadioButton *>();
	// Counted over the whole container: three from the first list and none from the empty one.
	ASSERT_EQ(buttons.size(), 3);
	EXPECT_EQ(buttons[0]->text(), "Ten");
	EXPECT_FALSE(buttons[0]->isChecked());
	EXPECT_TRUE(buttons[1]->isChecked());
	EXPECT_EQ(changes, 0);
	buttons[2]->click();
	EXPECT_EQ(obs_data_get_int(settings(), "mode"), 30);
	EXPECT_EQ(changes, 1);
	// The empty list's area is there, with no button to click.
	EXPECT_EQ(fieldOf(form(), "Empty")->findChildren<QAbstractButton *>().size(), 0);
}

// Integers and floats share the data type number, so the test compares the number type separately.
struct FormatCase {
	const char *name;
	obs_combo_format format;
	obs_data_type type;
};

TEST_F(ListsTest, EachFormatWritesItsOwnDataType)
{
	// Static, because the builder below holds a reference to a case and may be run again whenever
	// the view rebuilds.
	static const FormatCase cases[] = {{"int", OBS_COMBO_FORMAT_INT, OBS_DATA_NUMBER},
					   {"float", OBS_COMBO_FORMAT_FLOAT, OBS_DATA_NUMBER},
					   {"string", OBS_COMBO_FORMAT_STRING, OBS_DATA_STRING}};
	for (const FormatCase &c : cases) {
		viewOf([&c] {
			obs_properties_t *props = obs_properties_create();
			obs_property_t *p = obs_properties_add_list(props, "v", "V", OBS_COMBO_TYPE_LIST, c.format);
			if (c.format == OBS_COMBO_FORMAT_INT) {
				obs_property_list_add_int(p, "1", 1);
				obs_property_list_add_int(p, "2", 2);
			} else if (c.format == OBS_COMBO_FORMAT_FLOAT) {
				obs_property_list_add_float(p, "1.5", 1.5);
				obs_property_list_add_float(p, "2.5", 2.5);
			} else {
				// Text and value differ here, so storing the visible "2" instead of "two" would
				// fail.
				obs_property_list_add_string(p, "1", "one");
				obs_property_list_add_string(p, "2", "two");
			}
			return props;
		});
		ASSERT_NE(combo(), nullptr) << c.name;
		combo()->setCurrentIndex(1);
		obs_data_item_t *item = obs_data_item_byname(settings(), "v");
		ASSERT_NE(item, nullptr) << c.name;
		// The lookup adds a reference to the item, so both types are read while it is held and it
		// is given back before the checks.
		const obs_data_type type = obs_data_item_gettype(item);
		const obs_data_number_type numberType = obs_data_item_numtype(item);
		obs_data_item_release(&item);
		EXPECT_EQ(type, c.type) << c.name;
		if (c.format == OBS_COMBO_FORMAT_INT) {
			EXPECT_EQ(numberType, OBS_DATA_NUM_INT);
			EXPECT_EQ(obs_data_get_int(settings(), "v"), 2);
		} else if (c.format == OBS_COMBO_FORMAT_FLOAT) {
			EXPECT_EQ(numberType, OBS_DATA_NUM_DOUBLE);
			EXPECT_DOUBLE_EQ(obs_data_get_double(settings(), "v"), 2.5);
		} else {
			EXPECT_STREQ(obs_data_get_string(settings(), "v"), "two");
		}
	}
}

TEST_F(ListsTest, TheListenFlagAddsAButtonThatFlipsListeningAndAnItemChangeEndsIt)
{
	OBSDataAutoRelease initial = withString("pick", "a");
	obs_data_set_bool(initial, "listen_list_btn_enabeled", true);
	viewOf(
		[] {
			obs_properties_t *props = abc_list();
			vto_property_set_flags(props, obs_properties_get(props, "pick"), VTO_PROPERTY_FLAG_LISTEN);
			return props;
		},
		"vto_props_test_source", initial);
	QComboBox *box = combo();
	auto *listen = view->Container()->findChild<QPushButton *>(QStringLiteral("listenBtn"));
	ASSERT_NE(box, nullptr);
	ASSERT_NE(listen, nullptr);
	EXPECT_EQ(box->objectName(), "combobox");
	// With the listen flag the box and the button share a holder widget, box first, and that
	// holder's layout is what is measured here.
	auto *row = qobject_cast<QHBoxLayout *>(box->parentWidget()->layout());
	ASSERT_NE(row, nullptr);
	EXPECT_EQ(row->spacing(), 10);
	EXPECT_EQ(row->indexOf(box), 0);
	EXPECT_EQ(row->indexOf(listen), 1);
	EXPECT_TRUE(listen->isEnabled());

	// Each click turns the setting over: unset reads as false, so the first click gives true and
	// the second false.
	listen->click();
	EXPECT_TRUE(obs_data_get_bool(settings(), "listen_list_btn"));
	listen->click();
	EXPECT_FALSE(obs_data_get_bool(settings(), "listen_list_btn"));
	// An item change while off leaves it off; while on, ends it.
	box->setCurrentIndex(1);
	EXPECT_FALSE(obs_data_get_bool(settings(), "listen_list_btn"));
	EXPECT_STREQ(obs_data_get_string(settings(), "pick"), "b");
	listen->click();
	// Without this the last check would prove nothing, since the setting would have been false
	// before the item changed.
	ASSERT_TRUE(obs_data_get_bool(settings(), "listen_list_btn"));
	box->setCurrentIndex(2);
	EXPECT_FALSE(obs_data_get_bool(settings(), "listen_list_btn"));
	EXPECT_STREQ(obs_data_get_string(settings(), "pick"), "c");
}

TEST_F(ListsTest, ALensSourcesListsAreEmptyAndDisabledWithoutTheCameraApp)
{
	// The builder still adds three items, so the source id alone makes the box come up empty. In
	// the plain test source the unknown "x" would be replaced by "a" and applied; here it must
	// survive untouched.
	viewOf(abc_list, "velto_lens", withString("pick", "x"));
	QComboBox *box = combo();
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(box->count(), 0);
	EXPECT_FALSE(box->isEnabled());
	// Nothing is taken for the value that no item carries.
	EXPECT_STREQ(obs_data_get_string(settings(), "pick"), "x");
	EXPECT_EQ(changes, 0);
	EXPECT_EQ(applies, 0);
}

} // namespace
} // namespace obsui_test
