/*
 * Checks that the toolkit's widgets act as the Qt classes they extend, apart from their own
 * additions: eliding texts and leaving the wheel alone without focus. Where possible a plain Qt
 * widget gets the same calls and the two are compared, by value, text or drawn pixels. Class names
 * are checked through Qt's meta objects. The last fixture-free test replaces the harness's
 * application with the toolkit's own for its duration.
 */
#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTODialogButtonBox.h>
#include <libwidgetkit/VTOEditableComboBox.h>
#include <libwidgetkit/VTOFormLabel.h>
#include <libwidgetkit/VTOHelpIcon.h>
#include <libwidgetkit/VTOLabel.h>
#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/VTORadioButton.h>
#include <libwidgetkit/VTOSpinBox.h>
#include <libwidgetkit/VTOUiApp.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QWheelEvent>

#include <functional>

namespace {

class WidgetKitWidgets : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
};

// inherits() compares names in the meta object chain, the same names that type selectors in a
// style sheet match. A class that does not declare its own meta object would answer only to its
// base's name.
TEST_F(WidgetKitWidgets, ClassNamesAreVisibleToInherits)
{
	VTOElideCheckBox elide;
	VTOComboBox combo;
	VTODialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
	VTOHelpIcon help(QStringLiteral("Explains"));
	VTORadioButton radio(QStringLiteral("Option"));

	EXPECT_TRUE(elide.inherits("VTOElideCheckBox"));
	EXPECT_TRUE(elide.inherits("VTOCheckBox"));
	EXPECT_TRUE(elide.inherits("QCheckBox"));
	EXPECT_TRUE(combo.inherits("VTOComboBox"));
	ASSERT_NE(combo.view(), nullptr);
	EXPECT_TRUE(combo.view()->inherits("VTOComboBoxListView"));
	EXPECT_TRUE(buttons.inherits("VTODialogButtonBox"));
	EXPECT_TRUE(buttons.centerButtons());
	EXPECT_NE(buttons.button(QDialogButtonBox::Ok), nullptr);
	EXPECT_TRUE(help.inherits("VTOHelpIcon"));
	EXPECT_EQ(help.toolTip(), QStringLiteral("Explains"));
	EXPECT_TRUE(radio.inherits("VTORadioButton"));
	EXPECT_EQ(radio.text(), QStringLiteral("Option"));
}

TEST_F(WidgetKitWidgets, ElideCheckBoxCutsItsTextToItsWidth)
{
	const QString full = QStringLiteral("Automatically record when streaming starts");
	VTOElideCheckBox box(full);
	box.resize(80, 24);
	box.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return box.isVisible(); }, std::chrono::seconds(5)));

	// Once cut, text() returns the shortened text; fullText() and the tooltip carry the whole.
	// 0x2026 is the ellipsis character.
	EXPECT_NE(box.text(), full);
	EXPECT_TRUE(box.text().endsWith(QChar(0x2026)));
	EXPECT_EQ(box.toolTip(), full);
	EXPECT_EQ(box.fullText(), full);

	// Widening must bring back the text from the kept original and clear the tooltip, which is
	// there only while something is cut off.
	box.resize(2000, 24);
	EXPECT_EQ(box.text(), full);
	EXPECT_TRUE(box.toolTip().isEmpty());
}

TEST_F(WidgetKitWidgets, ComboBoxLeavesTheWheelToThePageWithoutFocus)
{
	VTOComboBox combo;
	combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
	// The middle entry leaves room both ways, so an unchanged index cannot come from being at the
	// end of the list.
	combo.setCurrentIndex(1);
	ASSERT_FALSE(combo.hasFocus());

	// One notch down, which would move a plain combo box on to the next entry. Left unaccepted,
	// the event can go on to the parent, such as a scrolling page.
	QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
			  Qt::NoScrollPhase, false);
	QApplication::sendEvent(&combo, &wheel);

	EXPECT_EQ(combo.currentIndex(), 1);
	EXPECT_FALSE(wheel.isAccepted());
}

// An event carries its own accepted flag, so every send needs a new one.
QWheelEvent wheelDown()
{
	return QWheelEvent(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
			   Qt::NoScrollPhase, false);
}

// Generated forms make these with their parent alone and then use the Qt
// base class's setters; each must come out as the base class would.
TEST_F(WidgetKitWidgets, FormControlsBehaveAsTheirBaseClasses)
{
	QWidget parent;
	{
		auto *ours = new VTOSpinBox(&parent);
		QSpinBox base;
		// Both boxes get the same calls through the base class. The range comes before the value,
		// since a value is clamped to the range in force: 9000 becomes 8192.
		for (QSpinBox *box : {static_cast<QSpinBox *>(ours), &base}) {
			box->setRange(20, 8192);
			box->setSingleStep(16);
			box->setSuffix(QStringLiteral(" MB"));
			box->setValue(9000);
			box->setEnabled(false);
		}
		EXPECT_EQ(ours->parentWidget(), &parent);
		EXPECT_EQ(ours->value(), base.value());
		EXPECT_EQ(ours->text(), base.text());
		EXPECT_EQ(ours->text(), QStringLiteral("8192 MB"));
		EXPECT_EQ(ours->singleStep(), 16);
		EXPECT_FALSE(ours->isEnabled());
	}
	{
		auto *ours = new VTODoubleSpinBox(&parent);
		QDoubleSpinBox base;
		for (QDoubleSpinBox *box : {static_cast<QDoubleSpinBox *>(ours), &base}) {
			box->setDecimals(1);
			box->setRange(0.5, 10.0);
			box->setSuffix(QStringLiteral(" s"));
			// 0.1 lies below the range and is raised to 0.5 in both boxes.
			box->setValue(0.1);
		}
		EXPECT_EQ(ours->parentWidget(), &parent);
		EXPECT_EQ(ours->value(), base.value());
		EXPECT_EQ(ours->text(), base.text());
	}
	{
		auto *ours = new VTOLineEdit(&parent);
		QLineEdit base;
		for (QLineEdit *edit : {static_cast<QLineEdit *>(ours), &base}) {
			edit->setEchoMode(QLineEdit::Password);
			edit->setText(QStringLiteral("key"));
			edit->setReadOnly(true);
		}
		EXPECT_EQ(ours->parentWidget(), &parent);
		// displayText() is what the field shows, mask characters in password mode, while text()
		// would still return the key itself.
		EXPECT_EQ(ours->displayText(), base.displayText());
		EXPECT_NE(ours->displayText(), QStringLiteral("key"));
		EXPECT_TRUE(ours->isReadOnly());
	}
	{
		auto *ours = new VTORadioButton(&parent);
		auto *other = new VTORadioButton(&parent);
		ours->setText(QStringLiteral("Track 1"));
		ours->setChecked(true);
		other->setChecked(true);
		EXPECT_EQ(ours->parentWidget(), &parent);
		EXPECT_EQ(ours->text(), QStringLiteral("Track 1"));
		// Radio buttons of one parent exclude each other, as Qt's do.
		EXPECT_FALSE(ours->isChecked());
		EXPECT_TRUE(other->isChecked());
	}
	{
		auto *ours = new VTOEditableComboBox(&parent);
		EXPECT_EQ(ours->parentWidget(), &parent);
		EXPECT_TRUE(ours->isEditable());
		ours->addItems({QStringLiteral("1080x1920"), QStringLiteral("720x1280")});
		// On an editable box Qt's setCurrentText writes only the edit text. The index is 0 because
		// the first item added to an empty box becomes current.
		ours->setCurrentText(QStringLiteral("1080x1920"));
		EXPECT_EQ(ours->currentIndex(), 0);
		// Typed text that matches no entry is accepted as the current text without being added to
		// the list.
		ours->setEditText(QStringLiteral("1280x720"));
		EXPECT_EQ(ours->currentText(), QStringLiteral("1280x720"));
		EXPECT_EQ(ours->count(), 2);
	}
	{
		auto *ours = new VTOFormLabel(&parent);
		auto *buddy = new VTOLineEdit(&parent);
		ours->setText(QStringLiteral("&Name"));
		ours->setBuddy(buddy);
		EXPECT_EQ(ours->parentWidget(), &parent);
		EXPECT_EQ(ours->buddy(), buddy);
		EXPECT_TRUE(ours->inherits("QLabel"));
	}
}

// A settings page scrolls under the pointer without changing the value of
// the field it passes; a field with focus takes the wheel.
TEST_F(WidgetKitWidgets, NumericFieldsTakeTheWheelOnlyWithFocus)
{
	// make builds a field under the given parent and value reads it back as text, so one loop body
	// serves three unrelated widget types.
	struct Case {
		const char *name;
		std::function<QWidget *(QWidget *)> make;
		std::function<QString(QWidget *)> value;
	};
	const Case cases[] = {
		{"VTOSpinBox",
		 [](QWidget *p) {
			 auto *box = new VTOSpinBox(p);
			 box->setRange(0, 100);
			 box->setValue(50);
			 return box;
		 },
		 [](QWidget *w) { return QString::number(static_cast<QSpinBox *>(w)->value()); }},
		{"VTODoubleSpinBox",
		 [](QWidget *p) {
			 auto *box = new VTODoubleSpinBox(p);
			 box->setRange(0, 100);
			 box->setValue(50);
			 return box;
		 },
		 [](QWidget *w) { return QString::number(static_cast<QDoubleSpinBox *>(w)->value()); }},
		{"VTOEditableComboBox",
		 [](QWidget *p) {
			 auto *box = new VTOEditableComboBox(p);
			 box->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
			 box->setCurrentIndex(1);
			 return box;
		 },
		 [](QWidget *w) { return static_cast<QComboBox *>(w)->currentText(); }},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		QWidget window;
		QWidget *field = c.make(&window);
		// A second field holds the focus in the first half, so that the tested one surely lacks
		// it.
		auto *other = new QLineEdit(&window);
		other->move(0, 60);
		window.resize(200, 120);
		window.show();
		// hasFocus() is true only in the active window, so activation has to come before the focus
		// checks.
		window.activateWindow();
		ASSERT_TRUE(vto::test::waitUntil([&] { return window.isActiveWindow(); }, std::chrono::seconds(5)));
		other->setFocus();
		ASSERT_TRUE(vto::test::waitUntil([&] { return other->hasFocus(); }, std::chrono::seconds(5)));
		const QString before = c.value(field);

		QWheelEvent unfocused = wheelDown();
		QApplication::sendEvent(field, &unfocused);
		EXPECT_EQ(c.value(field), before);
		EXPECT_FALSE(unfocused.isAccepted());

		field->setFocus();
		ASSERT_TRUE(vto::test::waitUntil([&] { return field->hasFocus(); }, std::chrono::seconds(5)));
		QWheelEvent focused = wheelDown();
		QApplication::sendEvent(field, &focused);
		// The same wheel step that was ignored above must now change the value; the starting
		// values are in mid range, so there is room to move.
		EXPECT_NE(c.value(field), before);
	}
}

TEST(WidgetKitUiApp, IsTheApplicationObject)
{
	// QApplication keeps references to argc and argv, so both must live as long as the application
	// does.
	static int argc = 1;
	static char name[] = "widgetkit_test";
	static char *argv[] = {name, nullptr};
	// One application object at a time: the shared one gives way.
	vto::test::releaseApp();
	VTOUiApp app(argc, argv);

	EXPECT_EQ(qobject_cast<QApplication *>(QCoreApplication::instance()), &app);
	EXPECT_TRUE(app.inherits("VTOUiApp"));
	// The direct base must be QApplication itself, with no class between.
	EXPECT_STREQ(app.metaObject()->superClass()->className(), "QApplication");
}

// Gives every label the same colours, font size and area, so that two images differ only by what
// the labels paint. Polishing first makes the font of the sheet take effect before the text is
// measured or drawn.
QImage drawn(QWidget &label, QSize size)
{
	label.setStyleSheet(QStringLiteral("QLabel { color: #ffffff; background: #2d2d2d; font-size: 14px; }"));
	label.resize(size);
	label.ensurePolished();
	QImage image(size, QImage::Format_ARGB32);
	image.fill(Qt::black);
	label.render(&image);
	return image;
}

TEST_F(WidgetKitWidgets, ALabelTooNarrowForItsTextEndsInAnEllipsisAndKeepsItsText)
{
	const QString whole = QStringLiteral("Manage Scene Collections");
	struct Case {
		// flag is the label's second constructor argument and turns eliding on; word wrap switches
		// it off again, since a wrapped text can use more lines.
		const char *what;
		int width;
		bool flag;
		bool wrap;
		bool elided;
	};
	const Case cases[] = {
		{"too narrow", 90, true, false, true},
		{"wide enough", 400, true, false, false},
		{"flag off", 90, false, false, false},
		{"word wrap", 90, true, true, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		VTOLabel label(nullptr, c.flag);
		label.setWordWrap(c.wrap);
		label.SetText(whole);
		const QImage shown = drawn(label, QSize(c.width, 30));
		EXPECT_EQ(label.text(), whole);

		QLabel plain;
		plain.setWordWrap(c.wrap);
		plain.setStyleSheet(label.styleSheet());
		plain.ensurePolished();
		// Measured only after drawn() has polished the label, so the metrics are those of the 14px
		// font. The text is cut to the full width, without margins.
		const QString expected =
			c.elided ? label.fontMetrics().elidedText(whole, Qt::ElideRight, c.width) : whole;
		// Makes sure that the text really is too wide at 90 pixels; otherwise both images would
		// show the whole text and prove nothing.
		if (c.elided)
			ASSERT_TRUE(expected.endsWith(QChar(0x2026)));
		plain.setText(expected);
		// QImage compares pixel by pixel: the label must look just like a plain QLabel that was
		// handed the shortened text.
		EXPECT_EQ(shown, drawn(plain, QSize(c.width, 30)));
	}
}

} // namespace
