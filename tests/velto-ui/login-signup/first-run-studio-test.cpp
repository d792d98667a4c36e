// Right after a new user signs up, studio mode (on by default) shows both of
// its panes on screen: the engine's picture of the preview and of the
// program, also while the "what's new" tips wait for their first click.

#include "first-run-user.hpp"
#include "program-entry.hpp"

#include "obs-app-engine.hpp"
#include "obs-app.hpp"
#include "qt-display.hpp"
#include "window-basic-preview.hpp"

#include "GuideTips/VTOGuideTipsFrame.h"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "main/main-window-services.hpp"
#include "velto-login/VTOLoginMainView.h"

#include <harness/test-env.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

using namespace std::chrono_literals;

namespace first_run_studio_test {
namespace {

constexpr int k_timed_out = -1;
// Half a second of frames at the default 30 per second: long past the tenth
// of a second after which the tips wait for their click.
constexpr uint64_t k_frames_after_tips = 15;
// What the engine clears each display with here, unlike any of the window.
const QColor k_clear(0x20, 0xA0, 0x40);

bool guide_tip_shown()
{
	for (QWidget *widget : QApplication::topLevelWidgets())
		if (qobject_cast<VTOGuideTipsFrame *>(widget) && widget->isVisible())
			return true;
	return false;
}

// A point of the screen no other window of ours lies over.
bool in_sight(const QPoint &global, const QWidget *frame)
{
	for (QWidget *top : QApplication::topLevelWidgets())
		if (top != frame && top->isVisible() && top->frameGeometry().contains(global))
			return false;
	return true;
}

struct PaneLook {
	int seen = 0;
	QStringList wrong;
};

// The corners of a display lie in its margin, outside the canvas, where the
// engine shows only its clear colour.
PaneLook look_at(const char *name, QWidget *display, const QWidget *frame, const QImage &screen)
{
	PaneLook look;
	const QRect inner = display->rect().adjusted(3, 3, -4, -4);
	for (const QPoint &corner : {inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()}) {
		const QPoint global = display->mapToGlobal(corner);
		if (!in_sight(global, frame))
			continue;
		++look.seen;
		const QColor c = screen.pixelColor(global * screen.devicePixelRatio());
		if (std::abs(c.red() - k_clear.red()) > 2 || std::abs(c.green() - k_clear.green()) > 2 ||
		    std::abs(c.blue() - k_clear.blue()) > 2)
			look.wrong << QStringLiteral("%1 at %2,%3: %4")
					      .arg(QString::fromLatin1(name))
					      .arg(global.x())
					      .arg(global.y())
					      .arg(c.name());
	}
	return look;
}

TEST(FirstRunStudio, BothPanesShowTheEnginesPictureWhileTheTipsWaitForTheirClick)
{
	const QString settings = vto::test::makeTempDir("backend") + "/service-settings.ini";
	vto::test::FirstRunBackend backend(settings);
	ASSERT_TRUE(backend.address().startsWith("http://127.0.0.1:")) << backend.stop().toStdString();
	vto::test::prepareFirstRun(settings);
	vto::test::FirstRunSeen seen;
	bool studio = false;
	bool tipsShown = false;
	bool checked = false;
	PaneLook preview;
	PaneLook program;
	uint64_t previewAtTips = 0;
	uint64_t programAtTips = 0;
	QElapsedTimer sinceRead;
	set_main_window_factory([&](QWidget *parent) -> OBSBasic * {
		QTimer::singleShot(120s, qApp, [] { QCoreApplication::exit(k_timed_out); });
		new vto::test::FirstRunUser(seen, "studio@example.com", "Studio#First2024", qApp);
		auto *poll = new QTimer(qApp);
		QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
			QPointer<VTOMainView> frame =
				App() ? qobject_cast<VTOMainView *>(App()->GetMainFrame()) : nullptr;
			OBSBasic *window = App() ? App()->GetMainWindow() : nullptr;
			if (!frame || !frame->isVisible() || !window)
				return;
			auto *previewDisplay = window->findChild<OBSBasicPreview *>(QStringLiteral("preview"));
			auto *programDisplay = qobject_cast<OBSQTDisplay *>(window->ProgramDisplay());
			if (!tipsShown) {
				if (!guide_tip_shown())
					return;
				tipsShown = true;
				studio = window->IsPreviewProgramMode() && programDisplay;
				if (!studio) {
					poll->deleteLater();
					close_main_view(frame);
					return;
				}
				previewDisplay->SetBackgroundColor(k_clear);
				programDisplay->SetBackgroundColor(k_clear);
				previewAtTips = window->PreviewFramesDrawn();
				programAtTips = window->ProgramFramesDrawn();
				return;
			}
			if (window->PreviewFramesDrawn() < previewAtTips + k_frames_after_tips ||
			    window->ProgramFramesDrawn() < programAtTips + k_frames_after_tips)
				return;
			const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
			preview = look_at("preview", previewDisplay, frame, screen);
			program = look_at("program", programDisplay, frame, screen);
			if (!checked)
				sinceRead.start();
			checked = true;
			// A wrong look may still be a frame on its way: read again for a
			// while, then say what was seen last.
			if ((!preview.wrong.isEmpty() || !program.wrong.isEmpty()) && sinceRead.elapsed() < 5000)
				return;
			poll->deleteLater();
			close_main_view(frame);
		});
		poll->start(100);
		return new VTOBasic(parent);
	});
	const int status = vto::test::runProgramEntry();

	EXPECT_EQ(status, 0);
	EXPECT_TRUE(seen.typed) << "the sign-up page came up";
	ASSERT_TRUE(tipsShown) << "the main window came up with its tips";
	ASSERT_TRUE(studio) << "studio mode is on by default";
	ASSERT_TRUE(checked) << "both panes drew";
	EXPECT_GT(preview.seen, 0) << "a corner of the preview is in sight";
	EXPECT_GT(program.seen, 0) << "a corner of the program is in sight";
	EXPECT_TRUE(preview.wrong.isEmpty() && program.wrong.isEmpty())
		<< (preview.wrong + program.wrong).join('\n').toStdString();
}

} // namespace
} // namespace first_run_studio_test
