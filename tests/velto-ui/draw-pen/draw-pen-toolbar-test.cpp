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

#include <QPushButton>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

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

	// The "draw" values the back end received, once `last` has arrived.
	QStringList drawRecords(const QString &last)
	{
		QStringList values;
		const bool arrived = vto::test::waitUntil(
			[&] {
				values.clear();
				for (const auto &request : backend.requestsTo("/veltopc/behavior/drawpen"))
					values << request.json.value("draw").toString();
				return values.contains(last);
			},
			10s);
		EXPECT_TRUE(arrived) << last.toStdString() << " never came: " << values.join(",").toStdString();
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

} // namespace
