#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <chrono>

using namespace std::chrono_literals;
using namespace vto::test;

namespace {

TEST(HarnessXvfb, WidgetIsShownAndGrabbedOnTheSharedDisplay)
{
	ASSERT_TRUE(qgetenv("DISPLAY").startsWith(':')) << qgetenv("DISPLAY").toStdString();
	ASSERT_EQ(app().platformName(), "xcb");

	QWidget widget;
	QPalette palette;
	palette.setColor(QPalette::Window, Qt::red);
	widget.setPalette(palette);
	widget.setAutoFillBackground(true);
	widget.setFixedSize(200, 150);
	widget.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, 5000));

	// Painting reaches the server a little after the expose.
	QImage grabbed;
	const bool red = waitUntil(
		[&] {
			grabbed = widget.screen()->grabWindow(widget.winId()).toImage();
			return !grabbed.isNull() && grabbed.pixelColor(grabbed.rect().center()) == QColor(Qt::red);
		},
		5s);
	EXPECT_TRUE(red) << "centre pixel: " << grabbed.pixelColor(grabbed.rect().center()).name().toStdString();
	EXPECT_EQ(grabbed.size(), widget.size() * widget.devicePixelRatio());
}

} // namespace
