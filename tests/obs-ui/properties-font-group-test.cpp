// The font row over Debian's FreeType text source, and group rows.

#include "properties-view-fixture.hpp"

#include <harness/test-env.h>
#include <libwidgetkit/VTOFontDialogView.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <memory>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// Adds a second view over a real text source beside what the base fixture offers. The font tests
// use textView, the group tests the base's own view.
class FontGroupTest : public obsui_test::ViewTest {
protected:
	bool withVideo() const override { return true; }

	void TearDown() override
	{
		// Removes the scripted dialog answer, which may refer to locals of the finished test, and
		// then destroys the view before the source it points to. The engine goes last, in the
		// base.
		VTOFontDialogView::setAnswerForTests(nullptr);
		textView.reset();
		textSource = nullptr;
		obsui_test::ViewTest::TearDown();
	}

	// A view over a text_ft2_source_v2 holding font.
	VTOPropertiesView *textViewOf(obs_data_t *font)
	{
		// The font is placed in the creation settings, so the source already holds it when the
		// view reads its values.
		OBSDataAutoRelease initial = obs_data_create();
		obs_data_set_obj(initial, "font", font);
		obs_data_set_string(initial, "text", "preview");
		textSource = obs_source_create("text_ft2_source_v2", "text", initial, nullptr);
		EXPECT_NE(textSource.Get(), nullptr);
		// Gives the view the source's current settings rather than the initial object passed at
		// creation.
		OBSDataAutoRelease settings = obs_source_get_settings(textSource);
		// Reset before the view exists, so the counts belong to this view even when a test calls
		// the function twice.
		textApplies = 0;
		textChanges = 0;
		// The view handles its object as an untyped pointer, so both callbacks cast it back to
		// obs_source_t. The last one stands for applying an edit: it counts the call and then
		// updates the source.
		textView.reset(new VTOPropertiesView(
			settings.Get(), reinterpret_cast<obs_object_t *>(textSource.Get()),
			[](void *o) { return obs_source_properties(static_cast<obs_source_t *>(o)); }, nullptr,
			[this](void *o, obs_data_t *data) {
				++textApplies;
				obs_source_update(static_cast<obs_source_t *>(o), data);
			}));
		// The view is also the context object, so the connection ends with it.
		QObject::connect(textView.get(), &OBSPropertiesView::Changed, textView.get(),
				 [this] { ++textChanges; });
		drain();
		return textView.get();
	}
	// Finds the row by the button and not by its position. Rows whose field is a plain widget have
	// no box and are skipped, and indexOf() gives -1 for a box without the button. The preview is
	// expected as the first item of that box.
	QLabel *previewNextTo(QPushButton *button)
	{
		auto *form = qobject_cast<QFormLayout *>(textView->TopLayout());
		for (const FormRow &row : formRows(form)) {
			if (!row.fieldLayout || row.fieldLayout->indexOf(button) < 0)
				continue;
			return qobject_cast<QLabel *>(row.fieldLayout->itemAt(0)->widget());
		}
		return nullptr;
	}

	// Declared before textView, so even plain member destruction removes the view first.
	OBSSourceAutoRelease textSource;
	std::unique_ptr<VTOPropertiesView> textView;
	int textApplies = 0;
	int textChanges = 0;
};

// Builds the object in which the text source stores a font. The flags are OBS_FONT_* bits joined
// with or.
OBSDataAutoRelease font_object(const char *face, const char *style, int size, int flags)
{
	OBSDataAutoRelease font = obs_data_create();
	obs_data_set_string(font, "face", face);
	obs_data_set_string(font, "style", style);
	obs_data_set_int(font, "size", size);
	obs_data_set_int(font, "flags", flags);
	return font;
}

// The stored size of 72 must appear as 28 in the preview, while face, style and flags pass through
// unchanged.
TEST_F(FontGroupTest, TheFontPreviewIsCappedAndShowsTheFlags)
{
	OBSDataAutoRelease font = font_object("DejaVu Sans", "Book", 72, OBS_FONT_BOLD | OBS_FONT_UNDERLINE);
	textViewOf(font);
	auto *button = textView->Container()->findChild<QPushButton *>("fontButton");
	ASSERT_NE(button, nullptr);
	QLabel *label = previewNextTo(button);
	ASSERT_NE(label, nullptr);
	// A label's own size is below 28 points here, so 28 is the cap.
	ASSERT_LT(QLabel().font().pointSize(), 28);
	EXPECT_EQ(label->font().pointSize(), 28);
	EXPECT_EQ(label->font().weight(), QFont::Bold);
	EXPECT_TRUE(label->font().underline());
	// Italic is not among the two flags given, so it must stay off.
	EXPECT_FALSE(label->font().italic());
	EXPECT_EQ(label->text(), "DejaVu Sans Book");
	EXPECT_EQ(button->property("themeID").toString(), "settingsButtons");
}

// Runs a cancelled dialog first and an accepted one second on the same view, so the counters can
// show that the cancel left nothing behind.
TEST_F(FontGroupTest, APickedFontIsStoredUncappedAndCancelCommitsNothing)
{
	OBSDataAutoRelease font = font_object("DejaVu Sans", "Book", 72, OBS_FONT_BOLD | OBS_FONT_UNDERLINE);
	textViewOf(font);
	auto *button = textView->Container()->findChild<QPushButton *>("fontButton");
	ASSERT_NE(button, nullptr);

	// Receives the font the dialog is opened with. The first answer captures it by reference, and
	// that answer is replaced before the function ends.
	QFont seen;
	VTOFontDialogView::setAnswerForTests(
		[&](bool *ok, const QFont &initial, QWidget *, const QString &, QFontDialog::FontDialogOptions) {
			seen = initial;
			*ok = false;
			// The returned font does not matter here: ok is false, which stands for a cancel.
			return initial;
		});
	button->click();
	drain();
	// The dialog starts from the stored font, size uncapped.
	EXPECT_EQ(seen.pointSize(), 72);
	EXPECT_EQ(seen.family(), "DejaVu Sans");
	EXPECT_EQ(textChanges, 0);
	EXPECT_EQ(textApplies, 0);

	VTOFontDialogView::setAnswerForTests(
		[](bool *ok, const QFont &, QWidget *, const QString &, QFontDialog::FontDialogOptions) {
			QFont picked("DejaVu Sans");
			picked.setStyleName("Semibold");
			picked.setPointSize(96);
			// DemiBold is not exactly Bold, yet it has to be stored with the bold flag, as checked
			// below.
			picked.setWeight(QFont::DemiBold);
			*ok = true;
			return picked;
		});
	button->click();
	// The source may be updated some time after the click, so this polls for up to two seconds.
	// The count must be exactly 1, which also shows that the cancel applied nothing.
	ASSERT_TRUE(vto::test::waitUntil([&] { return textApplies == 1; }, 2s));
	EXPECT_EQ(textChanges, 1);
	OBSDataAutoRelease stored = obs_data_get_obj(textView->GetSettings(), "font");
	// Bold alone: the underline of the previous font must not survive, because the picked font has
	// none.
	EXPECT_EQ(obs_data_get_int(stored, "flags"), OBS_FONT_BOLD);
	EXPECT_EQ(obs_data_get_int(stored, "size"), 96);
	EXPECT_STREQ(obs_data_get_string(stored, "face"), "DejaVu Sans");
	EXPECT_STREQ(obs_data_get_string(stored, "style"), "Semibold");
	// The source took it.
	OBSDataAutoRelease sourceSettings = obs_source_get_settings(textSource);
	OBSDataAutoRelease sourceFont = obs_data_get_obj(sourceSettings, "font");
	EXPECT_EQ(obs_data_get_int(sourceFont, "size"), 96);
	// Looks the button up again instead of reusing the old pointer, which would dangle if the view
	// had rebuilt its rows.
	QLabel *label = previewNextTo(textView->Container()->findChild<QPushButton *>("fontButton"));
	ASSERT_NE(label, nullptr);
	// Size 96 is stored, yet the preview stays at its cap of 28.
	EXPECT_EQ(label->font().pointSize(), 28);
	EXPECT_EQ(label->text(), "DejaVu Sans Semibold");
}

// Builds one number row followed by a group with two children. The group takes over inner, and the
// caller gets props to own, so neither is freed here.
obs_properties_t *groups(obs_group_type type, bool enabled)
{
	obs_properties_t *props = obs_properties_create();
	obs_properties_add_int(props, "before", "Before", 0, 10, 1);
	obs_properties_t *inner = obs_properties_create();
	obs_properties_add_bool(inner, "child_bool", "Child");
	obs_properties_add_int(inner, "child_int", "Child number", 0, 10, 1);
	obs_property_t *group = obs_properties_add_group(props, "grp", "Group", type, inner);
	obs_property_set_enabled(group, enabled);
	return props;
}

// Starts from a stored false, so that setChecked(true) is a real change. QGroupBox reports a
// toggle only when the state differs.
TEST_F(FontGroupTest, ACheckableGroupStoresAndCommitsEveryToggle)
{
	OBSDataAutoRelease initial = obs_data_create();
	obs_data_set_bool(initial, "grp", false);
	viewOf([] { return groups(OBS_GROUP_CHECKABLE, true); }, "vto_props_test_source", initial);
	auto *box = view->Container()->findChild<QGroupBox *>();
	ASSERT_NE(box, nullptr);
	EXPECT_TRUE(box->isCheckable());
	EXPECT_FALSE(box->isChecked());
	EXPECT_EQ(box->parentWidget()->objectName(), "innerGroupWidget");
	// The children are rows of the box's own form.
	auto *inner = qobject_cast<QFormLayout *>(box->layout());
	ASSERT_NE(inner, nullptr);
	EXPECT_NE(fieldOf(inner, "Child number"), nullptr);

	box->setChecked(true);
	// Read straight after the toggle: the setting and the change count must be up to date without
	// any event processing.
	EXPECT_TRUE(obs_data_get_bool(settings(), "grp"));
	EXPECT_EQ(changes, 1);
	box->setChecked(false);
	EXPECT_FALSE(obs_data_get_bool(settings(), "grp"));
	EXPECT_EQ(changes, 2);
	// At least one, not two: both toggles may reach the source in a single update.
	ASSERT_TRUE(vto::test::waitUntil([&] { return applies >= 1; }, 2s));
}

// The group is built disabled. Qt treats a child of a disabled widget as disabled too, so the
// number field must report that although its own property was left enabled.
TEST_F(FontGroupTest, ANormalGroupNeverCommitsAndADisabledOneDisablesItsChildren)
{
	viewOf([] { return groups(OBS_GROUP_NORMAL, false); });
	auto *box = view->Container()->findChild<QGroupBox *>();
	ASSERT_NE(box, nullptr);
	EXPECT_FALSE(box->isCheckable());
	EXPECT_FALSE(box->isEnabled());
	auto *inner = qobject_cast<QFormLayout *>(box->layout());
	ASSERT_NE(inner, nullptr);
	QWidget *child = fieldOf(inner, "Child number");
	ASSERT_NE(child, nullptr);
	EXPECT_FALSE(child->isEnabled());
	// A normal box cannot be unchecked: no toggle, no commit.
	box->setChecked(false);
	// Lets a queued change come through before the count is compared with 0.
	drain();
	EXPECT_EQ(changes, 0);
	// Checks that nothing was written at all, which reading the value could not show, since an
	// unset bool also reads as false.
	EXPECT_FALSE(obs_data_has_user_value(settings(), "grp"));
}

// The font comes first and the group second, so the form should hold a 10 x 1 spacer, the font
// row, a 10 x 20 spacer and then the group.
TEST_F(FontGroupTest, SpacersBeforeAFirstFontRowAndAGroupAfterARow)
{
	viewOf([] {
		obs_properties_t *props = obs_properties_create();
		obs_properties_add_font(props, "font", "Font");
		obs_properties_t *inner = obs_properties_create();
		obs_properties_add_bool(inner, "child_bool", "Child");
		obs_properties_add_group(props, "grp", "Group", OBS_GROUP_NORMAL, inner);
		return props;
	});
	const std::vector<FormRow> rows = formRows(form());
	ASSERT_GE(rows.size(), 3u);
	ASSERT_NE(rows[0].spacer, nullptr);
	EXPECT_EQ(rows[0].spacer->sizeHint(), QSize(10, 1));
	// The font row, then the 10 x 20 spacer, then the group.
	int spacerRow = -1;
	// Starts at 1 because row 0 is the other spacer, checked above. If several rows match, the
	// last one is used.
	for (size_t i = 1; i < rows.size(); ++i)
		if (rows[i].spacer && rows[i].spacer->sizeHint() == QSize(10, 20))
			spacerRow = int(i);
	ASSERT_GT(spacerRow, 0);
	// Keeps the access to the following row inside the vector.
	ASSERT_LT(size_t(spacerRow + 1), rows.size());
	EXPECT_EQ(rows[spacerRow + 1].field ? rows[spacerRow + 1].field->objectName() : QString(), "innerGroupWidget");
}

} // namespace
} // namespace obsui_test
