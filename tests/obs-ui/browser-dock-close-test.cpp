// Browser docks across a whole start-up and the studio's close: both
// families restored before the layout, stored back at the close, their
// pages shut down, and an open dialog dropped without its edits.

#include "startup-fixture.hpp"

#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "velto-login/VTOLoginMainView.h"
#include "window-dock-browser.hpp"
#include "window-extra-browsers.hpp"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libwebview/webview-process.h>

#include <util/config-file.h>

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

using namespace std::chrono_literals;

namespace {

// Before the test main takes the environment the cases start from.
[[maybe_unused]] const bool g_process_prepared = [] {
	// The lambda is a namespace-scope initializer, so it runs during static initialization, ahead
	// of main().
	vto_webview_prepare_process();
	return true;
}();

class BrowserDockCloseTest : public startup_test::StartupTest {};

TEST_F(BrowserDockCloseTest, TheCloseStoresBothFamiliesEndsThePagesAndDropsTheOpenDialog)
{
	vto::test::LocalHttpServer server;
	ASSERT_GT(server.start(), 0);
	for (const char *path : {"/a", "/b"})
		server.route(path, [](const QHttpServerRequest &) {
			return QHttpServerResponse("text/html", "<html><body>dock</body></html>");
		});
	const QString a = server.baseUrl() + "/a";
	const QString b = server.baseUrl() + "/b";
	// The uuid goes in with braces and hyphens and is expected back as 32 bare hex digits; "z1"
	// below has neither and must come back unchanged.
	const QString custom = QStringLiteral("[{\"title\": \"Custom\", \"url\": \"%1\", \"uuid\": "
					      "\"{0F8FAD5B-D9CB-469F-A165-70867728950E}\"}]")
				       .arg(a);
	const QString cloud = QStringLiteral("[{\"title\": \"Cloud\", \"url\": \"%1\", \"uuid\": \"z1\"}]").arg(b);

	initApp();
	// Both lists have to be in the global config before OBSInit(), since the start-up restores the
	// docks from there.
	config_set_string(app->GlobalConfig(), "BasicWindow", "ExtraBrowserDocks", custom.toUtf8().constData());
	config_set_string(app->GlobalConfig(), "BasicWindow", "Zrb2bBrowserDocks", cloud.toUtf8().constData());
	config_set_bool(app->GlobalConfig(), "General", "WarnedAboutClosingDocks", true);
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	const bool initialized = app->OBSInit();
	// Cleared before the assertion, so that a failed start-up can't leave the forced answer behind
	// for later cases.
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
	ASSERT_TRUE(initialized);
	auto *window = qobject_cast<VTOBasic *>(app->GetMainWindow());
	ASSERT_NE(window, nullptr);
	QPointer<VTOMainView> frame = qobject_cast<VTOMainView *>(app->GetMainFrame());
	ASSERT_NE(frame.data(), nullptr);

	const QList<BrowserDock *> docks = window->findChildren<BrowserDock *>();
	// One dock for each configured entry, a custom one and a cloud one.
	ASSERT_EQ(docks.size(), 2);
	QList<QPointer<QCefWidget>> pages;
	// No saved layout: the reset parks them, floating and hidden.
	for (BrowserDock *dock : docks) {
		dock->show();
		// Held weakly, so that after the close a null pointer shows the page was destroyed.
		pages << dock->embeddedBrowser();
	}
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			int loads = 0;
			// Only the two dock paths count, so an extra request such as /favicon.ico can't end
			// the wait early.
			for (const auto &request : server.requests())
				loads += request.url.path() == "/a" || request.url.path() == "/b";
			return loads >= 2;
		},
		20s));

	auto *menuEntry = window->findChild<QAction *>(QStringLiteral("customBrowserDocksAction"));
	ASSERT_NE(menuEntry, nullptr);
	menuEntry->trigger();
	QPointer<OBSExtraBrowsers> dialog = window->findChild<OBSExtraBrowsers *>();
	ASSERT_NE(dialog.data(), nullptr);
	QCoreApplication::sendPostedEvents();
	// An edit the close must not apply.
	auto *delegate = qobject_cast<ExtraBrowsersDelegate *>(dialog->tableView()->itemDelegateForColumn(0));
	const QModelIndex cell = dialog->tableModel()->index(0, 0);
	// The test makes this editor itself, parented to the viewport, and so has to delete it before
	// the dialog goes; otherwise both the parent and the unique_ptr would free it.
	std::unique_ptr<QWidget> editor(
		delegate->createEditor(dialog->tableView()->viewport(), QStyleOptionViewItem(), cell));
	static_cast<QLineEdit *>(editor.get())->setText("Edited");
	ASSERT_TRUE(delegate->commitEditorText(static_cast<QLineEdit *>(editor.get())));
	editor.reset();

	window->getExitAction()->trigger();
	// The frame's deletion marks the end of the close, so the checks on the dialog, pages and file
	// come after it.
	ASSERT_TRUE(vto::test::waitUntil([&] { return frame.isNull(); }, 15s));
	EXPECT_TRUE(dialog.isNull());
	for (const auto &page : pages)
		EXPECT_TRUE(page.isNull());

	// Opened afresh from disk, because the app's own config object couldn't show that the close
	// wrote the file.
	ConfigFile global;
	ASSERT_EQ(global.Open(qPrintable(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/global.ini"),
			      CONFIG_OPEN_EXISTING),
		  CONFIG_SUCCESS);
	// An exact string match, key order and spacing included. The title is still "Custom", which
	// shows the committed "Edited" stayed in the dialog's model.
	EXPECT_EQ(QString::fromUtf8(config_get_string(global, "BasicWindow", "ExtraBrowserDocks")),
		  QStringLiteral(
			  "[{\"title\": \"Custom\", \"url\": \"%1\", \"uuid\": \"0F8FAD5BD9CB469FA16570867728950E\"}]")
			  .arg(a));
	EXPECT_EQ(QString::fromUtf8(config_get_string(global, "BasicWindow", "Zrb2bBrowserDocks")), cloud);
}

} // namespace
