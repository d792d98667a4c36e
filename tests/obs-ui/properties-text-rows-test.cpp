// The text-motion text rows: the template's texts with the dialog's OK
// state, and the typography row's letter case and box size.

#include "properties-view-fixture.hpp"

#include "main/VTOTextAlignButton.h"

#include <libobs-vto/text-motion-kinds.h>
#include <libwidgetkit/VTOColorDialogView.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <functional>
#include <optional>

namespace obsui_test {
namespace {

// The names are the settings keys that open() fills and the tests read back; 6 to 72 are the
// limits given to the typography row.
obs_properties_t *text_page()
{
	obs_properties_t *props = obs_properties_create();
	vto_properties_tm_add_content(props, "textmotion.text.content", "Text");
	vto_properties_tm_add_text(props, "TextMotion.Text", "Font", 6, 72, 1);
	return props;
}

class TextRowsTest : public obsui_test::ViewTest {
protected:
	// count is the number of texts the template has. letter is 0 for upper case, 1 for lower case
	// and -1 for neither. Width and height go in at the top level, not inside the text object.
	void open(const char *templateName, int count, const char *text1, const char *text2, long long letter = -1)
	{
		OBSDataAutoRelease initial = obs_data_create();
		obs_data_set_string(initial, "templateName", templateName);
		obs_data_set_int(initial, "width", 720);
		obs_data_set_int(initial, "height", 210);
		OBSDataAutoRelease content = obs_data_create(), text = obs_data_create();
		obs_data_set_int(content, "text-count", count);
		obs_data_set_string(content, "text-content-1", text1);
		obs_data_set_string(content, "text-content-2", text2);
		obs_data_set_obj(initial, "textmotion.text.content", content);
		obs_data_set_bool(text, "is-font-settings", true);
		obs_data_set_bool(text, "is-box-size", true);
		obs_data_set_bool(text, "is-h-aligin", true);
		obs_data_set_int(text, "letter", letter);
		obs_data_set_obj(initial, "TextMotion.Text", text);
		// A test may open several pages in a row; without the reset an old answer could pass for
		// the new page's.
		okState.reset();
		viewOf(text_page, "vto_props_test_source", initial);
		// The view is also the context object, so the connection ends with it and can't outlive
		// the page.
		QObject::connect(view.get(), &VTOPropertiesView::okButtonControl, view.get(),
				 [this](bool enable) { okState = enable; });
		// The build's own OK state is queued: build again while listening.
		view->RefreshProperties();
		drain();
	}
	// Numbered from 1, like the "text-content-1" keys.
	QPlainTextEdit *editor(int i)
	{
		return view->Container()->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit_%1").arg(i));
	}
	OBSDataAutoRelease object(const char *name) { return obs_data_get_obj(settings(), name); }

	// Empty until the signal arrives. An empty optional equals neither true nor false, so a signal
	// that never came fails either expectation.
	std::optional<bool> okState;
};

TEST_F(TextRowsTest, APasteKeepsTheFirstTwoHundredCharactersStoredTrimmed)
{
	open("Banner", 1, "old", "");
	// 250 characters: two spaces and 248 x. The editor keeps the first 200, that is both spaces
	// and 198 x; trimming takes the spaces off, so 198 x are stored.
	const QString pasted = QStringLiteral("  ") + QString(248, QLatin1Char('x'));
	editor(1)->setPlainText(pasted);
	EXPECT_EQ(editor(1)->toPlainText(), pasted.left(200));
	EXPECT_EQ(editor(1)->textCursor().position(), 200);
	OBSDataAutoRelease content = object("textmotion.text.content");
	EXPECT_EQ(QString::fromUtf8(obs_data_get_string(content, "text-content-1")), QString(198, QLatin1Char('x')));
	EXPECT_TRUE(obs_data_get_bool(content, "text-content-change-1"));
	// Only the edited text is marked as changed.
	EXPECT_FALSE(obs_data_get_bool(content, "text-content-change-2"));
	EXPECT_EQ(obs_data_get_int(content, "text-count"), 1);
	EXPECT_EQ(okState, true);
}

TEST_F(TextRowsTest, TheOkButtonFollowsEveryEditableText)
{
	// Every text must hold more than white space for OK to be on. The fixed template is the
	// exception: its editors are disabled, so empty texts don't hold OK back.
	const struct {
		const char *name;
		const char *templateName;
		const char *text1, *text2;
		bool editorsEnabled;
		bool ok;
	} cases[] = {
		{"second text empty", "Banner", "one", "", true, false},
		{"blank after trimming", "Banner", "one", "  \n", true, false},
		{"both filled", "Banner", "one", "two", true, true},
		{"a fixed template", "notice1", "", "", false, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		open(c.templateName, 2, c.text1, c.text2);
		ASSERT_NE(editor(2), nullptr);
		EXPECT_EQ(editor(1)->isEnabled(), c.editorsEnabled);
		EXPECT_EQ(editor(2)->isEnabled(), c.editorsEnabled);
		EXPECT_EQ(okState, c.ok);
	}
	// Typing into the first editor while the second stays empty keeps OK off.
	open("Banner", 2, "", "");
	editor(1)->setPlainText("hello");
	EXPECT_EQ(okState, false);
	// Here the second text is filled and typing closes the last gap, so the same edit turns OK on.
	open("Banner", 2, "", "two");
	editor(1)->setPlainText("hello");
	EXPECT_EQ(okState, true);
}

TEST_F(TextRowsTest, TheLetterCasePairKeepsAtMostOneOn)
{
	open("Banner", 1, "a", "", 0);
	// The two object names differ only in case, which findChild respects.
	auto *upper = view->Container()->findChild<TMTextAlignBtn *>("AA");
	auto *lower = view->Container()->findChild<TMTextAlignBtn *>("aa");
	ASSERT_NE(upper, nullptr);
	ASSERT_NE(lower, nullptr);
	ASSERT_TRUE(upper->clickState());
	// Starting from upper case (0): lower switches over to 1, lower again switches itself off to
	// -1, and upper goes back to 0. The steps build on each other, so their order matters.
	const struct {
		// Only compared with lower, never dereferenced in the loop, because the button may be gone
		// after a rebuild.
		TMTextAlignBtn *clicked;
		long long letter;
		bool upperOn, lowerOn;
	} steps[] = {{lower, 1, false, true}, {lower, -1, false, false}, {upper, 0, true, false}};
	for (const auto &s : steps) {
		SCOPED_TRACE(s.letter);
		// Found again: a commit may have rebuilt the form.
		TMTextAlignBtn *target =
			view->Container()->findChild<TMTextAlignBtn *>(s.clicked == lower ? "aa" : "AA");
		ASSERT_NE(target, nullptr);
		target->click();
		OBSDataAutoRelease text = object("TextMotion.Text");
		EXPECT_EQ(obs_data_get_int(text, "letter"), s.letter);
		EXPECT_EQ(view->Container()->findChild<TMTextAlignBtn *>("AA")->clickState(), s.upperOn);
		EXPECT_EQ(view->Container()->findChild<TMTextAlignBtn *>("aa")->clickState(), s.lowerOn);
	}
}

TEST_F(TextRowsTest, TheWidthSliderWritesTheBoxWidthAndMovesItsSpinBox)
{
	open("Banner", 1, "a", "");
	QSlider *width = nullptr;
	QSpinBox *widthSpin = nullptr;
	// The sliders share one object name, and so do the spin boxes; the "index" property tells them
	// apart, and 1 is the width line.
	for (QSlider *s : view->Container()->findChildren<QSlider *>("slider"))
		if (s->property("index").toInt() == 1)
			width = s;
	for (QSpinBox *s : view->Container()->findChildren<QSpinBox *>("spinBox"))
		if (s->property("index").toInt() == 1)
			widthSpin = s;
	ASSERT_NE(width, nullptr);
	ASSERT_NE(widthSpin, nullptr);
	EXPECT_EQ(width->maximum(), 5000);
	// Taken after opening, so only changes made by the slider are counted.
	const int before = changes;
	width->setValue(4000);
	EXPECT_EQ(obs_data_get_int(settings(), "width"), 4000);
	EXPECT_EQ(widthSpin->value(), 4000);
	EXPECT_EQ(obs_data_get_int(settings(), "height"), 210);
	EXPECT_GE(changes, before + 1);
	OBSDataAutoRelease text = object("TextMotion.Text");
	EXPECT_FALSE(obs_data_has_user_value(text, "width")) << "the box size is a top-level setting";
}

TEST_F(TextRowsTest, NotRepeatingStoresZeroAndDisablesTheSpeedLine)
{
	OBSDataAutoRelease initial = obs_data_create();
	OBSDataAutoRelease motion = obs_data_create();
	obs_data_set_bool(motion, "is-motion-settings", true);
	obs_data_set_bool(motion, "is-text-motion-speed", true);
	// Starts as repeating (1) with speed 40, so the speed line is enabled before the click.
	obs_data_set_int(motion, "text-motion", 1);
	obs_data_set_int(motion, "text-motion-speed", 40);
	obs_data_set_obj(initial, "textmotion.motion", motion);
	viewOf(
		[] {
			obs_properties_t *props = obs_properties_create();
			vto_properties_tm_add_motion(props, "textmotion.motion", "Motion", 1, 100, 1);
			return props;
		},
		"vto_props_test_source", initial);
	auto *slider = view->Container()->findChild<QSlider *>("slider");
	auto *spin = view->Container()->findChild<QSpinBox *>("spinBox");
	ASSERT_NE(slider, nullptr);
	ASSERT_NE(spin, nullptr);
	EXPECT_EQ(slider->value(), 40);
	EXPECT_EQ(slider->maximum(), 100);
	EXPECT_TRUE(slider->isEnabled());
	auto *notRepeat = view->Container()->findChild<QAbstractButton *>("textmotion.retpeat.motion.off");
	ASSERT_NE(notRepeat, nullptr);
	// Switching the repeat off writes 0 but leaves the speed of 40 and the other flags in the
	// object, so the chosen speed isn't lost.
	notRepeat->click();
	OBSDataAutoRelease stored = object("textmotion.motion");
	EXPECT_EQ(obs_data_get_int(stored, "text-motion"), 0);
	EXPECT_EQ(obs_data_get_int(stored, "text-motion-speed"), 40);
	EXPECT_TRUE(obs_data_get_bool(stored, "is-motion-settings"));
	EXPECT_FALSE(slider->isEnabled());
	EXPECT_FALSE(spin->isEnabled());
	EXPECT_EQ(changes, 1);

	// Enabled by hand, since repeating is still off; the test then checks that a move of the
	// slider reaches both the settings and the spin box.
	slider->setEnabled(true);
	slider->setValue(70);
	// Fetched again rather than reusing the earlier reference, which may point to an object that
	// has since been replaced.
	stored = object("textmotion.motion");
	EXPECT_EQ(obs_data_get_int(stored, "text-motion-speed"), 70);
	EXPECT_EQ(spin->value(), 70);
}

class ColorRowTest : public obsui_test::ViewTest {
protected:
	// fill adds the keys a test needs on top of the enabled section, before the object goes into
	// the initial settings.
	void openColors(const std::function<void(obs_data_t *)> &fill)
	{
		OBSDataAutoRelease initial = obs_data_create();
		OBSDataAutoRelease colors = obs_data_create();
		obs_data_set_bool(colors, "is-color-settings", true);
		fill(colors);
		obs_data_set_obj(initial, "textmotion.color", colors);
		viewOf(
			[] {
				obs_properties_t *props = obs_properties_create();
				vto_properties_tm_add_color(props, "textmotion.color", "Colour", 0, 100, 1);
				return props;
			},
			"vto_props_test_source", initial);
	}
	OBSDataAutoRelease colors() { return obs_data_get_obj(settings(), "textmotion.color"); }
	void TearDown() override
	{
		// The answer is a static setting of the dialog class. Left in place, it would reach the
		// next test and call a lambda whose captured locals are gone.
		VTOColorDialogView::setAnswerForTests(nullptr);
		obsui_test::ViewTest::TearDown();
	}
};

TEST_F(ColorRowTest, BackgroundPresetsAloneSitInTheFirstRowAndStoreTheirColour)
{
	openColors([](obs_data_t *c) {
		obs_data_set_bool(c, "is-bk-color", true);
		// The decimal numbers are 0xAABBGGRR values: 4278190335 is 0xFF0000FF, opaque red, and
		// 4278255360 is 0xFF00FF00, opaque green. The stored colour is the second one, so button 1
		// starts checked.
		obs_data_set_string(c, "bk-color-list", "4278190335,4278255360");
		obs_data_set_int(c, "bk-color", 4278255360);
	});
	QButtonGroup *group = view->Container()->findChild<QButtonGroup *>("colorListGroup");
	ASSERT_NE(group, nullptr);
	ASSERT_EQ(group->buttons().size(), 2);
	EXPECT_TRUE(group->button(1)->isChecked());
	QGridLayout *grid = nullptr;
	// The grid is recognised by its two spacings, 10 vertical and 20 horizontal.
	for (QGridLayout *g : view->Container()->findChildren<QGridLayout *>())
		if (g->verticalSpacing() == 10 && g->horizontalSpacing() == 20)
			grid = g;
	ASSERT_NE(grid, nullptr);
	// If no cell holds the preset button, row and column stay -1 and the expectations below fail.
	int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
	// The presets sit in a layout nested in a grid cell, so each cell's layout is asked whether it
	// holds the first button.
	for (int i = 0; i < grid->count(); ++i)
		if (auto *box = grid->itemAt(i)->layout(); box && box->indexOf(group->button(0)) >= 0)
			grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
	EXPECT_EQ(row, 1) << "below the empty text line's row";
	EXPECT_EQ(column, 1);
	group->button(0)->click();
	EXPECT_EQ(obs_data_get_int(colors(), "bk-color"), 4278190335);
	// Picking a background colour must not mark the text colour as changed.
	EXPECT_FALSE(obs_data_get_bool(colors(), "text-color-change"));
}

TEST_F(ColorRowTest, ALockedBackgroundSwitchIsDisabledAndSaysWhy)
{
	// The background's initial state is on while its current state is off: with this pair the
	// switch must be disabled and carry a tooltip.
	openColors([](obs_data_t *c) {
		obs_data_set_bool(c, "is-bk-color", true);
		obs_data_set_bool(c, "is-bk-init-color-on", true);
		obs_data_set_bool(c, "is-bk-color-on", false);
	});
	QCheckBox *check = nullptr;
	for (QCheckBox *c : view->Container()->findChildren<QCheckBox *>("checkBox"))
		if (c->property("index").toInt() == 1)
			check = c;
	ASSERT_NE(check, nullptr);
	EXPECT_FALSE(check->isEnabled());
	EXPECT_EQ(check->toolTip(), "textmotion.background.tooltip");
}

TEST_F(ColorRowTest, TheOutlineThicknessIsStoredUnderItsOwnKey)
{
	PropertyLog log;
	openColors([](obs_data_t *c) {
		obs_data_set_bool(c, "is-bk-color", true);
		obs_data_set_bool(c, "is-outline-color", true);
		obs_data_set_bool(c, "is-outline-color-on", true);
		obs_data_set_int(c, "outline-color-line", 3);
	});
	QSpinBox *thickness = nullptr;
	for (QSpinBox *s : view->Container()->findChildren<QSpinBox *>("spinBox"))
		if (s->property("index").toInt() == 2)
			thickness = s;
	ASSERT_NE(thickness, nullptr);
	// The thickness has its own limit of 20, not the 100 given to the property as a whole.
	EXPECT_EQ(thickness->maximum(), 20);
	thickness->setValue(20);
	EXPECT_EQ(obs_data_get_int(colors(), "outline-color-line"), 20);
	// The space at the end of the searched text keeps longer keys that begin the same way out of
	// the count.
	EXPECT_EQ(log.count("property window:outline-color-line "), 1);
}

TEST_F(ColorRowTest, AFreeTextColourPickStoresItOpaqueAndMarksTheTextColourChanged)
{
	openColors([](obs_data_t *c) {
		obs_data_set_bool(c, "is-color", true);
		obs_data_set_int(c, "text-color", 0xFF00FF00);
		obs_data_set_bool(c, "text-color-change", false);
	});
	QLabel *swatch = nullptr;
	for (QLabel *l : view->Container()->findChildren<QLabel *>("colorLabel"))
		if (l->property("index").toInt() == 0)
			swatch = l;
	ASSERT_NE(swatch, nullptr);
	QPushButton *pick = nullptr;
	// Several buttons may carry this name; the wanted one shares its parent with the text colour's
	// swatch, and the first match is kept.
	for (QPushButton *b : view->Container()->findChildren<QPushButton *>("textColorBtn"))
		if (b->parentWidget() == swatch->parentWidget() && !pick)
			pick = b;
	ASSERT_NE(pick, nullptr);
	// Alpha 10 is there to show that it gets dropped: red 255 lands in the lowest byte and alpha
	// is stored as 255, which gives 0xFF0000FF.
	QColor answer(255, 0, 0, 10);
	// Captures answer by reference, so the test can change what the next pick returns without
	// setting a new handler.
	VTOColorDialogView::setAnswerForTests(
		[&](const QColor &, QWidget *, const QString &, QColorDialog::ColorDialogOptions) { return answer; });
	PropertyLog log;
	pick->click();
	EXPECT_EQ(obs_data_get_int(colors(), "text-color"), 0xFF0000FF) << "pure red as 0xAABBGGRR, opaque";
	EXPECT_TRUE(obs_data_get_bool(colors(), "text-color-change"));
	EXPECT_EQ(swatch->text(), "#ff0000");
	EXPECT_EQ(log.count("property window:text-color "), 1);
	EXPECT_EQ(changes, 1);

	// An invalid QColor is what a cancelled colour dialog returns, so neither the stored colour
	// nor the swatch may change.
	answer = QColor();
	pick->click();
	EXPECT_EQ(obs_data_get_int(colors(), "text-color"), 0xFF0000FF) << "a cancelled pick keeps the colour";
	EXPECT_EQ(swatch->text(), "#ff0000");
}

} // namespace
} // namespace obsui_test
