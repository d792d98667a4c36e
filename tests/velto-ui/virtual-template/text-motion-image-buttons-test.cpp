// The properties view's picture buttons: colour dots drawn from libobs
// colours, the initial check, and the state button's clicks.

#include "main/VTOPropertiesExtraUI.h"

#include <harness/test-env.h>

#include <QButtonGroup>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QColor centre_of(QWidget &widget)
{
	widget.resize(32, 32);
	QImage image(widget.size(), QImage::Format_ARGB32);
	image.fill(Qt::transparent);
	widget.render(&image);
	return image.pixelColor(16, 16);
}

TEST(TextMotionImageButtons, AColourDotIsOpaqueAndANonNumberIsBlack)
{
	vto::test::app();
	QButtonGroup group;
	const struct {
		const char *text;
		QColor expected;
	} cases[] = {{"255", QColor(255, 0, 0)}, {"4278255360", QColor(0, 255, 0)}, {"not a number", QColor(0, 0, 0)}};
	int id = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		BorderImageButton button(&group, 3, c.text, id, id == 0, false);
		EXPECT_EQ(group.button(id), &button);
		EXPECT_EQ(button.property("checked").toBool(), id == 0);
		EXPECT_EQ(button.isChecked(), id == 0);
		++id;
		EXPECT_EQ(centre_of(button), c.expected);
	}
}

TEST(TextMotionImageButtons, TheStateButtonClicksOnlyWhenReleasedInside)
{
	vto::test::app();
	int clicks = 0;
	CameraVirtualBackgroundStateButton button("Background", nullptr, [&] { ++clicks; });
	button.resize(120, 30);
	button.show();
	QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
	EXPECT_TRUE(button.property("pressed").toBool());
	QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(500, 10));
	EXPECT_FALSE(button.property("pressed").toBool());
	EXPECT_EQ(clicks, 0) << "released outside";
	QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
	EXPECT_EQ(clicks, 1);
}

} // namespace
