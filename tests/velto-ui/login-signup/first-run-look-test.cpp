// What a new user sees on the first run: each sign-in platform button shows
// a mark of its own beside its name, never over it, and every button of the
// main window shows more than its background.

#include "first-run-user.hpp"
#include "journal-records.hpp"
#include "program-entry.hpp"

#include "obs-app-engine.hpp"
#include "obs-app.hpp"

#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "main/main-window-services.hpp"
#include "velto-login/VTOLoginMainView.h"
#include "velto-login/ui/LoginBackgroundView.h"
#include "velto-login/ui/LoginCustomButton.h"
#include "velto-login/ui/VTOLoginView.h"
#include "velto-login/ui/VTOSelectLoginPlatformView.h"

#include <harness/test-env.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// The exit status of a run stopped by the 120-second timer; the test expects 0.
constexpr int k_timed_out = -1;
// Borders and rounded corners: what a button paints besides its content.
constexpr int k_edge = 3;

// Whether anything is painted besides a background: some line inside the
// edge holds two colours. A blank button, flat or with a vertical
// gradient, has one colour a line.
bool shows_content(const QImage &image)
{
	// Each pixel is compared with the first one inside the edge on its own row, not with the whole
	// image. A gradient from light at the top to dark at the bottom therefore counts as blank,
	// while a single differing pixel in a row counts as content.
	for (int y = k_edge; y < image.height() - k_edge; ++y)
		for (int x = k_edge + 1; x < image.width() - k_edge; ++x)
			if (image.pixel(x, y) != image.pixel(k_edge, y))
				return true;
	return false;
}

// Stands in for the background, which works as long as the background covers more pixels than any
// single colour of the content.
QRgb most_common_colour(const QImage &image)
{
	QHash<QRgb, int> counts;
	for (int y = 0; y < image.height(); ++y)
		for (int x = 0; x < image.width(); ++x)
			++counts[image.pixel(x, y)];
	QRgb best = 0;
	int most = -1;
	for (auto it = counts.cbegin(); it != counts.cend(); ++it)
		if (it.value() > most) {
			most = it.value();
			best = it.key();
		}
	return best;
}

// The box of what differs from the background inside the edge, in logical
// pixels of the widget.
QRect painted_box(const QImage &image)
{
	const QRgb background = most_common_colour(image);
	QRect box;
	for (int y = k_edge; y < image.height() - k_edge; ++y)
		for (int x = k_edge; x < image.width() - k_edge; ++x)
			if (image.pixel(x, y) != background)
				box |= QRect(x, y, 1, 1);
	// The image is in device pixels while widget geometry is in logical ones. At a ratio of 2,
	// columns 20 to 41 become 10 to 20, which can be compared with a child's geometry.
	const qreal ratio = image.devicePixelRatio();
	return QRect(QPoint(int(box.left() / ratio), int(box.top() / ratio)),
		     QPoint(int(box.right() / ratio), int(box.bottom() / ratio)));
}

// Builds the path from the outermost parent down to the widget, with the class name for widgets
// that have no object name, so that a blank button can be found from the failure text.
QString describe(const QWidget *widget)
{
	QStringList chain;
	for (const QWidget *w = widget; w; w = w->parentWidget())
		chain.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
							: w->objectName());
	return chain.join('/');
}

// One common format without transparency, so that comparing pixels and whole images compares
// colours only.
QImage grab(QWidget *widget)
{
	return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// An empty fault list alone could also mean that the check never ran; checked tells the two apart.
struct PlatformLook {
	bool checked = false;
	QStringList faults;
};

// The login window's platform page, once its buttons are laid out.
QList<LoginCustomButton *> shown_platform_buttons()
{
	VTOLoginMainView *window = vto::test::shownLoginWindow();
	if (!window)
		return {};
	const auto buttons = window->loginView()->backgroundPage()->selectPage()->findChildren<LoginCustomButton *>();
	// A single button that is hidden or narrower than 100 pixels makes the whole result empty,
	// which the caller takes as not ready and tries again at its next tick. No look is taken at a
	// half-laid-out page.
	for (LoginCustomButton *button : buttons)
		if (!button->isVisible() || button->width() < 100)
			return {};
	return buttons;
}

void check_platform_buttons(const QList<LoginCustomButton *> &buttons, PlatformLook &look)
{
	look.checked = true;
	QList<QImage> marks;
	for (LoginCustomButton *button : buttons) {
		const QString name = button->text();
		auto *icon = button->findChild<QLabel *>("picButtonLabel");
		if (!icon) {
			look.faults << name + ": no mark";
			continue;
		}
		const QImage mark = grab(icon);
		if (!shows_content(mark))
			look.faults << name + ": its mark is blank";
		// The fallback mark, drawn by the same label, for comparison.
		const QString own = icon->styleSheet();
		// The label draws the fallback at its own size, so the two grabs can be compared pixel by
		// pixel. Its own style sheet is put back straight after, before anything else is grabbed.
		icon->setStyleSheet(QStringLiteral("image: url(\":/resource/images/velto-login/login-default.svg\")"));
		const QImage fallback = grab(icon);
		icon->setStyleSheet(own);
		if (mark == fallback)
			look.faults << name + ": shows the fallback mark, not one of its own";
		for (int i = 0; i < marks.size(); ++i)
			if (marks[i] == mark)
				look.faults << name + ": the same mark as " + buttons[i]->text();
		marks << mark;

		// With the mark hidden, what remains painted inside the button is its name, and the box
		// measures the text alone. The mark is shown again before the button is left.
		icon->hide();
		const QRect text = painted_box(grab(button));
		icon->show();
		if (text.isEmpty())
			look.faults << name + ": no name is drawn";
		else if (text.intersects(icon->geometry()))
			look.faults << QStringLiteral("%1: the mark (%2,%3 %4x%5) covers the name (%6,%7 %8x%9)")
					       .arg(name)
					       .arg(icon->x())
					       .arg(icon->y())
					       .arg(icon->width())
					       .arg(icon->height())
					       .arg(text.x())
					       .arg(text.y())
					       .arg(text.width())
					       .arg(text.height());
	}
}

struct FrameLook {
	bool checked = false;
	QStringList checkedNames;
	QStringList blank;
};

void check_frame_buttons(VTOMainView *frame, FrameLook &look)
{
	look.checked = true;
	for (QAbstractButton *button : frame->findChildren<QAbstractButton *>()) {
		// At 6 pixels or less in either direction the two 3-pixel edges leave nothing inside to
		// judge, so such a button is skipped and not reported as blank.
		if (!button->isVisible() || button->width() <= 2 * k_edge || button->height() <= 2 * k_edge)
			continue;
		// Recorded before the verdict, so the test can show that the buttons it names were really
		// looked at and not passed over as hidden.
		look.checkedNames << button->objectName();
		if (!shows_content(grab(button)))
			look.blank << describe(button);
	}
}

bool startup_complete()
{
	// Reads the log again at each call, since the message appears while the program is running.
	return vto::test::indexOfMessageStartingWith(vto::test::runLogRecords(), "==== Startup complete ====") >= 0;
}

TEST(FirstRunLook, PlatformMarksStandBesideTheirNamesAndNoButtonOfTheMainWindowIsBlank)
{
	const QString settings = vto::test::makeTempDir("backend") + "/service-settings.ini";
	vto::test::FirstRunBackend backend(settings);
	ASSERT_TRUE(backend.address().startsWith("http://127.0.0.1:")) << backend.stop().toStdString();
	vto::test::prepareFirstRun(settings);
	vto::test::FirstRunSeen seen;
	PlatformLook platforms;
	FrameLook frameLook;
	set_main_window_factory([&](QWidget *parent) -> OBSBasic * {
		QTimer::singleShot(120s, qApp, [] { QCoreApplication::exit(k_timed_out); });
		auto *poll = new QTimer(qApp);
		// One timer drives the whole run in order: close any notice, check the platform buttons,
		// let the user sign in, then check the main window and close it. Each tick does what is
		// possible at that moment and leaves the rest to a later one.
		QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
			if (vto::test::closeShownNotice())
				return;
			if (!platforms.checked) {
				const QList<LoginCustomButton *> buttons = shown_platform_buttons();
				if (buttons.isEmpty())
					return;
				// Has to come before the user is created on the next line, because signing in
				// leaves the platform page. The check sets checked, so this branch runs once and
				// only one user is made.
				check_platform_buttons(buttons, platforms);
				new vto::test::FirstRunUser(seen, "look@example.com", "Look#First2024", qApp);
				return;
			}
			QPointer<VTOMainView> frame =
				App() ? qobject_cast<VTOMainView *>(App()->GetMainFrame()) : nullptr;
			// A visible frame is not enough: the buttons are judged only after start-up has logged
			// its completion.
			if (!frame || !frame->isVisible() || !startup_complete())
				return;
			// Deleted later, not at once, because this code is running inside the timer's own
			// signal.
			poll->deleteLater();
			check_frame_buttons(frame, frameLook);
			close_main_view(frame);
		});
		poll->start(200);
		return new VTOBasic(parent);
	});
	const int status = vto::test::runProgramEntry();

	EXPECT_EQ(status, 0);
	ASSERT_TRUE(platforms.checked) << "the platform page came up";
	EXPECT_TRUE(platforms.faults.isEmpty()) << platforms.faults.join('\n').toStdString();
	ASSERT_TRUE(frameLook.checked) << "the main window came up";
	// Guards against a pass with nothing checked: an empty list of blank buttons means something
	// only if these known buttons were among those examined.
	for (const char *name : {"menu", "close", "user", "settings", "audioMasterControl"})
		EXPECT_TRUE(frameLook.checkedNames.contains(name)) << name << " is shown";
	EXPECT_TRUE(frameLook.blank.isEmpty()) << "blank: " << frameLook.blank.join('\n').toStdString();
}

} // namespace
