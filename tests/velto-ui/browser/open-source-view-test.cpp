// The licence notices window: the policy's stored page in its browser,
// shown once loaded, and Confirm or a close ending the modal run.

#include "browser-test-app.hpp"

#include "VTOPlatformApi/policy-fixture.hpp"
#include "common/VTOOpenSourceView.h"

#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libassetkit/assetkit.h>
#include <libwebview/browser.h>
#include <velto-backend/backend.h>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace std::chrono_literals;

namespace {

// Each case sets the stored licence path before it makes the window, then acts from a queued
// callback, because exec() blocks until the dialog ends. Every case that runs the dialog calls
// bound() first.
class OpenSourceViewTest : public testing::Test {
protected:
	void SetUp() override
	{
		browser_test::prepare();
		manager = VTOSyncServerManager::instance();
		manager->resetForTesting();
	}
	void TearDown() override { manager->resetForTesting(); }

	// Ends a run that would otherwise never end, so that the case fails
	// instead of hanging.
	static void bound(QDialog *dialog)
	{
		// The result 7 is neither Accepted (1) nor Rejected (0), so a run ended here fails
		// whichever result the case expects. With the dialog as context, the timer does nothing
		// once the dialog is gone.
		QTimer::singleShot(20000, dialog, [dialog] { dialog->done(7); });
	}

	VTOSyncServerManager *manager = nullptr;
};

TEST_F(OpenSourceViewTest, TheStoredPageShowsOnceLoadedAndConfirmEndsTheRun)
{
	// The blank in the file name takes the path through the conversion to a file URL, which is
	// compared below.
	const QString path = vto::test::makeTempDir("licence") + "/License 1.0.html";
	ASSERT_TRUE(vto::test::writeFile(path, "<html><body><p id='n'>GPL notices &amp; more</p></body></html>"));
	VTOSyncServerManagerTestPeer::license(manager) = path;

	VTOOpenSourceView view;
	bound(&view);
	EXPECT_EQ(view.size(), QSize(720, 458));
	// Equal minimum and maximum sizes are what fix the window at 720 by 458.
	EXPECT_EQ(view.minimumSize(), view.maximumSize()) << "not resizable";
	auto *confirm = view.findChild<QPushButton *>("confirmButton");
	ASSERT_TRUE(confirm);
	ASSERT_TRUE(view.browserWidget());
	vto::browser::IBrowser *page = vto::browser::browserOf(view.browserWidget());
	ASSERT_TRUE(page);

	QString text;
	// A zero timer fires only when an event loop runs, so this body starts inside exec(). A failed
	// ASSERT leaves just the lambda; Confirm is then never clicked and the bound ends the run with
	// 7.
	QTimer::singleShot(0, &view, [&] {
		auto *web = view.findChild<QWebEngineView *>();
		ASSERT_TRUE(web);
		EXPECT_FALSE(web->isVisible()) << "hidden until the page has loaded";
		ASSERT_TRUE(vto::test::waitUntil([&] { return web->isVisible(); }, 15s));
		EXPECT_EQ(page->url(), QUrl::fromLocalFile(path).toString());
		// The script's answer comes later through the callback, so the text is awaited before the
		// click. The page's &amp; reads back as a plain & because textContent gives decoded text.
		web->page()->runJavaScript("document.getElementById('n').textContent",
					   [&](const QVariant &value) { text = value.toString(); });
		ASSERT_TRUE(vto::test::waitUntil([&] { return !text.isEmpty(); }, 5s));
		confirm->click();
	});
	EXPECT_EQ(view.exec(), QDialog::Accepted);
	EXPECT_EQ(text, "GPL notices & more");
}

TEST_F(OpenSourceViewTest, WithoutAPageTheWindowStillOpensAndConfirmClosesIt)
{
	// An empty path stands for a policy without a licence page. The browser must still exist, with
	// an empty address.
	VTOSyncServerManagerTestPeer::license(manager).clear();
	VTOOpenSourceView view;
	bound(&view);
	vto::browser::IBrowser *page = vto::browser::browserOf(view.browserWidget());
	ASSERT_TRUE(page) << "an empty page on the dark area";
	QTimer::singleShot(0, &view, [&] {
		EXPECT_TRUE(view.isVisible());
		EXPECT_TRUE(page->url().isEmpty());
		view.findChild<QPushButton *>("confirmButton")->click();
	});
	EXPECT_EQ(view.exec(), QDialog::Accepted);
}

TEST_F(OpenSourceViewTest, ACloseRequestClosesThePageFirst)
{
	const QString path = vto::test::makeTempDir("licence") + "/License 1.0.html";
	ASSERT_TRUE(vto::test::writeFile(path, "<html><body>notices</body></html>"));
	VTOSyncServerManagerTestPeer::license(manager) = path;
	VTOOpenSourceView view;
	bound(&view);
	vto::browser::IBrowser *page = vto::browser::browserOf(view.browserWidget());
	ASSERT_TRUE(page);
	// QDialog turns a close into a rejection, hence Rejected below, where Confirm gives Accepted.
	QTimer::singleShot(0, &view, [&] { view.close(); });
	EXPECT_EQ(view.exec(), QDialog::Rejected);
	EXPECT_TRUE(page->url().isEmpty()) << "the page was closed";
	// Checked while the window object still exists, so the web view was removed by the close and
	// not by the window's destructor.
	EXPECT_EQ(view.findChild<QWebEngineView *>(), nullptr);
}

// The user's path: the local back end's library package downloaded as the
// studio does at start, then the window shows the licences it brought.
TEST_F(OpenSourceViewTest, TheLicencesOfTheLocalBackEndsLibraryShowInTheWindow)
{
	vto::backend::Backend backend;
	backend.setContentRoot(vto::test::runDir() + "/data/velto-backend/content");
	ASSERT_GT(backend.start(), 0);
	// The back end writes the settings that point the client at it, so it has to be running before
	// they are written, and they must be in use before the download begins.
	const QString settings = vto::test::makeTempDir("backend") + "/service-settings.ini";
	ASSERT_TRUE(backend.writeServiceSettings(settings));
	vto::settings::useFile(settings);
	// The settings file is a process-wide choice; it is put back to none so that later cases do
	// not look for this back end.
	vto::test::atCaseEnd([] { vto::settings::useFile({}); });
	// Keeps every outcome and not just the last, so the comparison with a single true fails on a
	// failed download and also on a second signal that came before the disconnect.
	std::vector<bool> outcomes;
	const QMetaObject::Connection done = QObject::connect(manager, &VTOSyncServerManager::libraryNeedUpdate,
							      manager, [&](bool ok) { outcomes.push_back(ok); });
	vto::rsm::getResourceManager()->downloadAll();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !outcomes.empty(); }, 15s));
	// The slot writes to a local vector while its context, the manager, lives on after the case.
	// It is cut here so that a later update cannot reach the vector.
	QObject::disconnect(done);
	ASSERT_EQ(outcomes, std::vector<bool>{true});
	// Checked before the window opens, so that a package without licences fails here and not as a
	// page that never shows.
	ASSERT_TRUE(QFileInfo(manager->getOpenSourceLicense()).isFile());

	VTOOpenSourceView view;
	bound(&view);
	QStringList headings;
	QTimer::singleShot(0, &view, [&] {
		auto *web = view.findChild<QWebEngineView *>();
		ASSERT_TRUE(web);
		ASSERT_TRUE(vto::test::waitUntil([&] { return web->isVisible(); }, 15s));
		// A separate flag marks the answer, because an empty list of headings is also a valid
		// answer and would look like none yet.
		bool read = false;
		web->page()->runJavaScript(
			"Array.from(document.querySelectorAll('h2')).map(function (h) { return h.textContent; })",
			[&](const QVariant &value) {
				headings = value.toStringList();
				read = true;
			});
		ASSERT_TRUE(vto::test::waitUntil([&] { return read; }, 5s));
		view.findChild<QPushButton *>("confirmButton")->click();
	});
	EXPECT_EQ(view.exec(), QDialog::Accepted);
	// contains() compares whole entries, so each name must be the full text of a heading and not
	// just a part of one.
	for (const char *name :
	     {"Qt 6 (Core, GUI, Widgets, Network, OpenGL, XML)", "libobs (OBS Studio)", "FFmpeg", "GPL-2"})
		EXPECT_TRUE(headings.contains(QString::fromLatin1(name)))
			<< name << " in " << headings.join(", ").toStdString();
}

} // namespace
