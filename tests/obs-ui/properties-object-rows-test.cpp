// The small object rows: the colour check box, the colour with an opacity
// and the simple font.

#include "properties-view-fixture.hpp"

#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOColorDialogView.h>

#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QtCore/private/qlocale_p.h>

#include <chrono>

namespace obsui_test {
namespace {

using namespace std::chrono_literals;

// Korean as the system's language while it lives.
class KoreanSystemLocale : public QSystemLocale {
public:
	// Constructing a QSystemLocale puts it in charge of QLocale::system() until it is destroyed.
	// Language, territory and script are answered here; every other question goes on to the base
	// class.
	QVariant query(QueryType type, QVariant in) const override
	{
		switch (type) {
		case LanguageId:
			return int(QLocale::Korean);
		case TerritoryId:
			return int(QLocale::SouthKorea);
		case ScriptId:
			return int(QLocale::KoreanScript);
		default:
			return QSystemLocale::query(type, in);
		}
	}
	// Supplies the locale data for whatever query() leaves unanswered, so it names the same
	// language and country as the answers above.
	QLocale fallbackLocale() const override { return QLocale(QLocale::Korean, QLocale::SouthKorea); }
};

// Opens a view on a single property, "value", whose setting is an object rather than a plain
// value. The tests drive the row's widgets and read the object back through stored().
class ObjectRowsTest : public obsui_test::ViewTest {
protected:
	// The object is placed in the initial settings before the view is built, so the row starts
	// from it. The builder reads the kind from the member and not from the parameter, because it
	// can run again after this call has returned.
	void openWith(int kind, obs_data_t *object)
	{
		OBSDataAutoRelease initial = obs_data_create();
		// The settings take a reference of their own, so the caller's and this function's
		// auto-release each drop just what they hold.
		obs_data_set_obj(initial, "value", object);
		kindOpened = kind;
		viewOf(
			[this] {
				obs_properties_t *props = obs_properties_create();
				vto_properties_add_kind(props, "value", "Value", kindOpened);
				return props;
			},
			"vto_props_test_source", initial);
	}
	// obs_data_get_obj adds a reference, which the returned holder drops at the end of the full
	// expression. A string read from it stays valid in a comparison because the settings still
	// hold the object.
	OBSDataAutoRelease stored() { return obs_data_get_obj(settings(), "value"); }
	void TearDown() override
	{
		// The answer is global to the process and the lambdas set by the tests refer to their
		// local variables, which are gone by now. It has to be cleared before another dialog could
		// ask for it.
		VTOColorDialogView::setAnswerForTests(nullptr);
		obsui_test::ViewTest::TearDown();
	}
	int kindOpened = 0;
};

TEST_F(ObjectRowsTest, UncheckingTheColourStoresItOffDisablesTheColourAndAppliesAtOnce)
{
	OBSDataAutoRelease object = obs_data_create();
	obs_data_set_bool(object, "is_enable", true);
	obs_data_set_int(object, "color_val", 0xFF0000FF);
	openWith(VTO_PROPERTY_COLOR_CHECKBOX, object);
	auto *check = view->Container()->findChild<VTOCheckBox *>("formCheckBox");
	auto *label = view->Container()->findChild<QLabel *>("baseColorLabel");
	ASSERT_NE(check, nullptr);
	ASSERT_NE(label, nullptr);
	EXPECT_EQ(label->text(), "#ff0000") << "0xAABBGGRR: pure red";
	EXPECT_TRUE(label->isEnabled());
	const int appliesBefore = applies;
	// No events are drained between this click and the checks, so an apply that was merely
	// scheduled would not be counted.
	check->click();
	EXPECT_FALSE(obs_data_get_bool(stored(), "is_enable"));
	EXPECT_EQ(obs_data_get_int(stored(), "color_val"), 0xFF0000FF) << "the rest of the object stays";
	EXPECT_FALSE(label->isEnabled());
	EXPECT_GT(applies, appliesBefore) << "applied without waiting";
	// Reads through the source instead of stored(), to see that the new state got as far as the
	// source.
	OBSDataAutoRelease now = obs_source_get_settings(source);
	OBSDataAutoRelease sourceObject = obs_data_get_obj(now, "value");
	EXPECT_FALSE(obs_data_get_bool(sourceObject, "is_enable"));
}

TEST_F(ObjectRowsTest, TheOpacitySliderAndSpinBoxMirrorEachOtherAndStoreEachValueOnce)
{
	OBSDataAutoRelease object = obs_data_create();
	obs_data_set_bool(object, "enabled", true);
	obs_data_set_int(object, "alpha", 100);
	obs_data_set_int(object, "color", 0xFF00FF00);
	openWith(VTO_PROPERTY_COLOR_ALPHA_CHECKBOX, object);
	auto *slider = view->Container()->findChild<QSlider *>("colorAlphaCheckbox_alphaSlider");
	auto *spin = view->Container()->findChild<QSpinBox *>("colorAlphaCheckbox_alphaSpinBox");
	ASSERT_NE(slider, nullptr);
	ASSERT_NE(spin, nullptr);
	const int before = changes;
	// Each value differs from the one before, starting from 100, so each call is a real change. If
	// the spin box reported its mirrored value as well, the count would be 6 instead of 3.
	for (int v : {60, 50, 40})
		slider->setValue(v);
	EXPECT_EQ(spin->value(), 40);
	EXPECT_EQ(spin->text(), "40%");
	EXPECT_EQ(obs_data_get_int(stored(), "alpha"), 40);
	EXPECT_EQ(obs_data_get_int(stored(), "color"), 0xFF00FF00);
	EXPECT_EQ(changes - before, 3) << "one change a value, none echoed by the mirror";

	// The same in the other direction: one more change, 3 + 1 = 4, with the slider following
	// silently.
	spin->setValue(25);
	EXPECT_EQ(slider->value(), 25);
	EXPECT_EQ(changes - before, 4);

	auto *check = view->Container()->findChild<VTOCheckBox *>("formCheckBox");
	ASSERT_NE(check, nullptr);
	check->click();
	EXPECT_FALSE(obs_data_get_bool(stored(), "enabled"));
	EXPECT_EQ(obs_data_get_int(stored(), "alpha"), 25);
	// Looks the slider up again, so the check does not depend on the earlier pointer outliving the
	// click.
	EXPECT_FALSE(view->Container()->findChild<QSlider *>("colorAlphaCheckbox_alphaSlider")->isEnabled());
}

TEST_F(ObjectRowsTest, AChosenFamilyStoresItsFirstDatabaseStyle)
{
	// value(0) gives an empty string for an empty list, which the assertion then reports, where
	// first() would not be allowed.
	const QString installed = QFontDatabase::families().value(0);
	ASSERT_FALSE(installed.isEmpty()) << "needs one installed font";
	OBSDataAutoRelease object = obs_data_create();
	obs_data_set_string(object, "font-family", installed.toUtf8().constData());
	obs_data_set_string(object, "font-weight", "Bold");
	openWith(VTO_PROPERTY_FONT_SIMPLE, object);
	auto *family = view->Container()->findChild<QComboBox *>("FontCheckedFamilyBox");
	auto *weight = view->Container()->findChild<QComboBox *>("FontCheckedWidgetBox");
	ASSERT_NE(family, nullptr);
	ASSERT_NE(weight, nullptr);
	// The box gets its complete list of families only once pending events have run; the count
	// below relies on that.
	drain();
	EXPECT_EQ(family->currentText(), installed);
	EXPECT_EQ(family->count(), QFontDatabase::families().size()) << "the full list arrives after the build";

	// The family the store offers in one weight, whatever the database says.
	family->addItem("PelumGothic");
	// A combo box that is not editable ignores a text missing from its list, which is why the item
	// is added first.
	family->setCurrentText("PelumGothic");
	ASSERT_EQ(weight->count(), 1);
	EXPECT_EQ(weight->itemText(0), "ExtraBold");
	// What the weight box shows and what is stored may differ: without this font installed the box
	// reads "ExtraBold" while the stored weight becomes empty, replacing the earlier "Bold".
	const QStringList styles = QFontDatabase::styles("PelumGothic");
	EXPECT_STREQ(obs_data_get_string(stored(), "font-family"), "PelumGothic");
	EXPECT_EQ(QString::fromUtf8(obs_data_get_string(stored(), "font-weight")),
		  styles.isEmpty() ? QString() : styles.first());
}

// One pick, one commit; a cancelled dialog changes and commits nothing.
TEST_F(ObjectRowsTest, APickedColourIsCommittedOnceAndACancelledOneNotAtAll)
{
	OBSDataAutoRelease object = obs_data_create();
	obs_data_set_bool(object, "is_enable", true);
	obs_data_set_int(object, "color_val", 0xFF00FF00);
	openWith(VTO_PROPERTY_COLOR_CHECKBOX, object);
	auto *button = view->Container()->findChild<QPushButton *>();
	auto *label = view->Container()->findChild<QLabel *>("baseColorLabel");
	ASSERT_NE(button, nullptr);
	ASSERT_NE(label, nullptr);
	QColor initial;
	// The alpha of 40 is there to be dropped: red 255 lands in the lowest byte and the top byte
	// becomes FF, giving 0xFF0000FF.
	QColor answer(255, 0, 0, 40);
	// Both variables are captured by reference, so the test can change the answer later without
	// setting a new function.
	VTOColorDialogView::setAnswerForTests(
		[&](const QColor &from, QWidget *, const QString &, QColorDialog::ColorDialogOptions) {
			initial = from;
			return answer;
		});
	// Lets work left over from building the view finish, so that it is not counted as an apply of
	// the pick.
	drain();
	const int appliesBefore = applies;
	button->click();
	EXPECT_EQ(initial, QColor(0, 255, 0)) << "the dialog opens on the stored colour";
	EXPECT_EQ(uint32_t(obs_data_get_int(stored(), "color_val")), 0xFF0000FFu) << "made opaque";
	EXPECT_TRUE(obs_data_get_bool(stored(), "is_enable"));
	EXPECT_EQ(label->text(), "#ff0000");
	EXPECT_EQ(changes, 1);
	// The apply may come after the click. Once it has arrived, another drain gives a second one
	// the chance to show up before the count is compared.
	ASSERT_TRUE(vto::test::waitUntil([&] { return applies > appliesBefore; }, 2s));
	drain();
	EXPECT_EQ(applies - appliesBefore, 1);

	// An invalid colour is what a cancelled colour dialog returns.
	answer = QColor();
	button->click();
	drain();
	EXPECT_EQ(uint32_t(obs_data_get_int(stored(), "color_val")), 0xFF0000FFu);
	EXPECT_EQ(changes, 1);
	EXPECT_EQ(applies - appliesBefore, 1);
}

TEST_F(ObjectRowsTest, MalgunGothicShowsUnderItsKoreanNameOnAKoreanSystemAndBack)
{
	struct Case {
		const char *stored;
		bool korean;
		QString shown;
	};
	// The second case stores the Korean name and expects the English one, so the translation works
	// in both directions and follows the system's language, not the stored spelling.
	for (const Case &c : {Case{"Malgun Gothic", true, QStringLiteral("맑은 고딕")},
			      Case{"맑은 고딕", false, QStringLiteral("Malgun Gothic")},
			      Case{"Malgun Gothic", false, QStringLiteral("Malgun Gothic")}}) {
		SCOPED_TRACE(c.korean);
		// Lives for one pass of the loop, so the next case starts with the machine's own locale
		// again.
		std::unique_ptr<KoreanSystemLocale> korean(c.korean ? new KoreanSystemLocale : nullptr);
		// Stops the test if the locale is not the one the case needs, as with the last two cases
		// on a machine that is itself Korean.
		ASSERT_EQ(QLocale::system().language() == QLocale::Korean, c.korean);
		OBSDataAutoRelease object = obs_data_create();
		obs_data_set_string(object, "font-family", c.stored);
		openWith(VTO_PROPERTY_FONT_SIMPLE, object);
		auto *family = view->Container()->findChild<QComboBox *>("FontCheckedFamilyBox");
		ASSERT_NE(family, nullptr);
		drain();
		EXPECT_EQ(family->currentText(), c.shown) << "also once the machine's families have arrived";
		// The translated name is for display; showing it must not count as an edit.
		EXPECT_EQ(changes, 0);
	}
}

// The opacity row's pick stores its copy and commits even when cancelled.
TEST_F(ObjectRowsTest, TheOpacityRowsPickKeepsAlphaAndACancelKeepsTheColour)
{
	OBSDataAutoRelease object = obs_data_create();
	obs_data_set_bool(object, "enabled", true);
	obs_data_set_int(object, "alpha", 60);
	obs_data_set_int(object, "color", 0xFF00FF00);
	openWith(VTO_PROPERTY_COLOR_ALPHA_CHECKBOX, object);
	auto *button = view->Container()->findChild<QPushButton *>("colorAlphaCheckbox_colorButton");
	auto *label = view->Container()->findChild<QLabel *>("colorAlphaCheckbox_colorLabel");
	ASSERT_NE(button, nullptr);
	ASSERT_NE(label, nullptr);
	QColor initial;
	QColor answer(0, 0, 255, 7);
	VTOColorDialogView::setAnswerForTests(
		[&](const QColor &from, QWidget *, const QString &, QColorDialog::ColorDialogOptions options) {
			initial = from;
			// The row has its own opacity controls, so the dialog must not offer a second alpha.
			EXPECT_FALSE(options.testFlag(QColorDialog::ShowAlphaChannel));
			return answer;
		});
	button->click();
	EXPECT_EQ(initial, QColor(0, 255, 0));
	// With red in the lowest byte, blue 255 goes to bits 16 to 23: 0xFFFF0000. The answer's alpha
	// of 7 reaches neither the colour nor the "alpha" key.
	EXPECT_EQ(uint32_t(obs_data_get_int(stored(), "color")), 0xFFFF0000u) << "pure blue, opaque";
	EXPECT_EQ(obs_data_get_int(stored(), "alpha"), 60) << "the opacity is its own key";
	EXPECT_EQ(changes, 1);

	answer = QColor();
	button->click();
	EXPECT_EQ(uint32_t(obs_data_get_int(stored(), "color")), 0xFFFF0000u);
	EXPECT_TRUE(obs_data_get_bool(stored(), "enabled"));
	// Unlike in the colour check box row, the cancelled dialog counts as a change here, 1 + 1 = 2,
	// though the stored colour is the same.
	EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace obsui_test
