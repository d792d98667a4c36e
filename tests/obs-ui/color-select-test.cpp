// The source menu's colour strip: its recent row from the settings, the
// names and colours its owner finds the buttons by, and the selection ring.

#include "common/ColorSelectNew.h"

#include <harness/test-env.h>

#include <obs.hpp>

#include <gtest/gtest.h>

#include <QLayout>
#include <QMouseEvent>
#include <QTest>

#include <cstdlib>

namespace {

// Builds the settings shape that LoadRecentColors reads: an array "color-order" of objects, each
// with a "color" string. {"red", "#00ff00"} gives two entries in that order, and an empty list
// still sets the key, with an array of length 0.
OBSDataAutoRelease color_order(const QStringList &colors)
{
	OBSDataAutoRelease settings = obs_data_create();
	OBSDataArrayAutoRelease order = obs_data_array_create();
	for (const QString &color : colors) {
		OBSDataAutoRelease entry = obs_data_create();
		obs_data_set_string(entry, "color", color.toUtf8().constData());
		// The array takes a reference of its own, so the entry may be released at the end of each
		// round.
		obs_data_array_push_back(order, entry);
	}
	obs_data_set_array(settings, "color-order", order);
	return settings;
}

// Looks below recentColorWidget only, because the presets are ColorButtons too and a search from
// the picker would return both rows. The picker must already hold a widget of that name.
QList<ColorButton *> recent_buttons(const ColorSelectNew &picker)
{
	return picker.findChild<QWidget *>(QStringLiteral("recentColorWidget"))->findChildren<ColorButton *>();
}

class ColorSelectTest : public testing::Test {
protected:
	// Fetched while the fixture is constructed, since Qt needs its application object before a
	// test body creates the first widget.
	QApplication &app = vto::test::app();
};

TEST_F(ColorSelectTest, HasEightNumberedPresets)
{
	ColorSelectNew picker;
	for (int i = 1; i <= 8; ++i) {
		auto *preset = picker.findChild<ColorButton *>(QStringLiteral("preset%1").arg(i));
		ASSERT_TRUE(preset) << i;
		// A preset carries its number, 1 to 8, in bgColor, whereas a recent button carries a
		// colour text in the same property.
		EXPECT_EQ(preset->property("bgColor").toInt(), i);
	}
}

TEST_F(ColorSelectTest, NoRecentColoursLeaveTheRecentRowHidden)
{
	OBSDataAutoRelease none = obs_data_create();
	OBSDataAutoRelease empty = color_order({});
	// Two ways of having no recent colours: the key is absent, or it is there with an empty array.
	// Both must end in the same hidden row without buttons.
	for (obs_data_t *settings : {none.Get(), empty.Get()}) {
		ColorSelectNew picker;
		// Shown before loading, because isVisible() is false for any child of an unshown window
		// and the check below would then prove nothing.
		picker.show();
		picker.LoadRecentColors(settings);
		EXPECT_FALSE(picker.findChild<QWidget *>(QStringLiteral("recentColorWidget"))->isVisible());
		EXPECT_TRUE(recent_buttons(picker).isEmpty());
	}
}

TEST_F(ColorSelectTest, ThreeRecentColoursShowThreeButtonsAndFiveHiddenOnesThatKeepTheirRoom)
{
	ColorSelectNew picker;
	picker.resize(463, 80);
	picker.show();
	picker.LoadRecentColors(color_order({"#9e3737", "red", "#00ff00"}));
	// Lets the pending layout pass run, so that the widths read further down are final.
	QCoreApplication::processEvents();
	ASSERT_TRUE(picker.findChild<QWidget *>(QStringLiteral("recentColorWidget"))->isVisible());

	const QList<ColorButton *> buttons = recent_buttons(picker);
	ASSERT_EQ(buttons.size(), 8);
	struct Expected {
		const char *name;
		const char *color;
		const char *bgColor;
		bool visible;
	};
	// The second entry tells the two values apart: Color() gives "red" in its normal form
	// "#ff0000", while bgColor keeps the text as it was stored. The five unused places keep the
	// plain name ColorButton and black.
	const Expected expected[] = {
		{"custom1", "#9e3737", "#9e3737", true},      {"custom2", "#ff0000", "red", true},
		{"custom3", "#00ff00", "#00ff00", true},      {"ColorButton", "#000000", "#000000", false},
		{"ColorButton", "#000000", "#000000", false}, {"ColorButton", "#000000", "#000000", false},
		{"ColorButton", "#000000", "#000000", false}, {"ColorButton", "#000000", "#000000", false},
	};
	// Goes by layout position rather than by findChildren, since the test is about which place
	// each button takes.
	auto *layout = picker.findChild<QWidget *>(QStringLiteral("recentColorWidget"))->layout();
	for (int i = 0; i < 8; ++i) {
		auto *button = qobject_cast<ColorButton *>(layout->itemAt(i)->widget());
		ASSERT_TRUE(button) << i;
		EXPECT_EQ(button->objectName(), expected[i].name) << i;
		EXPECT_EQ(button->Color(), expected[i].color) << i;
		EXPECT_EQ(button->property("bgColor").toString(), expected[i].bgColor) << i;
		EXPECT_EQ(button->isVisible(), expected[i].visible) << i;
	}
	// The hidden ones still take their place: the visible three keep the
	// width they would have in a full row.
	const int visibleWidth = layout->itemAt(0)->widget()->width();
	ColorSelectNew full;
	full.resize(463, 80);
	full.show();
	full.LoadRecentColors(
		color_order({"#111111", "#222222", "#333333", "#444444", "#555555", "#666666", "#777777", "#888888"}));
	QCoreApplication::processEvents();
	EXPECT_EQ(
		full.findChild<QWidget *>(QStringLiteral("recentColorWidget"))->layout()->itemAt(0)->widget()->width(),
		visibleWidth);
}

TEST_F(ColorSelectTest, BothRowsAreDarkInTheSourceMenu)
{
	QWidget menu;
	menu.resize(300, 80);
	// The menu owns the picker and deletes it when the test ends.
	auto *picker = new ColorSelectNew(&menu);
	// As the source menu names it, after construction.
	picker->setObjectName(QStringLiteral("colorSelectWidget"));
	picker->resize(300, 80);
	picker->LoadRecentColors(color_order({"red"}));
	menu.show();
	QCoreApplication::processEvents();
	const QImage look = picker->grab().toImage();
	for (const char *row : {"recentColorWidget", "presetFrame"}) {
		const QWidget *widget = picker->findChild<QWidget *>(QString::fromLatin1(row));
		ASSERT_TRUE(widget) << row;
		// geometry() is relative to the row's parent, so the lookup in the picker's image takes
		// the rows to be its direct children. Three pixels in from the corner keeps clear of the
		// row's edge.
		EXPECT_EQ(look.pixelColor(widget->geometry().topLeft() + QPoint(3, 3)).name(), "#2d2d2d") << row;
	}
}

TEST_F(ColorSelectTest, TheSelectionRingIsPaintedOnlyWhileSelected)
{
	ColorButton button;
	button.resize(30, 30);
	button.SetColor(QStringLiteral("#379e37"));
	button.show();
	// Centre (15, 15): the pixel starting at 15 + r lies between the radii
	// r and r + 1. Antialiasing softens the edges by a shade.
	const auto near = [&](int dx, const char *expected) {
		// Grabs the button anew at each call, so the same lambda sees the look before and after
		// SetSelected. The index counts image pixels, so the radii hold at a device pixel ratio of
		// 1: dx 8 reads x = 23.
		const QColor seen = button.grab().toImage().pixelColor(15 + dx, 15);
		const QColor want(QString::fromLatin1(expected));
		return std::abs(seen.red() - want.red()) <= 8 && std::abs(seen.green() - want.green()) <= 8 &&
		       std::abs(seen.blue() - want.blue()) <= 8;
	};
	EXPECT_TRUE(near(0, "#379e37"));
	EXPECT_TRUE(near(8, "#ffffff")) << "the white rim";
	// Checked before selecting as well, so that the match after SetSelected(true) can only come
	// from the ring.
	EXPECT_FALSE(near(11, "#bababa"));

	button.SetSelected(true);
	EXPECT_TRUE(near(11, "#bababa")) << "the light ring";
	// The dark band between the white rim and the light ring, which keeps the two apart.
	EXPECT_TRUE(near(10, "#2d2d2d"));
	EXPECT_TRUE(near(0, "#379e37"));

	button.SetSelected(false);
	EXPECT_FALSE(near(11, "#bababa"));
}

TEST_F(ColorSelectTest, APressBetweenTheButtonsGoesNoFurther)
{
	QWidget host;
	auto *picker = new ColorSelectNew(&host);
	host.resize(463, 80);
	picker->resize(463, 80);
	host.show();
	QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), picker->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
			  Qt::LeftButton, Qt::NoModifier);
	// A Qt event starts out accepted, so the flag is cleared first. The host is a plain QWidget,
	// whose default handler ignores a press, so an accepted event afterwards means that the picker
	// took it.
	press.ignore();
	QCoreApplication::sendEvent(picker, &press);
	EXPECT_TRUE(press.isAccepted());
}

} // namespace
