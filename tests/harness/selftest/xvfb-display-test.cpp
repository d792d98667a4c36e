#include <harness/process.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QProcessEnvironment>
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

// A case of a process of its own that leaves the engine running: the
// harness shuts it down before the process ends, so that no engine thread
// draws on into the exit (where it crashed now and then, its display gone).
TEST(HarnessXvfb, AnEngineACaseLeftRunningIsShutDownBeforeItsProcessEnds)
{
	QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
	// Ours would otherwise make the child look like a death-test child of this process.
	env.remove("VTO_TEST_TEMP_ROOT");
	env.insert("VTO_SELFTEST_X_DISPLAY", qEnvironmentVariable("DISPLAY"));
	const ProcessResult run =
		runProcess(buildPath(VTO_SELFTEST_REPORT_CHILD),
			   {"--gtest_filter=HarnessReportChildEngine.LeavesTheEngineRunning"}, 30s, env);
	ASSERT_TRUE(run.started);
	EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
	EXPECT_TRUE(run.out.contains("vto-child:ENGINE_AT_EXIT=down")) << run.out.toStdString();
}

} // namespace
