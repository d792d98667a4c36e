// A web page docked into the main window (a custom browser dock, the chat
// and YouTube control docks) left the whole main window black: Qt composed it
// through OpenGL from then on and could not draw on the native windows it had
// made before the page came. Here a page is docked into a signed-in user's
// studio; what the screen shows of the main window, its preview and a
// recording made after must all stay whole.

#include "studio-pixels-fixture.hpp"

#include "main/VTOBasic.h"
#include "window-basic-preview.hpp"

#include <harness/test-env.h>
#include <libwebview/webview-process.h>

#include <QDockWidget>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace std::chrono_literals;

namespace output_pixels {
namespace {

// The colour source's own default colour, as the user leaves it.
const QColor k_docked_scene(0xD1, 0xD1, 0xD1);
const QColor k_page_colour(0x30, 0x60, 0xC0);

bool shownAs(const QColor &a, const QColor &b, int tolerance)
{
	return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
	       std::abs(a.blue() - b.blue()) <= tolerance;
}

class DockedPage : public StudioPixelsTest {
protected:
	void SetUp() override
	{
		// As the studio's start does, before its application object.
		vto_webview_prepare_process();
		StudioPixelsTest::SetUp();
	}
};

TEST_F(DockedPage, TheMainWindowItsPreviewAndARecordingStayWholeWithAPageDockedIn)
{
	startStudio("[SimpleOutput]\nFilePath=" + recordDir.toStdString() + "\n");
	ASSERT_FALSE(HasFatalFailure());
	VTOBasic *window = studio();

	ASSERT_TRUE(addSourceThroughDialogs(QStringLiteral("color_source"), QStringLiteral("Backdrop")));
	const QSize canvas = canvasSize();
	ASSERT_FALSE(canvas.isEmpty());
	const QList<Expected> scene{{QRect(QPoint(8, 8), canvas - QSize(16, 16)), k_docked_scene}};
	// Studio mode edits a copy: the program shows it after the transition.
	auto *apply = window->findChild<QPushButton *>(QStringLiteral("horApplyBtn"));
	ASSERT_NE(apply, nullptr);
	QTest::mouseClick(apply, Qt::LeftButton);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			OBSSource program = window->GetProgramSource();
			return program && obs_scene_find_source(obs_scene_from_source(program), "Backdrop") != nullptr;
		},
		10s));

	const QString page = vto::test::makeTempDir("page") + "/page.html";
	ASSERT_TRUE(vto::test::writeFile(
		page, "<html><body style=\"margin:0;background:#3060c0;height:100vh\"></body></html>"));
	window->appendExtraBrowserDock(QStringLiteral("Local page"), QUrl::fromLocalFile(page).toString(), QString(),
				       false);
	QDockWidget *dock = nullptr;
	for (QDockWidget *each : window->findChildren<QDockWidget *>(QStringLiteral("browserDock")))
		if (each->windowTitle() == QStringLiteral("Local page"))
			dock = each;
	ASSERT_NE(dock, nullptr);
	dock->setFloating(false);
	dock->show();
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			const QImage shown = vto::test::grabOnScreen(dock->widget());
			return !shown.isNull() && shownAs(shown.pixelColor(shown.rect().center()), k_page_colour, 8);
		},
		20s))
		<< "the docked page never showed on screen";

	// What the screen shows of the sources list beside it is what the list
	// draws (its dock's title takes its background from the window).
	auto *dockOfSources = window->findChild<QDockWidget *>(QStringLiteral("sourcesDock"));
	QWidget *sources = dockOfSources ? dockOfSources->widget() : nullptr;
	ASSERT_NE(sources, nullptr);
	double share = 1;
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			const QImage drawn = sources->grab().toImage().convertToFormat(QImage::Format_RGB888);
			const QImage shown = vto::test::grabOnScreen(sources);
			share = drawn.size() == shown.size() ? vto::test::differingShare(drawn, shown) : 1;
			return share < 0.02;
		},
		5s))
		<< "the sources list on screen differs from what it draws in " << share * 100 << "% of its pixels";

	auto *preview = window->findChild<OBSBasicPreview *>(QStringLiteral("preview"));
	ASSERT_NE(preview, nullptr);
	EXPECT_EQ(checkDisplay(preview, canvas, inset(scene, canvas.width() / 20)), "") << "the preview";

	const QString recorded = recordWithButton(framesPerSecond());
	EXPECT_EQ(checkFile(recorded, canvas, scene, framesPerSecond()), "") << "the recording";
}

} // namespace
} // namespace output_pixels
