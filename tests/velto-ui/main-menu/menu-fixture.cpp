/*
 * Starts the real main window against a local back end and drives it with steps run from the event
 * loop. SetUp() installs process-wide hooks and settings, which TearDown() takes out again, and
 * start() fills in the frame and studio pointers that the button helpers need. run() hands its
 * steps to a Script, whose timer moves on as each step succeeds, even while a menu or dialog runs
 * its own loop.
 */
#include "menu-fixture.hpp"

#include "common/VTOWebPageOpener.h"
#include "config-paths.hpp"
#include "widzardView/VTOLaunchWizardView.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libwebfetch/webfetch.h>
#include <libwebview/webview-process.h>

#include <QPushButton>
#include <QTest>
#include <QWindow>

using namespace std::chrono_literals;

namespace {

// The update check's dialogs show web pages: the page engine needs the
// process prepared before the first application object.
[[maybe_unused]] const bool g_menu_process_prepared = [] {
	vto_webview_prepare_process();
	return true;
}();

} // namespace

namespace menu_test {

Script::Script(std::vector<std::pair<const char *, Step>> list) : steps(std::move(list))
{
	connect(&poll, &QTimer::timeout, this, [this] {
		// Keeps a step from being entered again out of an event loop that it runs itself. The
		// script waits until the step returns, which is why clicks that open a modal menu are
		// queued.
		if (busy || done())
			return;
		busy = true;
		// On false the index stays put and the same step runs again at the next tick, 20 ms later.
		// A step must therefore bear being repeated until it succeeds.
		if (steps[next].second())
			++next;
		busy = false;
	});
	poll.start(20);
}

void MenuTest::SetUp()
{
	StartupTest::SetUp();
	vto_set_config_path(get_config_path);
	vto::http::setDefaultRequestHeadersFactory([] {
		QVariantMap headers;
		VTOBasic::getApiHeaders(headers, true);
		return headers;
	});
	ASSERT_GT(backend.start(), 0);
	const QString settings = vto::test::makeTempDir("service") + "/service-settings.ini";
	ASSERT_TRUE(backend.writeServiceSettings(settings));
	const QByteArray pages = QByteArray("[pages]\nproduct_site_url=") + k_site + "\nblog_kr_url=" + k_blog_kr +
				 "\nblog_en_url=" + k_blog_en + "\nobs_help_url=" + k_obs_help + "\n";
	// Written back together with what the back end put there, because useFile() selects a single
	// file for both.
	ASSERT_TRUE(vto::test::writeFile(settings, vto::test::readFile(settings) + pages));
	vto::settings::useFile(settings);
	vto::setWebPageOpener([this](const QUrl &url) {
		opened.push_back(url);
		return true;
	});
}

void MenuTest::TearDown()
{
	// The opener captures this fixture, so it is removed first. The back end is stopped last,
	// after the base class has finished its own tear-down.
	vto::setWebPageOpener({});
	StartupTest::TearDown();
	vto_set_config_path(nullptr);
	vto::http::setDefaultRequestHeadersFactory({});
	vto::settings::useFile({});
	backend.stop();
}

void MenuTest::start()
{
	startWindow(startup_test::k_small_video);
	if (HasFatalFailure())
		return;
	frame = qobject_cast<VTOMainView *>(app->GetMainFrame());
	studio = qobject_cast<VTOBasic *>(app->GetMainWindow());
	ASSERT_NE(frame.data(), nullptr);
	ASSERT_NE(studio.data(), nullptr);
	frame->resize(frame->minimumSize());
	frame->move(100, 100);
	frame->show();
	// The helpers send their events to the native window handle, which must exist and be exposed
	// before the first click.
	ASSERT_TRUE(vto::test::waitUntil([this] { return frame->windowHandle() && frame->windowHandle()->isExposed(); },
					 10s));
	if (VTOLaunchWizardView *wizard = VTOLaunchWizardView::existing())
		wizard->firstShow();
}

bool MenuTest::run(std::vector<std::pair<const char *, Script::Step>> steps, std::chrono::milliseconds bound)
{
	Script script(std::move(steps));
	const bool finished = vto::test::waitUntil([&] { return script.done(); }, bound);
	if (!finished)
		ADD_FAILURE() << "stuck at: " << script.current();
	return finished;
}

namespace {

QPoint menu_button_point(VTOMainView *frame)
{
	QPushButton *button = frame->getMenuButton();
	// The events go to the frame's window, so the point is given in its coordinates: a 31 by 21
	// button at (10, 4) is hit at (25, 14).
	return button->mapTo(frame, button->rect().center());
}

} // namespace

void MenuTest::pressMenuButton()
{
	QTest::mousePress(frame->windowHandle(), Qt::LeftButton, Qt::NoModifier, menu_button_point(frame));
}

void MenuTest::releaseMenuButton()
{
	QTest::mouseRelease(frame->windowHandle(), Qt::LeftButton, Qt::NoModifier, menu_button_point(frame));
}

void MenuTest::clickMenuButtonLater()
{
	// With the frame as context, the click is dropped if the frame is destroyed before the timer
	// fires.
	QTimer::singleShot(0, frame, [this] {
		pressMenuButton();
		releaseMenuButton();
	});
}

} // namespace menu_test
