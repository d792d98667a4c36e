// The properties view over real libobs sources: the commit of an edit, the
// rebuild a property asks for, the row finisher and spacing, the frame.

#include "properties-fixture.hpp"

#include "locale.hpp"
#include "main/VTOPropertiesView.h"

#include <harness/test-env.h>
#include <host-api/frontend-callbacks.h>
#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOCommonScrollBar.h>
#include <libwidgetkit/VTOHelpIcon.h>
#include <libwidgetkit/VTOLineEdit.h>

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>

#include <functional>
#include <memory>
#include <set>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

using ListFn = std::function<obs_properties_t *()>;

// The builder takes a plain function and a pointer; the pointer carries the address of a ListFn,
// which lets a test pass a lambda with captures.
obs_properties_t *call_list(void *param)
{
	return (*static_cast<ListFn *>(param))();
}

// What one or more views reported through their two callbacks. The values start at -1 because an
// int that is missing from the settings reads as 0, so "no report yet" and "reported as unset"
// stay apart.
struct Calls {
	int applies = 0;
	int updates = 0;
	long long oldValue = -1;
	long long newValue = -1;
	bool newSettingsMissing = false;
};

// Keeps several views alive at once over sources the tests own, all reading the one list. Unlike a
// single-view fixture it does not run the event loop itself, so a test can look at a view before
// its first turn.
class ViewTest : public PropertiesTest {
protected:
	void useList(ListFn fn)
	{
		list = std::move(fn);
		// The builder is given the address of the member, not a copy of the function. Calling
		// useList again therefore changes what an existing source returns the next time its
		// properties are read; the margins test uses this to lengthen a page already on screen.
		setBuilder(call_list, &list);
	}

	// Makes a view whose apply callback writes to the source, as a live edit does, and whose
	// update callback records the old and new value of one key. The fixture owns the view; the
	// returned pointer is good until views is cleared. The event loop is not run here, so callers
	// that need settled rows call drain themselves.
	VTOPropertiesView *makeView(obs_source_t *source, Calls &calls, const char *key = "int")
	{
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		// Copied into the callback, which can run long after the caller's key pointer has gone.
		const std::string watched = key;
		auto *view = new VTOPropertiesView(
			settings.Get(), reinterpret_cast<obs_object_t *>(source),
			[](void *object) { return obs_source_properties(static_cast<obs_source_t *>(object)); },
			[&calls, watched](void *, obs_data_t *oldSettings, obs_data_t *newSettings) {
				++calls.updates;
				calls.oldValue = obs_data_get_int(oldSettings, watched.c_str());
				calls.newSettingsMissing = newSettings == nullptr;
				calls.newValue = newSettings ? obs_data_get_int(newSettings, watched.c_str()) : -1;
			},
			[&calls](void *object, obs_data_t *data) {
				++calls.applies;
				obs_source_update(static_cast<obs_source_t *>(object), data);
			});
		views.emplace_back(view);
		return view;
	}

	QFormLayout *form(OBSPropertiesView *view) { return qobject_cast<QFormLayout *>(view->TopLayout()); }

	void TearDown() override
	{
		// The views go before the base class takes down what they were built on, and while the
		// list they read through still exists.
		views.clear();
		PropertiesTest::TearDown();
	}

	ListFn list;
	std::vector<std::unique_ptr<VTOPropertiesView>> views;
};

// Applying and reporting are separate: each slider step reaches the source at once, while the
// report is held back until the burst is over. Starting at 5 and stepping through 10, 20 and 30
// gives three applies and one report from 5 to 30.
TEST_F(ViewTest, ThreeSliderChangesInABurstApplyThreeTimesAndReportOnceWithTheSettingsBeforeIt)
{
	useList([] {
		obs_properties_t *props = obs_properties_create();
		obs_properties_add_int_slider(props, "int", "Int", 0, 100, 1);
		return props;
	});
	// A starting value other than 0 shows that the old settings were captured before the first
	// step, and are not just an empty object that reads as 0.
	OBSDataAutoRelease initial = obs_data_create();
	obs_data_set_int(initial, "int", 5);
	OBSSourceAutoRelease source = makeSource("vto_props_test_source", "burst", initial);
	Calls calls;
	VTOPropertiesView *view = makeView(source, calls);
	drain();
	QWidget *spin = fieldOf(form(view), "Int");
	ASSERT_NE(spin, nullptr);
	// The row's field is found by its label and is the spin box; the slider is looked up through
	// the parent the two share.
	auto *slider = spin->parentWidget()->findChild<QSlider *>();
	ASSERT_NE(slider, nullptr);

	// No event loop runs between the steps, so a timed report cannot slip in and split the burst.
	for (int value : {10, 20, 30})
		slider->setValue(value);
	ASSERT_TRUE(vto::test::waitUntil([&] { return calls.updates > 0; }, 3s));
	// The wait ends at the first report; this turn gives a wrongly queued second one the chance to
	// arrive before the count is checked.
	drain();
	EXPECT_EQ(calls.applies, 3);
	EXPECT_EQ(calls.updates, 1);
	EXPECT_EQ(calls.oldValue, 5);
	EXPECT_EQ(calls.newValue, 30);
	OBSDataAutoRelease now = obs_source_get_settings(source);
	EXPECT_EQ(obs_data_get_int(now, "int"), 30);
}

// Two views over equal lists get the same edit, and the plain one serves as the clock. Waiting for
// its report bounds the time in which the deferred view could have reported, without a fixed
// sleep.
TEST_F(ViewTest, TheDeferUpdateFlagAppliesAndReportsNothingYetTheSettingsChange)
{
	useList([] {
		obs_properties_t *props = obs_properties_create();
		obs_properties_add_int(props, "int", "Int", 0, 100, 1);
		return props;
	});
	OBSSourceAutoRelease deferred = makeSource("vto_props_defer_source", "deferred");
	OBSSourceAutoRelease plain = makeSource("vto_props_test_source", "plain");
	Calls deferredCalls, plainCalls;
	VTOPropertiesView *deferredView = makeView(deferred, deferredCalls);
	VTOPropertiesView *plainView = makeView(plain, plainCalls);
	drain();
	ASSERT_TRUE(deferredView->DeferUpdate());
	auto *deferredSpin = qobject_cast<QSpinBox *>(fieldOf(form(deferredView), "Int"));
	auto *plainSpin = qobject_cast<QSpinBox *>(fieldOf(form(plainView), "Int"));
	ASSERT_TRUE(deferredSpin && plainSpin);
	// Both bursts start together; once the plain one has reported, the
	// deferred one's time has passed too.
	deferredSpin->setValue(42);
	plainSpin->setValue(42);
	ASSERT_TRUE(vto::test::waitUntil([&] { return plainCalls.updates > 0; }, 3s));
	drain();
	EXPECT_EQ(deferredCalls.applies, 0);
	EXPECT_EQ(deferredCalls.updates, 0);
	// The edit is held in the view's settings even though neither callback ran, so a deferred
	// view's caller can still pick it up from there.
	EXPECT_EQ(obs_data_get_int(deferredView->GetSettings(), "int"), 42);
}

TEST_F(ViewTest, DestroyingTheViewWithinTheBurstReportsOnceWithItsSettings)
{
	useList([] {
		obs_properties_t *props = obs_properties_create();
		obs_properties_add_int(props, "int", "Int", 0, 100, 1);
		return props;
	});
	OBSSourceAutoRelease source = makeSource("vto_props_test_source", "dying");
	Calls calls;
	VTOPropertiesView *view = makeView(source, calls);
	drain();
	auto *spin = qobject_cast<QSpinBox *>(fieldOf(form(view), "Int"));
	ASSERT_NE(spin, nullptr);
	spin->setValue(7);
	// Nothing has run the event loop since the edit, so the pending report can only come from the
	// destruction itself. The source and calls are still alive here, which that late callback
	// needs.
	views.clear();
	EXPECT_EQ(calls.updates, 1);
	EXPECT_FALSE(calls.newSettingsMissing);
	// No initial settings were given, so the value before the edit reads as 0; the untouched -1
	// would mean that no report came.
	EXPECT_EQ(calls.oldValue, 0);
	EXPECT_EQ(calls.newValue, 7);
}

// Shared between the test and the C callback through its private pointer. The mark is overwritten
// on each call, so it tells about the latest one.
struct ModifiedProbe {
	int calls = 0;
	bool clickMarkInside = false;
};

bool probe_modified(void *priv, obs_properties_t *, obs_property_t *, obs_data_t *settings)
{
	auto *probe = static_cast<ModifiedProbe *>(priv);
	++probe->calls;
	// Read during the call because the mark is temporary: the test expects it to be gone from the
	// settings once setValue has returned.
	probe->clickMarkInside = obs_data_get_bool(settings, "is_ui_click_cb");
	// Returning true is how a modified callback asks for the properties to be rebuilt; with false
	// the test would have no new container to wait for.
	return true;
}

// A rebuild deletes the very control whose signal is running, so it has to wait for a later turn.
// The test checks both halves: the same container right after the edit, then a new one with the
// value, scroll position and focus carried over.
TEST_F(ViewTest, AModifiedCallbackRebuildsAfterTheEventWithTheFocusBackAndTheScrollKept)
{
	ModifiedProbe probe;
	useList([&probe] {
		obs_properties_t *props = obs_properties_create();
		// Thirty rows ahead of the edited one make the page taller than the 200 pixel view, so
		// there is a scroll position to lose.
		for (int i = 0; i < 30; ++i) {
			const std::string name = "filler_" + std::to_string(i);
			obs_properties_add_int(props, name.c_str(), name.c_str(), 0, 9, 1);
		}
		obs_property_t *p = obs_properties_add_int(props, "int", "Int", 0, 100, 1);
		obs_property_set_modified_callback2(p, probe_modified, &probe);
		return props;
	});
	OBSSourceAutoRelease source = makeSource("vto_props_test_source", "modified");
	Calls calls;
	VTOPropertiesView *view = makeView(source, calls);
	view->resize(400, 200);
	view->show();
	drain();
	// Building the rows may already have called the callback; from here on the count covers the
	// edit alone.
	probe.calls = 0;
	auto *spin = qobject_cast<QSpinBox *>(fieldOf(form(view), "Int"));
	ASSERT_NE(spin, nullptr);
	view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
	const int scrolled = view->verticalScrollBar()->value();
	ASSERT_GT(scrolled, 0);
	// Each rebuild makes a new container, so comparing this pointer tells whether one has
	// happened.
	QWidget *before = view->Container();

	spin->setValue(3);
	EXPECT_EQ(probe.calls, 1);
	EXPECT_TRUE(probe.clickMarkInside);
	EXPECT_FALSE(obs_data_get_bool(view->GetSettings(), "is_ui_click_cb"));
	EXPECT_EQ(view->Container(), before) << "rebuilt inside the control's own signal";

	ASSERT_TRUE(vto::test::waitUntil([&] { return view->Container() != before; }, 2s));
	auto *rebuilt = qobject_cast<QSpinBox *>(fieldOf(form(view), "Int"));
	ASSERT_NE(rebuilt, nullptr);
	EXPECT_EQ(rebuilt->value(), 3);
	// Waited for rather than read at once, since the position can come back later than the new
	// container.
	EXPECT_TRUE(vto::test::waitUntil([&] { return view->verticalScrollBar()->value() == scrolled; }, 2s))
		<< view->verticalScrollBar()->value() << " != " << scrolled;
	// The window may not be active on the shared X server: the view's own
	// focus child is what comes back when it is.
	EXPECT_EQ(static_cast<QWidget *>(view)->focusWidget(), rebuilt);
}

// Rows made at construction meet the first turn's reload: they are made
// again only when the list or the settings changed in between.
TEST_F(ViewTest, TheFirstTurnKeepsTheConstructionsRowsOnlyWhileListAndSettingsAreTheSame)
{
	// Nothing must keep the container and show 0, Settings must make a new one and show 42, and
	// List must make a new one with the Extra row and still show 0.
	enum class Change { Nothing, Settings, List };
	for (const Change change : {Change::Nothing, Change::Settings, Change::List}) {
		SCOPED_TRACE(int(change));
		// The list function reads this through a reference each time it is called. Setting it
		// between construction and drain makes the first turn see a different list from the one
		// the rows were made from.
		bool extra = false;
		useList([&extra] {
			obs_properties_t *props = obs_properties_create();
			obs_properties_add_int(props, "int", "Int", 0, 100, 1);
			if (extra)
				obs_properties_add_int(props, "extra", "Extra", 0, 100, 1);
			return props;
		});
		OBSSourceAutoRelease source = makeSource("vto_props_test_source", "first-turn");
		Calls calls;
		VTOPropertiesView *view = makeView(source, calls);
		// Taken before the event loop runs; after drain it tells rows that were kept from rows
		// that were made again.
		QWidget *built = view->Container();
		ASSERT_NE(built, nullptr) << "made at construction";
		if (change == Change::Settings)
			obs_data_set_int(view->GetSettings(), "int", 42);
		if (change == Change::List)
			extra = true;
		drain();

		auto *spin = qobject_cast<QSpinBox *>(fieldOf(form(view), "Int"));
		ASSERT_NE(spin, nullptr);
		EXPECT_EQ(spin->value(), change == Change::Settings ? 42 : 0);
		EXPECT_EQ(fieldOf(form(view), "Extra") != nullptr, change == Change::List);
		EXPECT_EQ(view->Container() == built, change == Change::Nothing);
		// The rows kept still edit the source.
		spin->setValue(7);
		drain();
		OBSDataAutoRelease stored = obs_source_get_settings(source);
		EXPECT_EQ(obs_data_get_int(stored, "int"), 7);
		// Only the edit above may count: neither the direct write to the settings nor the remade
		// rows go through the apply callback.
		EXPECT_EQ(calls.applies, 1);
		// The view must go before this round's source, calls and extra, which all end with the
		// loop body.
		views.clear();
	}
}

// Changed is sent while the spin box is still inside its own change, so a listener that refreshes
// there would pull the control away beneath it. The view notices through InControlChange, logs the
// request and puts the rebuild off.
TEST_F(ViewTest, ARebuildAskedDuringAChangeIsLoggedAndRunsOnTheNextTurn)
{
	useList([] {
		obs_properties_t *props = obs_properties_create();
		obs_properties_add_int(props, "int", "Int", 0, 100, 1);
		return props;
	});
	OBSSourceAutoRelease source = makeSource("vto_props_test_source", "in-change");
	Calls calls;
	VTOPropertiesView *view = makeView(source, calls);
	drain();
	auto *spin = qobject_cast<QSpinBox *>(fieldOf(form(view), "Int"));
	ASSERT_NE(spin, nullptr);
	// Started after the view has settled, so the count covers what this one edit logs.
	PropertyLog log;
	QWidget *before = view->Container();
	bool sawMark = false;
	QObject::connect(view, &OBSPropertiesView::Changed, view, [&] {
		sawMark = view->InControlChange();
		view->RefreshProperties();
	});
	spin->setValue(9);
	EXPECT_TRUE(sawMark);
	EXPECT_EQ(view->Container(), before);
	EXPECT_FALSE(view->InControlChange());
	EXPECT_EQ(log.count("This is fatal. The property window in the UI control is refreshed"), 1);
	ASSERT_TRUE(vto::test::waitUntil([&] { return view->Container() != before; }, 2s));
}

// No list is set here, so the source answers with the fixture's own default properties. Each kind
// without a row must leave one log line, and each kind with a row must leave none.
TEST_F(ViewTest, EveryKindIsReadThroughItsKindAndTheUnbuiltOnesGetNoRowYet)
{
	OBSSourceAutoRelease source = makeSource("vto_props_test_source", "every");
	// The missing rows are logged while the view is built, so the log has to be listening before
	// makeView.
	PropertyLog log;
	Calls calls;
	VTOPropertiesView *view = makeView(source, calls);
	drain();
	// Read as plain information texts, the kinds would show labels.
	EXPECT_EQ(view->Container()->findChildren<QLabel *>(QStringLiteral("infoLabel")).size(), 0);
	// The int row's; the chat rows' spin boxes carry the "index" of their line
	// or sit in the chat font size row.
	int plainSpinBoxes = 0;
	for (QSpinBox *spin : view->Container()->findChildren<QSpinBox *>(QStringLiteral("spinBox")))
		plainSpinBoxes += spin->property("index").isValid() ||
						  spin->parentWidget()->objectName() == QLatin1String("chatFontSize")
					  ? 0
					  : 1;
	EXPECT_EQ(plainSpinBoxes, 1);
	// The bool row and the group's inner one.
	EXPECT_EQ(view->Container()->findChildren<VTOCheckBox *>(QStringLiteral("checkbox")).size(), 2);
	// The kinds that have a row. A kind that gains one belongs in this set, otherwise the loop
	// below still expects its log line and finds none.
	const std::set<int> built{VTO_PROPERTY_LINE,
				  VTO_PROPERTY_TEXT_CONTENT,
				  VTO_PROPERTY_TIPS,
				  VTO_PROPERTY_NO_PROPERTIES_TIP,
				  VTO_PROPERTY_SWITCH,
				  VTO_PROPERTY_BOOL_LEFT,
				  VTO_PROPERTY_REGION_SELECT,
				  VTO_PROPERTY_BGM_LIST,
				  VTO_PROPERTY_CHAT_DISPLAY,
				  VTO_PROPERTY_CHAT_LINE,
				  VTO_PROPERTY_CHAT_MOTION,
				  VTO_PROPERTY_CHAT_FONT,
				  VTO_PROPERTY_CHAT_TEXT_COLOR,
				  VTO_PROPERTY_CHAT_BACKGROUND_COLOR,
				  VTO_PROPERTY_CHAT_TEMPLATE_LIST,
				  VTO_PROPERTY_CHAT_FONT_SIZE,
				  VTO_PROPERTY_TM_TAB,
				  VTO_PROPERTY_TM_TEMPLATE_TAB,
				  VTO_PROPERTY_TM_TEMPLATE_LIST,
				  VTO_PROPERTY_BOOL_GROUP,
				  VTO_PROPERTY_BUTTON_GROUP,
				  VTO_PROPERTY_CUSTOM_GROUP,
				  VTO_PROPERTY_IMAGE_GROUP,
				  VTO_PROPERTY_VISUALIZER_CUSTOM_GROUP,
				  VTO_PROPERTY_TM_TEXT_CONTENT,
				  VTO_PROPERTY_TM_TEXT,
				  VTO_PROPERTY_COLOR_CHECKBOX,
				  VTO_PROPERTY_COLOR_ALPHA_CHECKBOX,
				  VTO_PROPERTY_FONT_SIMPLE,
				  VTO_PROPERTY_TM_MOTION,
				  VTO_PROPERTY_TM_COLOR,
				  VTO_PROPERTY_TEMPLATE_LIST,
				  VTO_PROPERTY_GUIDE_LABEL,
				  VTO_PROPERTY_MOBILE_HELP,
				  VTO_PROPERTY_MOBILE_NAME,
				  VTO_PROPERTY_MOBILE_STATE,
				  VTO_PROPERTY_CAMERA_VIRTUAL_BACKGROUND_STATE,
				  VTO_PROPERTY_VIRTUAL_BACKGROUND_RESOURCE,
				  VTO_PROPERTY_ZIBBO_SPONSOR};
	// The same number appears twice in the message, in decimal in the name and in hex as the type:
	// a kind with the value 4096 would be looked for as 'kind_4096' of type 0x1000.
	for (int i = 0; i < vto_property_kind_count; ++i) {
		char prefix[96];
		snprintf(prefix, sizeof(prefix), "Property 'kind_%d' of type 0x%x has no row yet",
			 vto_property_kinds[i], vto_property_kinds[i]);
		EXPECT_EQ(log.count(prefix), built.count(vto_property_kinds[i]) ? 0 : 1) << prefix;
	}
	// The engine's own types all have rows.
	EXPECT_EQ(log.count("Property '"), vto_property_kind_count - int(built.size()));
}

// A view without settings, source or callbacks, enough for calling AddRowSpacing by itself. It
// also opens up the remembered row type, the one piece of state the spacing depends on.
class SpacingView : public VTOPropertiesView {
public:
	SpacingView() : VTOPropertiesView(nullptr, static_cast<void *>(nullptr), nullptr, nullptr, nullptr) {}
	// Zero stands for "no row before this one", so the next AddRowSpacing adds no gap.
	void start() { lastRowType = 0; }
};

TEST_F(ViewTest, RowSpacingFollowsThePairOfRowTypes)
{
	struct Case {
		int previous, next, gap;
	};
	// Order matters in a pair: an int followed by a group gets 15, a group followed by an int gets
	// 10. A line gets 20 on either side.
	const Case cases[] = {
		{OBS_PROPERTY_BOOL, OBS_PROPERTY_BOOL, 10},
		{OBS_PROPERTY_BOOL, VTO_PROPERTY_BOOL_LEFT, 10},
		{OBS_PROPERTY_BOOL, OBS_PROPERTY_INT, 15},
		{OBS_PROPERTY_BOOL, OBS_PROPERTY_LIST, 15},
		{OBS_PROPERTY_INT, OBS_PROPERTY_FLOAT, 10},
		{OBS_PROPERTY_FRAME_RATE, OBS_PROPERTY_TEXT, 10},
		{OBS_PROPERTY_INT, OBS_PROPERTY_GROUP, 15},
		{OBS_PROPERTY_INT, OBS_PROPERTY_COLOR_ALPHA, 15},
		{OBS_PROPERTY_GROUP, OBS_PROPERTY_INT, 10},
		{OBS_PROPERTY_COLOR_ALPHA, OBS_PROPERTY_BOOL, 10},
		{OBS_PROPERTY_INT, VTO_PROPERTY_LINE, 20},
		{VTO_PROPERTY_LINE, OBS_PROPERTY_BOOL, 20},
		{OBS_PROPERTY_BOOL, VTO_PROPERTY_MOBILE_NAME, 20},
		{VTO_PROPERTY_CUSTOM_GROUP, VTO_PROPERTY_BUTTON_GROUP, 10},
		{VTO_PROPERTY_COLOR_CHECKBOX, VTO_PROPERTY_FONT_SIMPLE, 10},
		{VTO_PROPERTY_GUIDE_LABEL, OBS_PROPERTY_INT, 15},
		{VTO_PROPERTY_TM_TAB, VTO_PROPERTY_TM_TAB, 15},
		{VTO_PROPERTY_TIPS, OBS_PROPERTY_INT, 10},
	};
	SpacingView view;
	for (const Case &c : cases) {
		// A fresh layout per case keeps the row count starting at 0, while the view is shared and
		// needs start() to forget the last pair.
		QFormLayout layout;
		view.start();
		// This call adds nothing but remembers the type, and the second call picks the gap from
		// the two. For bool then int the layout goes from no rows to one spacer 15 high.
		view.AddRowSpacing(c.previous, &layout);
		EXPECT_EQ(layout.rowCount(), 0) << "a first row gets no gap";
		view.AddRowSpacing(c.next, &layout);
		ASSERT_EQ(layout.rowCount(), 1);
		EXPECT_EQ(spacerHeight(formRows(&layout)[0]), c.gap) << std::hex << c.previous << " -> " << c.next;
	}
}

// One list holds a case for each way a label can be placed: inside the check box, left out for an
// invisible row, beside a help icon, in the label column, dropped by a flag, or in the sub label
// style.
TEST_F(ViewTest, TheRowFinisherPlacesLabelsByTypeFlagAndSettings)
{
	useList([] {
		obs_properties_t *props = obs_properties_create();
		obs_properties_add_bool(props, "first", "First");
		obs_property_t *hidden = obs_properties_add_text(props, "hidden", "Hidden", OBS_TEXT_DEFAULT);
		obs_property_set_visible(hidden, false);
		obs_property_t *helped = obs_properties_add_bool(props, "helped", "Helped");
		obs_property_set_long_description(helped, "Why it helps");
		obs_properties_add_text(props, "plain", "Plain", OBS_TEXT_DEFAULT);
		obs_property_t *spanning = obs_properties_add_text(props, "spanning", "Spanning", OBS_TEXT_DEFAULT);
		vto_property_set_flags(props, spanning, VTO_PROPERTY_FLAG_NO_LABEL);
		obs_property_t *sub = obs_properties_add_text(props, "sub", "Sub", OBS_TEXT_DEFAULT);
		vto_property_set_flags(props, sub, VTO_PROPERTY_FLAG_SUB_LABEL);
		return props;
	});
	OBSSourceAutoRelease source = makeSource("vto_props_test_source", "finish");
	Calls calls;
	VTOPropertiesView *view = makeView(source, calls);
	drain();
	const std::vector<FormRow> rows = formRows(form(view));
	// first, gap, helped, gap, plain, gap, spanning, gap, sub, bottom spacer
	ASSERT_EQ(rows.size(), 10u);
	EXPECT_TRUE(qobject_cast<VTOCheckBox *>(rows[0].field));
	EXPECT_EQ(rows[0].label, nullptr);
	// The invisible text left no row and no gap of its own: bool to bool.
	EXPECT_EQ(spacerHeight(rows[1]), 10);
	ASSERT_NE(rows[2].field, nullptr);
	EXPECT_EQ(rows[2].field->objectName(), "formLeftWidget");
	auto *check = rows[2].field->findChild<VTOCheckBox *>();
	auto *icon = rows[2].field->findChild<VTOHelpIcon *>();
	ASSERT_TRUE(check && icon);
	EXPECT_EQ(check->text(), "Helped");
	EXPECT_EQ(icon->toolTip(), "Why it helps");
	// From a bool to a text the gap is 15, while text to text below gets 10, in line with the
	// pairs of the spacing test.
	EXPECT_EQ(spacerHeight(rows[3]), 15);
	auto *plainLabel = qobject_cast<QLabel *>(rows[4].label);
	ASSERT_NE(plainLabel, nullptr);
	EXPECT_EQ(plainLabel->objectName(), "formLabel");
	EXPECT_EQ(spacerHeight(rows[5]), 10);
	EXPECT_EQ(rows[6].label, nullptr);
	EXPECT_TRUE(qobject_cast<VTOLineEdit *>(rows[6].field)) << "flag 0x02 spans both columns";
	auto *subLabel = qobject_cast<QLabel *>(rows[8].label);
	ASSERT_NE(subLabel, nullptr);
	EXPECT_EQ(subLabel->objectName(), "subLabel");

	// "noLabelHeader" makes every row span.
	obs_data_set_bool(view->GetSettings(), "noLabelHeader", true);
	// Called outside a control change, so the rebuild is done when this returns and the rows can
	// be read at once. The form is fetched again because the old layout went with the old
	// container.
	view->RefreshProperties();
	for (const FormRow &row : formRows(form(view)))
		EXPECT_EQ(row.label, nullptr);
}

// Sources get side margins of 10 and 19 and a bottom of 50, the mobile source gets 15 at the
// bottom, and the encoder view gets no margins at all.
TEST_F(ViewTest, ContainerMarginsFollowTheSourceTheBottomRuleAndTheScrollBar)
{
	useList([] {
		obs_properties_t *props = obs_properties_create();
		obs_properties_add_int(props, "int", "Int", 0, 100, 1);
		return props;
	});
	OBSSourceAutoRelease source = makeSource("vto_props_test_source", "margins");
	OBSSourceAutoRelease mobile = makeSource("velto_mobile", "mobile");
	Calls calls;
	VTOPropertiesView *sourceView = makeView(source, calls);
	VTOPropertiesView *mobileView = makeView(mobile, calls);
	OBSDataAutoRelease encoderSettings = obs_data_create();
	// Built from a type name and plain settings instead of a source, through the constructor whose
	// callback receives that name.
	auto *encoderView = new VTOPropertiesView(
		encoderSettings.Get(), "x264-like",
		[](const char *) {
			obs_properties_t *props = obs_properties_create();
			obs_properties_add_int(props, "bitrate", "Bitrate", 0, 100, 1);
			return props;
		},
		170, -1, false, false, false, true, true, false, true);
	views.emplace_back(encoderView);
	drain();
	EXPECT_EQ(sourceView->Container()->contentsMargins(), QMargins(10, 0, 19, 50));
	EXPECT_EQ(mobileView->Container()->contentsMargins(), QMargins(10, 0, 19, 15));
	EXPECT_EQ(encoderView->Container()->contentsMargins(), QMargins(0, 0, 0, 0));

	// A page longer than the view shows its bar, and the right margin
	// gives way to it.
	useList([] {
		obs_properties_t *props = obs_properties_create();
		for (int i = 0; i < 40; ++i)
			obs_properties_add_int(props, ("n" + std::to_string(i)).c_str(), "N", 0, 9, 1);
		return props;
	});
	// Kept small and actually shown, because a scroll bar does not count as visible inside a
	// hidden view.
	sourceView->resize(300, 150);
	sourceView->show();
	sourceView->ReloadProperties();
	auto *bar = qobject_cast<VTOCommonScrollBar *>(sourceView->verticalScrollBar());
	ASSERT_NE(bar, nullptr);
	ASSERT_TRUE(vto::test::waitUntil([&] { return bar->isVisible(); }, 2s));
	drain();
	// The bar takes its width out of the 19 pixel margin: a bar 8 wide would leave 11, and one
	// wider than 19 would leave 0 rather than a negative margin.
	const int expected = std::max(19 - bar->width(), 0);
	EXPECT_EQ(sourceView->Container()->contentsMargins().right(), expected);
}

// The streaming encoder's key-frame interval carries a hint while the
// horizontal canvas streams to the service that forces one second.
TEST_F(ViewTest, TheKeyFrameIntervalHintShowsOnlyForTheStreamingEncoderAndThatService)
{
	// Answers the one question the hint depends on and notes which canvas was asked about; the
	// other callbacks keep their base behaviour.
	struct ZibboAnswer : vto_frontend_callbacks {
		bool checked = false;
		bool askedHorizontal = false;
		bool vto_is_zibbo_checked(bool horizontal) override
		{
			askedHorizontal = horizontal;
			return checked;
		}
	} table;
	vto_frontend_set_callbacks_internal(&table);
	vto::test::atCaseEnd([] { vto_frontend_set_callbacks_internal(nullptr); });
	// The hint needs three things together: the streaming encoder, the service, and the keyint_sec
	// property. The first case has them all, and each of the others takes away just one.
	const struct {
		const char *what;
		bool streamingEncoder;
		bool zibbo;
		const char *property;
		bool hint;
	} cases[] = {
		{"streaming, ZIBBO", true, true, "keyint_sec", true},
		{"streaming, another service", true, false, "keyint_sec", false},
		{"recording, ZIBBO", false, true, "keyint_sec", false},
		{"another number", true, true, "bitrate", false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		table.checked = c.zibbo;
		const std::string name = c.property;
		OBSDataAutoRelease settings = obs_data_create();
		auto *view = new VTOPropertiesView(
			settings.Get(), "x264-like",
			[name](const char *) {
				obs_properties_t *props = obs_properties_create();
				obs_properties_add_int(props, name.c_str(), "Keyframe Interval", 0, 20, 1);
				return props;
			},
			170, -1, false, false, false, true, true, c.streamingEncoder, true);
		views.emplace_back(view);
		drain();
		auto *hint = view->findChild<QLabel *>("keyframeHint");
		EXPECT_EQ(hint != nullptr, c.hint);
		if (hint) {
			// A yes for the other canvas would not justify the hint, so the argument is checked
			// along with the answer.
			EXPECT_TRUE(table.askedHorizontal);
			EXPECT_EQ(hint->text(), lookup_text("settings.zibbo.keyframe.force.1s"));
			auto *form = qobject_cast<QFormLayout *>(view->TopLayout());
			ASSERT_NE(form, nullptr);
			int row = -1;
			QFormLayout::ItemRole role;
			// Gives the row as well as the column; the row is then used to find what stands to the
			// left of the hint.
			form->getWidgetPosition(hint, &row, &role);
			EXPECT_EQ(role, QFormLayout::FieldRole);
			// The label column is filled with an empty label, so the hint lines up beneath the
			// number field instead of spanning the row.
			auto *left = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget());
			ASSERT_NE(left, nullptr);
			EXPECT_TRUE(left->text().isEmpty());
		}
	}
	// The table is a local of this test, so the views that may ask it go first and the global
	// pointer is cleared before it ends.
	views.clear();
	vto_frontend_set_callbacks_internal(nullptr);
}

TEST_F(ViewTest, TheFiltersRowWithAndWithoutProperties)
{
	OBSSourceAutoRelease source = makeSource("vto_props_test_source", "filters");
	struct Case {
		bool empty;
		int spacer;
		bool spans;
	};
	// With one property the button sits in the field column behind a spacer 30 high. With none it
	// spans both columns, the spacer is 22 high, and the "no properties" text appears.
	for (const Case c : {Case{false, 30, false}, Case{true, 22, true}}) {
		// Captured by value below, since the list function is stored in the fixture and outlives
		// this round.
		const bool empty = c.empty;
		useList([empty] {
			obs_properties_t *props = obs_properties_create();
			if (!empty)
				obs_properties_add_bool(props, "b", "B");
			return props;
		});
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		auto *view = new VTOPropertiesView(
			settings.Get(), reinterpret_cast<obs_object_t *>(source.Get()),
			[](void *o) { return obs_source_properties(static_cast<obs_source_t *>(o)); }, nullptr, nullptr,
			0, -1, true);
		views.emplace_back(view);
		drain();
		QFormLayout *layout = form(view);
		auto *button = view->Container()->findChild<QPushButton *>(QStringLiteral("previewBtn"));
		auto *spacer = view->Container()->findChild<QLabel *>(QStringLiteral("spaceLabel"));
		ASSERT_TRUE(button && spacer) << empty;
		EXPECT_EQ(spacer->size(), QSize(10, c.spacer));
		int row = -1;
		QFormLayout::ItemRole role;
		layout->getWidgetPosition(button, &row, &role);
		EXPECT_EQ(role, c.spans ? QFormLayout::SpanningRole : QFormLayout::FieldRole) << empty;
		// The text's label is not looked up by object name, so every label in the container is
		// compared, and one match is enough.
		bool noPropertiesText = false;
		for (QLabel *label : view->Container()->findChildren<QLabel *>())
			noPropertiesText |= label->text() == lookup_text("Basic.PropertiesWindow.NoProperties");
		EXPECT_EQ(noPropertiesText, empty);
	}
}

} // namespace
} // namespace obsui_test
