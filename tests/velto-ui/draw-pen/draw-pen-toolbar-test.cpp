// The draw-pen tool bar: what its buttons set on the pen, which controls it
// enables, its popups and the records it sends to the local back end.

#include "frontend-api/VTOGeneralFrontendAPI.h"
#include "main/VTODrawPen/VTODrawPenMgr.h"
#include "main/VTODrawPen/VTODrawPenView.h"
#include "main/VTODrawPen/VTODrawPenWin.h"

#include <harness/test-env.h>
#include <host-api/analog.h>
#include <host-api/settings.h>
#include <velto-backend/backend.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

// What a button shows, cut from a picture of the widget it sits in.
QImage pictureOf(const QImage &shot, QWidget *root, QWidget *child)
{
	return shot.copy(QRect(child->mapTo(root, QPoint(0, 0)), child->size()));
}

// Pixels that stand out from the button's flat background, read at its
// corner, where no icon reaches.
int inkOf(const QImage &picture)
{
	const QColor background = picture.pixelColor(0, 0);
	int ink = 0;
	for (int y = 0; y < picture.height(); ++y)
		for (int x = 0; x < picture.width(); ++x) {
			const QColor c = picture.pixelColor(x, y);
			if (std::max({std::abs(c.red() - background.red()), std::abs(c.green() - background.green()),
				      std::abs(c.blue() - background.blue())}) > 40)
				++ink;
		}
	return ink;
}

// Pixels whose hue the test can tell apart despite antialiasing: a channel
// well above another.
int pixelsWhere(const QImage &picture, const std::function<bool(const QColor &)> &test)
{
	int count = 0;
	for (int y = 0; y < picture.height(); ++y)
		for (int x = 0; x < picture.width(); ++x)
			count += test(picture.pixelColor(x, y)) ? 1 : 0;
	return count;
}

bool accent(const QColor &c)
{
	return c.red() - c.blue() > 100 && c.green() - c.blue() > 100;
}

int brightest(const QImage &picture)
{
	int most = 0;
	for (int y = 0; y < picture.height(); ++y)
		for (int x = 0; x < picture.width(); ++x) {
			const QColor c = picture.pixelColor(x, y);
			most = std::max({most, c.red(), c.green(), c.blue()});
		}
	return most;
}

class DrawPenToolBar : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(settings));
		vto::settings::useFile(settings);
		vto_frontend_set_general_callbacks_internal(&api);
		pens()->resetTools();
		bar = std::make_unique<VTODrawPenView>();
		bar->resize(700, 44);
		bar->show();
		bar->refreshForScene(nullptr, true);
	}
	void TearDown() override
	{
		bar.reset();
		pens()->setScene(nullptr);
		pens()->removeAllScenes();
		pens()->resetTools();
		vto_frontend_clear_general_callbacks(&api);
		vto::settings::useFile({});
	}

	static VTODrawPenMgr *pens() { return VTODrawPenMgr::instance(); }
	QPushButton *button(const char *name) const { return bar->findChild<QPushButton *>(name); }
	QImage shot() const
	{
		// The layout and style changes the event loop would have applied.
		QCoreApplication::processEvents();
		return bar->grab().toImage();
	}
	QImage picture(const char *name) const { return pictureOf(shot(), bar.get(), button(name)); }

	// The "draw" values the back end received, once `last` has arrived and
	// nothing more has come for a while: the records are sent side by side,
	// and `last` may overtake one sent before it.
	QStringList drawRecords(const QString &last)
	{
		QStringList values;
		const auto received = [&] {
			values.clear();
			for (const auto &request : backend.requestsTo("/veltopc/behavior/drawpen"))
				values << request.json.value("draw").toString();
			return values;
		};
		const bool arrived = vto::test::waitUntil([&] { return received().contains(last); }, 10s);
		EXPECT_TRUE(arrived) << last.toStdString() << " never came: " << values.join(",").toStdString();
		vto::test::waitUntilQuiet([&] { return received().size(); }, 300ms, 5s);
		return values;
	}

	vto::backend::Backend backend;
	VTOGeneralFrontendAPI api;
	std::unique_ptr<VTODrawPenView> bar;
};

TEST_F(DrawPenToolBar, TheRubberDisablesWidthAndColourAndThePenEnablesThem)
{
	ASSERT_TRUE(button("pushButton_Pen")->isChecked()) << "the refresh checks the pen's tool";
	button("pushButton_Rubber")->click();
	EXPECT_EQ(pens()->toolType(), DrawPenToolRubber);
	EXPECT_FALSE(button("pushButton_Width")->isEnabled());
	EXPECT_FALSE(button("pushButton_Color")->isEnabled());
	button("pushButton_Pen")->click();
	EXPECT_EQ(pens()->toolType(), DrawPenToolPen);
	EXPECT_TRUE(button("pushButton_Width")->isEnabled());
	EXPECT_TRUE(button("pushButton_Color")->isEnabled());
	const QStringList records = drawRecords("Pen");
	EXPECT_TRUE(records.contains("Rubber"));
}

TEST_F(DrawPenToolBar, AShapeFromThePopupChecksTheShapeButtonAndIsReported)
{
	button("pushButton_ShapeOpen")->click();
	QWidget *popup = bar->shapePopup();
	ASSERT_NE(popup, nullptr);
	EXPECT_TRUE(popup->isVisible());
	EXPECT_EQ(popup->size(), QSize(162, 50));
	popup->findChild<QPushButton *>("shape_3")->click();
	EXPECT_FALSE(popup->isVisible());
	EXPECT_TRUE(button("pushButton_CurShape")->isChecked());
	EXPECT_EQ(pens()->toolType(), DrawPenToolShape);
	EXPECT_EQ(pens()->shapeType(), 3);
	EXPECT_EQ(button("pushButton_CurShape")->property("style").toInt(), 3);
	// No translations are loaded here: the key shows.
	EXPECT_EQ(button("pushButton_CurShape")->toolTip(), "drawpen.toolbar.round.toolTip");
	const QStringList records = drawRecords("Shape_3");
	// The button was checked with its previous shape before shape 3 was chosen.
	const qsizetype previous = records.lastIndexOf("Shape_0");
	EXPECT_NE(previous, -1);
	EXPECT_LT(previous, records.lastIndexOf("Shape_3"));
}

TEST_F(DrawPenToolBar, TheColourPopupOpensBelowItsButtonAndClosesOnAChoice)
{
	QPushButton *color = button("pushButton_Color");
	color->click();
	QWidget *popup = bar->colorPopup();
	ASSERT_NE(popup, nullptr);
	ASSERT_TRUE(popup->isVisible());
	EXPECT_EQ(popup->size(), QSize(190, 78));
	const QPoint corner = color->mapToGlobal(QPoint(0, color->height()));
	EXPECT_EQ(popup->pos(), QPoint(corner.x() - 81, corner.y() + 4));
	popup->findChild<QPushButton *>("color_5")->click();
	EXPECT_FALSE(popup->isVisible());
	EXPECT_FALSE(color->isChecked());
	EXPECT_EQ(pens()->color(), 0xFFFFFFFFu);
	EXPECT_EQ(color->property("style").toInt(), 5);
	drawRecords("Color_5");
}

TEST_F(DrawPenToolBar, EveryButtonAndEveryPopupChoiceShowsAPicture)
{
	const QImage bare = shot();
	int buttons = 0;
	for (QPushButton *b : bar->findChildren<QPushButton *>()) {
		if (!b->isVisibleTo(bar.get()))
			continue;
		++buttons;
		EXPECT_GE(inkOf(pictureOf(bare, bar.get(), b)), 8) << b->objectName().toStdString() << " is blank";
	}
	EXPECT_EQ(buttons, 12);

	const std::pair<const char *, QWidget *(VTODrawPenView::*)() const> openers[] = {
		{"pushButton_ShapeOpen", &VTODrawPenView::shapePopup},
		{"pushButton_Width", &VTODrawPenView::widthPopup},
		{"pushButton_Color", &VTODrawPenView::colorPopup},
	};
	for (const auto &[opener, popupOf] : openers) {
		button(opener)->click();
		QWidget *popup = (bar.get()->*popupOf)();
		ASSERT_NE(popup, nullptr) << opener;
		const QImage choices = popup->grab().toImage();
		const QList<QPushButton *> all = popup->findChildren<QPushButton *>();
		EXPECT_FALSE(all.isEmpty()) << opener;
		for (QPushButton *choice : all)
			EXPECT_GE(inkOf(pictureOf(choices, popup, choice)), 8)
				<< choice->objectName().toStdString() << " is blank";
		popup->hide();
	}
}

TEST_F(DrawPenToolBar, TheIconsFollowTheCheckedToolTheChoicesAndTheHiddenDrawing)
{
	// The checked tool is drawn in the accent colour, the others in grey.
	EXPECT_GT(pixelsWhere(picture("pushButton_Pen"), accent), 8);
	EXPECT_EQ(pixelsWhere(picture("pushButton_Highlighter"), accent), 0);
	button("pushButton_Highlighter")->click();
	EXPECT_EQ(pixelsWhere(picture("pushButton_Pen"), accent), 0);
	EXPECT_GT(pixelsWhere(picture("pushButton_Highlighter"), accent), 8);

	// The colour button shows the pen's colour.
	auto cyan = [](const QColor &c) { return c.green() - c.red() > 100 && c.blue() - c.red() > 100; };
	auto red = [](const QColor &c) { return c.red() - c.green() > 100 && c.red() - c.blue() > 100; };
	EXPECT_GT(pixelsWhere(picture("pushButton_Color"), cyan), 50);
	bar->colorGroupButtonChanged(6);
	EXPECT_EQ(pixelsWhere(picture("pushButton_Color"), cyan), 0);
	EXPECT_GT(pixelsWhere(picture("pushButton_Color"), red), 50);

	// A wider line, a bolder stroke; another shape, another picture.
	bar->widthGroupButtonChanged(0);
	const int thin = inkOf(picture("pushButton_Width"));
	bar->widthGroupButtonChanged(4);
	EXPECT_GT(inkOf(picture("pushButton_Width")), thin * 2);
	const QImage arrow = picture("pushButton_CurShape");
	bar->shapeGroupButtonChanged(2);
	EXPECT_NE(picture("pushButton_CurShape"), arrow);
	EXPECT_GT(pixelsWhere(picture("pushButton_CurShape"), accent), 8) << "the shape tool is checked now";

	// A hidden drawing dims every drawing control, the checked tool too, and
	// turns the eye.
	const QImage shown = picture("pushButton_Visible");
	button("pushButton_Visible")->click();
	ASSERT_FALSE(button("pushButton_Clear")->isEnabled());
	EXPECT_NE(picture("pushButton_Visible"), shown);
	for (const char *name : {"pushButton_CurShape", "pushButton_Pen", "pushButton_Clear", "pushButton_Undo",
				 "pushButton_Width", "pushButton_Color"}) {
		const QImage dimmed = picture(name);
		EXPECT_GE(inkOf(dimmed), 8) << name << " vanished";
		EXPECT_EQ(pixelsWhere(dimmed, accent), 0) << name;
		EXPECT_LT(brightest(dimmed), 0x80) << name << " is not dimmed";
	}
	// Without a scene the pen has no drawing to hide; a refresh reads it as shown.
	bar->refreshForScene(nullptr, false);
	EXPECT_EQ(picture("pushButton_Visible"), shown);
	EXPECT_GT(pixelsWhere(picture("pushButton_CurShape"), accent), 8);
}

} // namespace
