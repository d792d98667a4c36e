// Browser docks with real pages: kept in the global configuration, first
// placement, closing and reopening, the Twitch pop-out script and detach.

#include "browser-dock-fixture.hpp"

#include "browser-test-app.hpp"
#include "obs-app.hpp"

#include <harness/test-env.h>
#include <libwidgetkit/VTODockTitle.h>

#include <QAction>
#include <QMenu>
#include <QRegularExpression>

using namespace std::chrono_literals;
using browser_dock_test::BrowserDockTest;
using browser_dock_test::hasLivePage;

namespace {

config_t *global()
{
	return App()->GlobalConfig();
}

// A key without a value reads as empty text.
QString stored(const char *key)
{
	const char *text = config_get_string(global(), "BasicWindow", key);
	return QString::fromUtf8(text ? text : "");
}

// Finds the action by its object name among the title bar's buttons. Null means the dock has
// another kind of title bar or no such button, so callers assert on the result before using it.
QAction *detachOf(QDockWidget *dock)
{
	auto *title = qobject_cast<VTODockTitle *>(dock->titleBarWidget());
	if (!title)
		return nullptr;
	for (QAction *action : title->GetAdvButtonActions())
		if (action->objectName() == QLatin1String("detachBtn"))
			return action;
	return nullptr;
}

} // namespace

// Follows a stored list through restore, page load and save. The first id comes back without
// braces and dashes but in its own letter case, and "abc" passes unchanged. The saved text is
// compared as a whole, so key order and spacing are part of what is checked.
TEST_F(BrowserDockTest, StoredDocksComeBackDockedWithTheirPagesAndGoBackInOrder)
{
	const QString text = QStringLiteral("[{\"title\": \"First\", \"url\": \"%1\", \"uuid\": "
					    "\"{0F8FAD5B-D9CB-469F-A165-70867728950E}\"}, {\"title\": \"Second\", "
					    "\"url\": \"%2\", \"uuid\": \"abc\"}]")
				     .arg(pageUrl("/a"), pageUrl("/b"));
	config_set_string(global(), "BasicWindow", "ExtraBrowserDocks", text.toUtf8().constData());
	window->restoreExtraBrowserDocks();
	showWindow();

	ASSERT_EQ(window->browserExtraDocks.size(), 2);
	EXPECT_EQ(window->browserExtraDockNames, QStringList({"First", "Second"}));
	EXPECT_EQ(window->browserExtraDockUrls, QStringList({pageUrl("/a"), pageUrl("/b")}));
	for (int i = 0; i < 2; ++i) {
		BrowserDock *dock = customDock(i);
		ASSERT_NE(dock, nullptr);
		// Both docks carry the same object name, so the uuid property is what tells one from the
		// other.
		EXPECT_EQ(dock->objectName(), "browserDock");
		EXPECT_FALSE(dock->isFloating());
		dock->show();
	}
	EXPECT_EQ(customDock(0)->property("uuid").toString(), "0F8FAD5BD9CB469FA16570867728950E");
	ASSERT_TRUE(vto::test::waitUntil([&] { return loadsOf("/a") == 1 && loadsOf("/b") == 1; }, 20s));

	window->storeExtraBrowserDocks();
	const QString expected = QStringLiteral("[{\"title\": \"First\", \"url\": \"%1\", \"uuid\": "
						"\"0F8FAD5BD9CB469FA16570867728950E\"}, {\"title\": \"Second\", "
						"\"url\": \"%2\", \"uuid\": \"abc\"}]")
					 .arg(pageUrl("/a"), pageUrl("/b"));
	EXPECT_EQ(stored("ExtraBrowserDocks"), expected);
	EXPECT_EQ(alerts, 0);
}

// The values are empty text, text that is not JSON, an object where a list belongs, a bare number
// and an empty list. Each goes to both keys, and neither family may gain a dock from it. Saving
// afterwards writes "[]", so the last value read does not matter to the next start.
TEST_F(BrowserDockTest, DamagedOrEmptyStoredValuesGiveNoDocksAndNoMessage)
{
	for (const char *value : {"", "not json [", "{\"title\": \"x\", \"url\": \"y\"}", "7", "[]"}) {
		config_set_string(global(), "BasicWindow", "ExtraBrowserDocks", value);
		config_set_string(global(), "BasicWindow", "Zrb2bBrowserDocks", value);
		window->restoreExtraBrowserDocks();
		window->restoreZrb2bBrowserDocks();
		EXPECT_TRUE(window->browserExtraDocks.isEmpty()) << value;
		EXPECT_TRUE(window->zrb2bBrowserDocks.isEmpty()) << value;
	}
	EXPECT_EQ(alerts, 0);
	window->storeExtraBrowserDocks();
	window->storeZrb2bBrowserDocks();
	EXPECT_EQ(stored("ExtraBrowserDocks"), "[]");
	EXPECT_EQ(stored("Zrb2bBrowserDocks"), "[]");
}

// The second element has no title and a number for its URL, yet it still becomes a dock with an
// empty name: a bad field does not drop the element. Generated ids are 32 lowercase hex digits and
// differ between the two docks. Saving must write the new id, or the dock would get another one at
// the next start.
TEST_F(BrowserDockTest, AnElementWithoutIdGetsANewOneThatTheNextSaveKeeps)
{
	const QString text =
		QStringLiteral("[{\"title\": \"NoId\", \"url\": \"%1\"}, {\"url\": 5}]").arg(pageUrl("/a"));
	config_set_string(global(), "BasicWindow", "ExtraBrowserDocks", text.toUtf8().constData());
	window->restoreExtraBrowserDocks();
	ASSERT_EQ(window->browserExtraDocks.size(), 2);
	const QString id = customDock(0)->property("uuid").toString();
	EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(id).hasMatch()) << id.toStdString();
	EXPECT_NE(customDock(1)->property("uuid").toString(), id);
	EXPECT_EQ(window->browserExtraDockNames, QStringList({"NoId", ""}));
	window->storeExtraBrowserDocks();
	EXPECT_TRUE(stored("ExtraBrowserDocks").contains("\"uuid\": \"" + id + "\""));
}

TEST_F(BrowserDockTest, BothFamiliesKeepTheirMenuGroupsAndComeBackAfterARestart)
{
	showWindow();
	window->appendExtraBrowserDock("Custom", pageUrl("/a"), "c1", false);
	BrowserDock *cloud = window->createBrowserDock("Cloud", pageUrl("/b"), "z1", false, QByteArray());
	ASSERT_NE(cloud, nullptr);
	ASSERT_EQ(window->zrb2bBrowserDocks.size(), 1);
	EXPECT_EQ(window->zrb2bBrowserDocks[0].get(), cloud);
	EXPECT_EQ(window->getZrb2bBrowserDockNames(), QStringList({"Cloud"}));
	EXPECT_EQ(window->getZrb2bBrowserDockUrls(), QStringList({pageUrl("/b")}));

	// Positions in the Docks menu show the grouping: custom separator, custom dock, cloud
	// separator, cloud dock. The cloud dock was added last, so this also shows that it went behind
	// its own separator.
	const QList<QAction *> entries = docksMenu()->actions();
	const qsizetype customSep = entries.indexOf(window->browserDocksSeparator.data());
	const qsizetype cloudSep = entries.indexOf(window->zrb2bDocksSeparator.data());
	const qsizetype customAt = entries.indexOf(customDock(0)->toggleViewAction());
	const qsizetype cloudAt = entries.indexOf(cloud->toggleViewAction());
	ASSERT_GE(customSep, 0);
	ASSERT_GE(cloudSep, 0);
	EXPECT_TRUE(customSep < customAt && customAt < cloudSep && cloudSep < cloudAt);

	// One dock floats and the other stays docked, so that a layout given back to the wrong dock
	// fails one of the last two checks.
	cloud->setFloating(true);
	cloud->move(window->mapToGlobal(QPoint(40, 40)));
	// The layout is saved while both docks are still there; taken after the removal below, it
	// would hold no place for the custom one.
	config_set_string(global(), "BasicWindow", "DockState", window->saveState().toBase64().constData());
	// The custom docks go, the cloud one stays.
	QPointer<BrowserDock> custom = customDock(0);
	// Both lists are stored before the removal, since a save after it would write an empty custom
	// list and leave nothing to restore.
	window->storeExtraBrowserDocks();
	window->storeZrb2bBrowserDocks();
	window->removeAllExtraBrowserDocks();
	EXPECT_TRUE(custom.isNull());
	EXPECT_TRUE(window->browserExtraDockNames.isEmpty());
	ASSERT_EQ(window->zrb2bBrowserDocks.size(), 1);

	// The window and the panel are both made anew while the application object stays, so the docks
	// can come back only from the global configuration.
	closeWindow();
	browser_test::releasePanel();
	browser_test::setPanel();
	openWindow();
	window->restoreExtraBrowserDocks();
	window->restoreZrb2bBrowserDocks();
	// Comes after both restores, because a saved layout can be applied only to docks the window
	// already has.
	window->RestoreDockState();
	ASSERT_EQ(window->browserExtraDocks.size(), 1);
	ASSERT_EQ(window->zrb2bBrowserDocks.size(), 1);
	EXPECT_EQ(customDock(0)->property("uuid").toString(), "c1");
	EXPECT_EQ(window->zrb2bBrowserDocks[0]->property("uuid").toString(), "z1");
	EXPECT_EQ(window->zrb2bBrowserDockNames, QStringList({"Cloud"}));
	EXPECT_EQ(window->browserExtraDockUrls, QStringList({pageUrl("/a")}));
	EXPECT_TRUE(window->zrb2bBrowserDocks[0]->isFloating()) << "cloud dock";
	EXPECT_FALSE(customDock(0)->isFloating()) << "custom dock";
}

TEST_F(BrowserDockTest, FirstPlacementIsTheHalfSizeDifferenceNeverNegative)
{
	struct Row {
		QSize main;
		QSize dock;
		QPoint offset;
	};
	// From the rule: |round(main / 2) - round(dock / 2)| on each axis.
	const Row rows[] = {
		{{1000, 700}, {460, 600}, {270, 50}}, // smaller: centred over the window
		{{300, 200}, {461, 601}, {81, 201}},  // larger: below and to the right
		{{401, 301}, {401, 301}, {0, 0}},
	};
	// Traced for the second row: half of 300 is 150 and half of 461 rounds to 231, a difference of
	// 81; half of 200 is 100 and half of 601 rounds to 301, a difference of 201. The window's own
	// position is then added, here (10, 20), giving (91, 221).
	for (const Row &row : rows)
		EXPECT_EQ(OBSBasic::firstDockPlace(QPoint(10, 20), row.main, row.dock), QPoint(10, 20) + row.offset)
			<< row.main.width() << "x" << row.main.height();

	showWindow();
	// The last argument asks for first placement: the dock comes up floating and visible, whereas
	// docks appended with false are not floated by the call. The expected place below uses the
	// dock's size as it is afterwards.
	window->appendExtraBrowserDock("New", pageUrl("/a"), OBSBasic::cleanDockId(QString()), true);
	BrowserDock *dock = customDock(0);
	ASSERT_NE(dock, nullptr);
	EXPECT_TRUE(dock->isFloating());
	EXPECT_TRUE(dock->isVisible());
	EXPECT_TRUE(dock->property("vis").toBool());
	EXPECT_EQ(dock->pos(),
		  OBSBasic::firstDockPlace(window->mapToGlobal(QPoint(0, 0)), window->size(), dock->size()));
}

// Our panels drop the page on shut-down: reopened, the dock used to stay blank.
TEST_F(BrowserDockTest, AClosedDockEndsItsPageAndTheDocksMenuBringsItBack)
{
	showWindow();
	window->appendExtraBrowserDock("Closable", pageUrl("/a"), "x1", false);
	BrowserDock *dock = customDock(0);
	dock->show();
	// The first load has to reach the server before the dock is closed; then a count of 2 later on
	// can come only from the reopening.
	ASSERT_TRUE(vto::test::waitUntil([&] { return loadsOf("/a") == 1; }, 20s));
	ASSERT_TRUE(hasLivePage(dock));

	dock->close();
	EXPECT_TRUE(dock->isHidden());
	EXPECT_FALSE(hasLivePage(dock));
	EXPECT_EQ(window->browserExtraDocks.size(), 1) << "closing hides, it does not delete";

	// Uses the action that the Docks menu holds for this dock. The page view is expected back as
	// soon as trigger returns, with no wait, while its request to the server may take longer.
	dock->toggleViewAction()->trigger();
	EXPECT_TRUE(dock->isVisible());
	EXPECT_TRUE(hasLivePage(dock));
	EXPECT_TRUE(vto::test::waitUntil([&] { return loadsOf("/a") == 2; }, 20s)) << "a new load at the fixture";
	EXPECT_EQ(dock->windowTitle(), "Closable");
}

TEST_F(BrowserDockTest, RemovingTheCustomDocksEndsTheirPagesOnly)
{
	showWindow();
	window->appendExtraBrowserDock("One", pageUrl("/a"), "r1", false);
	QPointer<QCefWidget> page = customDock(0)->embeddedBrowser();
	BrowserDock *cloud = window->createBrowserDock("Cloud", pageUrl("/b"), "r2", false, QByteArray());
	window->removeAllExtraBrowserDocks();
	// Checked without running the event loop: the page widget is already gone when the removal
	// returns, not at some later pass.
	EXPECT_TRUE(page.isNull());
	EXPECT_TRUE(hasLivePage(cloud));
}

// The channel name went into script as it stood: a "'" in the URL ran code.
TEST_F(BrowserDockTest, TwitchPopOutPagesGetTheChannelReferrerAndNothingElseDoes)
{
	const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
	// Makes the local server's address count as the Twitch site, so that these paths are tried on
	// pages the case serves itself.
	browser_test::useServiceSettings("[pages]\ntwitch_site_domain=" + host.toUtf8() + "\ntwitch_site_root=http://" +
					 host.toUtf8() + "/\n");
	struct Row {
		const char *path;
		QString title;
	};
	// Only the first row has the wanted form, /popout/, a name, then /dashboard/live. The others
	// have another first part, an empty name and a name with a quote in it, and their pages must
	// see no referrer.
	const Row rows[] = {
		{"/popout/some_name/dashboard/live", "http://" + host + "/some_name/dashboard/live"},
		{"/u/some_name/dashboard/live", "none"},
		{"/popout//dashboard/live", "none"},
		{"/popout/a'b/dashboard/live", "none"},
	};
	// The page copies its referrer into its title from a script in the head, so the pop-out script
	// has to be in place before the page's own scripts run for the title to show it.
	const QByteArray page = "<html><head><script>document.title = document.referrer || 'none';"
				"</script></head><body></body></html>";
	showWindow();
	int i = 0;
	for (const Row &row : rows) {
		// The quote may reach the server as it stands or as %27, so both forms are served. For the
		// other paths the two are the same text.
		for (QString path : {QString::fromUtf8(row.path), QString::fromUtf8(row.path).replace("'", "%27")})
			server.route(path, [page](const QHttpServerRequest &) {
				return QHttpServerResponse("text/html", page);
			});
		window->appendExtraBrowserDock("Twitch" + QString::number(i), "http://" + host + row.path,
					       "t" + QString::number(i), false);
		BrowserDock *dock = customDock(i++);
		QString title;
		QObject::connect(dock->embeddedBrowser(), &QCefWidget::titleChanged,
				 [&title](const QString &text) { title = text; });
		dock->show();
		// Titles reported along the way, such as the address, are passed over. The first row's
		// title ends the wait for the other rows too, so a referrer given to the wrong page fails
		// at the comparison instead of after 20 seconds.
		ASSERT_TRUE(vto::test::waitUntil([&] { return title == "none" || title == rows[0].title; }, 20s))
			<< row.path;
		EXPECT_EQ(title, row.title) << row.path;
	}
	// The name is only ever let in as a JSON string of Twitch's login alphabet.
	const QString root = "http://" + host + "/";
	// For the name ab_1 the referrer is the site root followed by ab_1/dashboard/live, so the
	// /popout/ part is dropped.
	EXPECT_EQ(twitch_popout_script("http://" + host + "/popout/ab_1/dashboard/live", host, root),
		  "Object.defineProperty(document, 'referrer', { get: () => \"" + root.toStdString() +
			  "ab_1/dashboard/live\"});");
	EXPECT_EQ(twitch_popout_script("http://" + host + "/popout/x');alert(1);('/dashboard/live", host, root), "");
	// Empty text means there is no script to run. The address is matched by letter case, so
	// /POPOUT/ does not count.
	EXPECT_EQ(twitch_popout_script("http://" + host + "/POPOUT/ab/dashboard/live", host, root), "");
}

// The id "{AB-CD}" arrives at the detach action as "ABCD", cleaned as the stored ids are. The same
// action works both ways: the first trigger floats the dock, the second docks it again.
TEST_F(BrowserDockTest, DetachFloatsTheDockAndDocksItBackAndTheLockDisablesIt)
{
	showWindow();
	window->appendExtraBrowserDock("Detachable", pageUrl("/a"), "{AB-CD}", false);
	BrowserDock *dock = customDock(0);
	dock->show();
	QAction *detach = detachOf(dock);
	ASSERT_NE(detach, nullptr);
	EXPECT_EQ(detach->property("uuid").toString(), "ABCD");
	EXPECT_TRUE(detach->isEnabled());
	detach->trigger();
	EXPECT_TRUE(dock->isFloating());
	detach->trigger();
	EXPECT_FALSE(dock->isFloating());

	lockAction()->setChecked(true);
	EXPECT_FALSE(detach->isEnabled());
	// This dock is appended while the lock is on, so its action has to start disabled rather than
	// wait for the next change of the lock. Taking the lock off must then enable both.
	window->appendExtraBrowserDock("Locked", pageUrl("/b"), "L1", false);
	QAction *lockedDetach = detachOf(customDock(1));
	ASSERT_NE(lockedDetach, nullptr);
	EXPECT_FALSE(lockedDetach->isEnabled());
	lockAction()->setChecked(false);
	EXPECT_TRUE(detach->isEnabled());
	EXPECT_TRUE(lockedDetach->isEnabled());
}
