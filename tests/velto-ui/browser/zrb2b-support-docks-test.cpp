// The cloud-B2B service's support links as browser docks, with real pages
// and the service's configuration from the local back end.

#include "browser-dock-fixture.hpp"

#include "VTOPlatformApi/zrb2b/VTOZRB2bBroSettingsItem.h"
#include "VTOPlatformApi/zrb2b/VTOZRB2bBrowserSettings.h"
#include "browser-test-app.hpp"
#include "frontend-api/VTOLoginUserInfo.h"
#include "journal-records.hpp"
#include "obs-app.hpp"
#include "velto-login/VTOLoginDataHandler.h"

#include <harness/test-env.h>
#include <libbasekit/network-state.h>
#include <velto-backend/backend.h>

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTranslator>
#include <QUrl>
#include <QWebEngineView>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using browser_dock_test::BrowserDockTest;

namespace {

const QString k_service_id = "svc-7";
const QString k_service = "Acme";

// Where the support links' link button opens pages, by scheme.
class OpenedUrls : public QObject {
	Q_OBJECT

public:
	std::vector<std::string> urls;

public slots:
	// QDesktopServices::setUrlHandler() finds this slot by its name, which is why the class needs
	// Q_OBJECT and the file includes its own moc output at the end.
	void open(const QUrl &url) { urls.push_back(url.toString().toStdString()); }
};

// The window's texts, as a locale file would give them.
class SupportTexts : public QTranslator {
public:
	// A QTranslator counts as empty until a file is loaded, and installTranslator() reports
	// failure for an empty one. This one has no file and answers from a table.
	bool isEmpty() const override { return false; }
	QString translate(const char *, const char *key, const char *, int) const override
	{
		static const QMap<QString, QString> texts{
			{"Zorpb2b.Browser.Settings.Selected", "%1 selected"},
			{"Zrb2b.Service.Disable.Status", "The service is off"},
			{"Zorpb2b.Browser.Settings.No.Network.Desc", "No network"},
		};
		// A key outside the table gives a null string. Qt takes that as no translation and goes on
		// to the next translator or the source text.
		return texts.value(QString::fromUtf8(key));
	}
};

} // namespace

class ZRB2BSupportDocksTest : public BrowserDockTest {
protected:
	void SetUp() override
	{
		BrowserDockTest::SetUp();
		ASSERT_GT(backend.start(), 0);
		// The settings can only be written after backend.start(), since the base URL is taken from
		// the running back end. The 5000 ms request timeout is below the 10 s that refresh()
		// waits, so a hanging request ends as a failure before the test gives up on it.
		browser_test::useServiceSettings("[backend]\nbase_url=" + backend.baseUrl().toUtf8() +
						 "\ngateway_key=" + vto::backend::testGatewayKey() +
						 "\nnet_request_timeout_ms=5000\n");
		vto::NetworkState::instance()->reportAvailability(true);
		// The service name becomes the prefix of the dock names: the link key "a" is expected as
		// "Acme_a" throughout these tests.
		VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"ZORP_service_id", k_service_id},
								      {"ZORP_service_name", k_service},
								      {"QUIB_SES", "QUIB_SES=ses-7"}});
		// The session id has to agree with the one in the QUIB_SES entry above.
		ASSERT_TRUE(backend.signInAs("b2b-user@example.com", "ses-7"));
		// Installed before the dialog is built, so that texts read during its construction already
		// come from the table.
		QCoreApplication::installTranslator(&texts);
		showWindow();
		dialog = new VTOZRB2bBrowserSettings();
	}

	void TearDown() override
	{
		// The pointer is null if the dialog was destroyed during the test, and deleting null does
		// nothing.
		delete dialog.data();
		QCoreApplication::removeTranslator(&texts);
		// The managers and the user info are singletons that outlive the fixture. Links, sign-in
		// data or service configuration left in them would reach the next test.
		VTOZRB2bBroSettingsManager::instance()->setItems({});
		VTOLoginUserInfo::instance()->setUserInfo({});
		VTOLoginDataHandler::instance()->getZRB2BServiceConfig() = {};
		// The offline case of the failed-refresh test switches the network off as its last step
		// and leaves it so; this line brings it back.
		vto::NetworkState::instance()->reportAvailability(true);
		// The handler object is local to one test, so the schemes are given back here, even when
		// that test stops early at an assertion.
		for (const char *scheme : {"http", "https", "file", "veltocast-app"})
			QDesktopServices::unsetUrlHandler(scheme);
		backend.stop();
		BrowserDockTest::TearDown();
	}

	// Each call replaces the service's whole configuration, so a link absent from the new object
	// counts as removed at the next refresh.
	void serve(const QJsonObject &links)
	{
		backend.setZrb2bServiceConfig(k_service_id,
					      QJsonObject{{"serviceId", k_service_id}, {"serviceSupportUrlPc", links}});
	}

	int configRequests() const { return int(backend.requestsTo(backend.zrb2bConfigPath(k_service_id)).size()); }

	// One refresh, waited for until its answer was handled (bounded).
	void refresh()
	{
		// The count taken before the click makes the final check independent of earlier refreshes.
		// Exactly one more request must have been sent, which also catches a refresh that never
		// started and so was never seen running. The assertions end only this helper, not the
		// calling test.
		const int before = configRequests();
		dialog->onRefreshButtonClicked();
		ASSERT_TRUE(vto::test::waitUntil([&] { return !dialog->isRefreshing(); }, 10s));
		ASSERT_EQ(configRequests(), before + 1);
	}

	// A cloud dock as the main window restores one (docked), then shown.
	BrowserDock *addDock(const QString &name, const QString &url)
	{
		BrowserDock *dock = window->createBrowserDock(name, url, QString(), false, QByteArray());
		dock->show();
		return dock;
	}

	// value() yields an empty pointer for an index past the end, so a dock that is not there comes
	// back as nullptr instead of failing inside the list.
	BrowserDock *dock(int i) const { return qobject_cast<BrowserDock *>(window->zrb2bBrowserDocks.value(i).get()); }

	QList<VTOZRB2bBroSettingsItem *> rows() const
	{
		QList<VTOZRB2bBroSettingsItem *> found;
		auto *list = dialog->findChild<QListWidget *>("listWidget");
		// Without a list widget the result is simply empty. An item that holds another kind of
		// widget would appear as a null entry, so the positions still match those of the list.
		for (int i = 0; list && i < list->count(); ++i)
			found.append(qobject_cast<VTOZRB2bBroSettingsItem *>(list->itemWidget(list->item(i))));
		return found;
	}

	static QAbstractButton *checkOf(VTOZRB2bBroSettingsItem *row)
	{
		return row->findChild<QPushButton *>("selectedBtn");
	}

	QWidget *page() const { return dialog->findChild<QStackedWidget *>("stackedWidget")->currentWidget(); }
	QLabel *label(const char *name) const { return dialog->findChild<QLabel *>(name); }

	// An empty result means there is no browser or view at all, while "about:blank" means a view
	// that was sent to a blank page; the tests depend on that difference. The requested address is
	// used because it does not depend on the load having finished.
	static std::string requestedUrl(BrowserDock *dock)
	{
		auto *view = dock && dock->embeddedBrowser() ? dock->embeddedBrowser()->findChild<QWebEngineView *>()
							     : nullptr;
		return view ? view->page()->requestedUrl().toString().toStdString() : std::string();
	}

	vto::backend::Backend backend;
	SupportTexts texts;
	// A guarded pointer, so the closing test can see whether the dialog was destroyed, and
	// TearDown() never deletes it twice.
	QPointer<VTOZRB2bBrowserSettings> dialog;
};

TEST_F(ZRB2BSupportDocksTest, LinksBecomeRowsAndDocksInKeyOrderWithTheirValuesAsText)
{
	// The address has the same path as link "a" and a query of 300 characters, which makes it far
	// wider than a row's address label may become.
	const QString longUrl = pageUrl("/a?") + QString(300, QLatin1Char('q'));
	serve(QJsonObject{
		{"b", pageUrl("/b")}, {"a", pageUrl("/a")}, {"n", 5}, {"h", 2.5}, {"t", true}, {"l", longUrl}});
	refresh();

	// The links are given as b, a, n, h, t, l, but QJsonObject keeps its keys sorted, so the rows
	// and docks come out as a, b, h, l, n, t.
	const QStringList names{"Acme_a", "Acme_b", "Acme_h", "Acme_l", "Acme_n", "Acme_t"};
	// Values that are not strings still produce an entry: the whole number 5 becomes "5", the
	// fraction 2.5 becomes "0" and true becomes an empty text.
	const QStringList urls{pageUrl("/a"), pageUrl("/b"), "0", longUrl, "5", ""};
	QStringList gotNames, gotUrls;
	for (const VTOZRB2bBroSettingsData &item : VTOZRB2bBroSettingsManager::instance()->getItems()) {
		gotNames << item.name;
		gotUrls << item.url;
		EXPECT_TRUE(item.selected) << "a link without a dock starts shown";
	}
	EXPECT_EQ(gotNames, names);
	EXPECT_EQ(gotUrls, urls);
	EXPECT_EQ(window->zrb2bBrowserDockNames, names);
	EXPECT_EQ(window->zrb2bBrowserDockUrls, urls);

	ASSERT_EQ(rows().size(), 6);
	for (int i = 0; i < 6; ++i) {
		SCOPED_TRACE(i);
		EXPECT_EQ(rows()[i]->findChild<QLabel *>("realNameLabel")->text(), names[i]);
		EXPECT_TRUE(checkOf(rows()[i])->isChecked());
		EXPECT_TRUE(dock(i)->isVisible());
	}
	QLabel *shortUrl = rows()[0]->findChild<QLabel *>("realUrlLabel");
	// A short address gets exactly the width of its text, while the 300-character one two lines
	// below is held at 423 pixels.
	EXPECT_EQ(shortUrl->maximumWidth(), shortUrl->fontMetrics().horizontalAdvance(pageUrl("/a")));
	EXPECT_EQ(rows()[3]->findChild<QLabel *>("realUrlLabel")->maximumWidth(), 423);
	EXPECT_EQ(page()->objectName(), "listPage");
	EXPECT_EQ(label("selectLabel")->text(), QString("6 selected"));
	// The long address has the first one's path: each web address loads once.
	const auto loads = [&](const QString &path, const QString &query) {
		int count = 0;
		// Path and query are compared separately, because "/a" and the long address differ only in
		// the query; counting by path alone would give 2 for both.
		for (const auto &request : server.requests())
			if (request.url.path() == path && request.url.query() == query)
				++count;
		return count;
	};
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return loads("/a", {}) == 1 && loads("/b", {}) == 1 && loads("/a", QString(300, 'q')) == 1; },
		20s))
		<< loads("/a", {}) << " " << loads("/b", {}) << " " << loads("/a", QString(300, 'q'));
}

TEST_F(ZRB2BSupportDocksTest, ThreeDocksAndOneLinkUpdateTheFirstAndRemoveTheOthers)
{
	QPointer<BrowserDock> first = addDock("Acme_a", pageUrl("/a"));
	QPointer<BrowserDock> second = addDock("Acme_x", pageUrl("/b"));
	QPointer<BrowserDock> third = addDock("Acme_y", pageUrl("/c"));
	// The first page must have loaded before the refresh. Only then does the final count of 1 for
	// "/a" show that the kept dock moved on to "/d" without loading its old page again.
	ASSERT_TRUE(vto::test::waitUntil([&] { return loadsOf("/a") == 1; }, 20s));
	serve(QJsonObject{{"a", pageUrl("/d")}});
	refresh();

	ASSERT_EQ(window->zrb2bBrowserDocks.size(), 1);
	EXPECT_EQ(dock(0), first.data()) << "the first dock is kept";
	EXPECT_EQ(window->zrb2bBrowserDockNames, QStringList{"Acme_a"});
	EXPECT_EQ(window->zrb2bBrowserDockUrls, QStringList{pageUrl("/d")});
	EXPECT_FALSE(first->isFloating()) << "its saved geometry is restored";
	// The guarded pointers turn null once the removed docks are really destroyed, which may happen
	// later than their removal from the window's list, hence the wait.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !second && !third; }, 5s));
	ASSERT_TRUE(vto::test::waitUntil([&] { return loadsOf("/d") == 1; }, 20s));
	EXPECT_EQ(loadsOf("/a"), 1);
}

TEST_F(ZRB2BSupportDocksTest, OneDockAndThreeLinksPlaceTheRenamedOneByTheWindowAndAddTwoFloating)
{
	// The dialog is moved away from the origin so that a dock placed relative to the screen
	// instead of the dialog would show a different position.
	dialog->move(120, 90);
	dialog->show();
	QPointer<BrowserDock> old = addDock("Acme_old", pageUrl("/a"));
	serve(QJsonObject{{"a", pageUrl("/b")}, {"b", pageUrl("/c")}, {"c", pageUrl("/d")}});
	refresh();

	ASSERT_EQ(window->zrb2bBrowserDocks.size(), 3);
	EXPECT_EQ(dock(0), old.data());
	EXPECT_EQ(window->zrb2bBrowserDockNames, QStringList({"Acme_a", "Acme_b", "Acme_c"}));
	EXPECT_EQ(old->toggleViewAction()->text(), "Acme_a");
	EXPECT_EQ(old->windowTitle(), "Acme_a");
	EXPECT_EQ(old->title(), "Acme_a");
	// No geometry was saved under the new name: beside the 848 by 570 window.
	EXPECT_TRUE(old->isFloating());
	EXPECT_EQ(old->size(), QSize(460, 600));
	// The offset 388 is 848 - 460, so the dock's right edge lines up with the dialog's. With the
	// dialog at (120, 90) the dock is expected at (508, 120).
	EXPECT_EQ(old->pos(), dialog->pos() + QPoint(388, 30));
	for (int i = 1; i < 3; ++i) {
		SCOPED_TRACE(i);
		BrowserDock *added = dock(i);
		ASSERT_NE(added, nullptr);
		EXPECT_TRUE(added->isFloating());
		EXPECT_TRUE(added->isVisible());
		EXPECT_EQ(added->size(), QSize(460, 600));
		// Centred on the main window.
		const QSize main = window->size();
		// 230 and 300 are half of the dock's 460 by 600. A main window of 1000 by 800 gives the
		// offset (270, 100). Since the absolute value is taken, one only 400 wide gives 30 and not
		// -30.
		EXPECT_EQ(added->pos(),
			  window->mapToGlobal(QPoint(0, 0)) + QPoint(std::abs(qRound(main.width() / 2.0) - 230),
								     std::abs(qRound(main.height() / 2.0) - 300)));
	}
	ASSERT_TRUE(vto::test::waitUntil([&] { return loadsOf("/b") == 1 && loadsOf("/c") == 1 && loadsOf("/d") == 1; },
					 20s));
}

TEST_F(ZRB2BSupportDocksTest, ALinkEqualToItsDockLeavesTheDockUntouched)
{
	BrowserDock *kept = addDock("Acme_a", pageUrl("/a"));
	kept->setFloating(true);
	// The geometry differs from the 460 by 600 that a newly placed dock gets, so any new placement
	// would be noticed.
	kept->setGeometry(300, 200, 320, 240);
	ASSERT_TRUE(vto::test::waitUntil([&] { return loadsOf("/a") == 1; }, 20s));
	// Read back instead of assumed, because the window system may adjust the geometry that was
	// asked for.
	const QRect before = kept->geometry();
	serve(QJsonObject{{"a", pageUrl("/a")}});
	refresh();

	EXPECT_EQ(dock(0), kept);
	EXPECT_EQ(kept->geometry(), before);
	EXPECT_TRUE(kept->isVisible());
	EXPECT_EQ(loadsOf("/a"), 1) << "not loaded again";
}

TEST_F(ZRB2BSupportDocksTest, ADockHiddenFromTheMenuShowsItsRowUncheckedAndStaysHidden)
{
	serve(QJsonObject{{"a", pageUrl("/a")}, {"b", pageUrl("/b")}});
	refresh();
	ASSERT_EQ(window->zrb2bBrowserDocks.size(), 2);
	// Triggers the same action the menu entry uses, so the dock is hidden behind the dialog's
	// back, after the rows were built as checked.
	dock(0)->toggleViewAction()->trigger();
	ASSERT_FALSE(dock(0)->isVisible());

	dialog->show();
	EXPECT_FALSE(checkOf(rows()[0])->isChecked());
	EXPECT_TRUE(checkOf(rows()[1])->isChecked());
	EXPECT_EQ(label("selectLabel")->text(), QString("1 selected"));

	// The links are unchanged here, so the refresh meets a dock that is equal to its link but
	// hidden, and must neither show it nor mark its row as selected.
	refresh();
	EXPECT_FALSE(VTOZRB2bBroSettingsManager::instance()->getItems()[0].selected);
	EXPECT_FALSE(dock(0)->isVisible()) << "a refresh keeps the user's choice";
	EXPECT_TRUE(dock(1)->isVisible());
	EXPECT_FALSE(checkOf(rows()[0])->isChecked());
}

TEST_F(ZRB2BSupportDocksTest, ApplyShowsTheLastCheckOfEachRow)
{
	BrowserDock *hidden = addDock("Acme_c", pageUrl("/c"));
	// Hidden before the refresh, so link "c" finds an existing hidden dock and its row starts
	// unchecked, while "a" and "b" get new docks and start checked.
	hidden->hide();
	serve(QJsonObject{{"a", pageUrl("/a")}, {"b", pageUrl("/b")}, {"c", pageUrl("/c")}});
	refresh();
	dialog->show();
	ASSERT_EQ(rows().size(), 3);
	ASSERT_FALSE(checkOf(rows()[2])->isChecked());

	struct Step {
		int row;
		bool checked;
	};
	// a: off and on again; b: off; c (hidden): on and off again.
	for (const Step &step : {Step{0, false}, Step{0, true}, Step{1, false}, Step{2, true}, Step{2, false}})
		checkOf(rows()[step.row])->setChecked(step.checked);
	// The rows start as on, on, off. The steps leave "a" on, "b" off and "c" off, so one is
	// selected although five changes were made.
	EXPECT_EQ(label("selectLabel")->text(), QString("1 selected"));
	EXPECT_TRUE(dock(1)->isVisible()) << "nothing changes before Apply";

	dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
	const bool expected[] = {true, false, false};
	for (int i = 0; i < 3; ++i) {
		SCOPED_TRACE(i);
		// The visibility, the menu check, the "vis" property and the manager's flag are separate
		// records of one choice. Apply has to bring all four to the same value for each row.
		EXPECT_EQ(dock(i)->isVisible(), expected[i]);
		EXPECT_EQ(dock(i)->toggleViewAction()->isChecked(), expected[i]);
		EXPECT_EQ(dock(i)->property("vis").toBool(), expected[i]);
		EXPECT_EQ(VTOZRB2bBroSettingsManager::instance()->getItems()[i].selected, expected[i]);
	}
	EXPECT_TRUE(dialog->isVisible()) << "Apply keeps the window open";
}

TEST_F(ZRB2BSupportDocksTest, ThreeRefreshesWhileOneRunsSendOneRequest)
{
	backend.script(backend.zrb2bConfigPath(k_service_id),
		       {{200, R"({"serviceSupportUrlPc":{"a":")" + pageUrl("/a").toUtf8() + R"("}})", 700}});
	// The three calls follow each other without a return to the event loop, so the first request
	// is still unanswered when the second and third arrive.
	dialog->onRefreshButtonClicked();
	dialog->onRefreshButtonClicked();
	dialog->onRefreshButtonClicked();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !dialog->isRefreshing(); }, 10s));

	EXPECT_EQ(configRequests(), 1);
	int duplicates = 0;
	for (const auto &record : vto::test::journalRecords())
		duplicates += record.value("message", "") ==
			      "The refresh browser settings urls request already exists, avoid duplicate request.";
	// Three clicks less the one that sent the request leaves two that were turned away with a
	// record.
	EXPECT_EQ(duplicates, 2);
	EXPECT_EQ(window->zrb2bBrowserDockNames, QStringList{"Acme_a"});
}

TEST_F(ZRB2BSupportDocksTest, AFailedRefreshShowsWhyAndKeepsTheRowsAndDocks)
{
	// A successful refresh comes first, so there are rows and docks that the failures below could
	// damage.
	serve(QJsonObject{{"a", pageUrl("/a")}, {"b", pageUrl("/b")}});
	refresh();
	ASSERT_EQ(rows().size(), 2);
	struct Case {
		const char *what;
		std::optional<vto::backend::ScriptedReply> reply; // none: offline
		const char *text;
	};
	const Case cases[] = {
		{"a disabled service", vto::backend::ScriptedReply{400, R"({"code":26001,"message":"stopped"})"},
		 "The service is off"},
		{"another failure", vto::backend::ScriptedReply{500, R"({"code":-1})"}, "No network"},
		{"offline", std::nullopt, "No network"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// The last two cases expect the same text. Clearing the label first keeps a text left by
		// the previous case from passing for a new one.
		label("noNetworkLabel")->clear();
		const int before = configRequests();
		if (c.reply) {
			backend.script(backend.zrb2bConfigPath(k_service_id), {*c.reply});
			refresh();
		} else {
			vto::NetworkState::instance()->reportAvailability(false);
			// Clicked directly, because the refresh() helper insists on one more request and
			// offline there must be none. This case stands last since it leaves the network
			// reported as down.
			dialog->onRefreshButtonClicked();
			EXPECT_EQ(configRequests(), before) << "nothing is asked offline";
		}
		EXPECT_EQ(page()->objectName(), "noNetworkPage");
		EXPECT_EQ(label("noNetworkLabel")->text(), QString(c.text));
		EXPECT_TRUE(label("selectLabel")->isHidden());
		// Only the page shown in the stack changes. The list with its rows stays filled
		// underneath, ready for the next successful refresh.
		EXPECT_EQ(rows().size(), 2);
		EXPECT_EQ(window->zrb2bBrowserDockNames, QStringList({"Acme_a", "Acme_b"}));
		EXPECT_TRUE(dock(0)->isVisible());
	}
}

TEST_F(ZRB2BSupportDocksTest, ALinkThatIsNoWebAddressIsListedButNeverOpenedNorLoaded)
{
	OpenedUrls opened;
	// All four schemes are caught, so even an address that was wrongly let through would be
	// recorded in opened.urls and not start a real application.
	for (const char *scheme : {"http", "https", "file", "veltocast-app"})
		QDesktopServices::setUrlHandler(scheme, &opened, "open");
	const QString file = QUrl::fromLocalFile(vto::test::makeTempDir("page") + "/page.html").toString();
	serve(QJsonObject{{"a", pageUrl("/a")}, {"f", file}, {"n", 5}, {"x", "veltocast-app://run"}});
	refresh();

	ASSERT_EQ(rows().size(), 4);
	for (VTOZRB2bBroSettingsItem *row : rows())
		row->findChild<QPushButton *>("linkBtn")->click();
	// Four buttons were clicked, yet only the http address of "a" may reach a handler.
	EXPECT_EQ(opened.urls, std::vector<std::string>{pageUrl("/a").toStdString()});
	EXPECT_EQ(window->zrb2bBrowserDockUrls, QStringList({pageUrl("/a"), file, "5", "veltocast-app://run"}))
		<< "the values stay listed";
	// Docks 1 to 3 belong to the links "f", "n" and "x". They exist and are visible, but their
	// views are sent to the blank page and not to the listed value.
	for (int i = 1; i < 4; ++i) {
		SCOPED_TRACE(i);
		EXPECT_EQ(requestedUrl(dock(i)), "about:blank");
		EXPECT_TRUE(dock(i)->isVisible());
	}

	// A dock whose link turns into a file address leaves its page.
	serve(QJsonObject{{"a", file}, {"f", file}, {"n", 5}, {"x", "veltocast-app://run"}});
	refresh();
	EXPECT_EQ(window->zrb2bBrowserDockUrls.value(0), file);
	EXPECT_EQ(requestedUrl(dock(0)), "about:blank");
	EXPECT_NE(dock(0)->currentUrl(), file.toStdString());

	int logged = 0;
	// The journal is counted over the whole test. In the second refresh "f", "n" and "x" are equal
	// to their docks, so only "a", now a file address, adds a record for pointing a dock.
	for (const auto &record : vto::test::journalRecords())
		logged += QString::fromStdString(record.value("message", "")).contains("http or https address");
	EXPECT_EQ(logged, 3 + 3 + 1) << "three links opened, three docks created, one dock pointed";
}

TEST_F(ZRB2BSupportDocksTest, AStoredCloudDockWithAFileAddressComesBackBlankAndKeepsItsValue)
{
	const QString file = QUrl::fromLocalFile(vto::test::makeTempDir("page") + "/page.html").toString();
	// Both values go into one arg() call, which fills the places in a single pass; a percent
	// sequence inside the file address is therefore not taken for another placeholder.
	const QString stored = QStringLiteral("[{\"title\": \"Acme_f\", \"url\": \"%1\", \"uuid\": \"f1\"}, "
					      "{\"title\": \"Acme_a\", \"url\": \"%2\", \"uuid\": \"a1\"}]")
				       .arg(file, pageUrl("/a"));
	// The entry has to be in the configuration before restoreZrb2bBrowserDocks() is called, since
	// that is where the window takes its stored docks from.
	config_set_string(App()->GlobalConfig(), "BasicWindow", "Zrb2bBrowserDocks", stored.toUtf8().constData());
	window->restoreZrb2bBrowserDocks();
	ASSERT_EQ(window->zrb2bBrowserDocks.size(), 2);
	for (int i = 0; i < 2; ++i)
		dock(i)->show();

	EXPECT_EQ(window->zrb2bBrowserDockUrls, QStringList({file, pageUrl("/a")}));
	EXPECT_EQ(requestedUrl(dock(0)), "about:blank");
	ASSERT_TRUE(vto::test::waitUntil([&] { return loadsOf("/a") == 1; }, 20s));
}

TEST_F(ZRB2BSupportDocksTest, NoLinksRemoveEveryDockAndShowTheEmptyPage)
{
	addDock("Acme_a", pageUrl("/a"));
	// There are two ways to have no links: the key is missing, or its value is a text where an
	// object is expected. The first round removes the dock; the second shows that the wrong type
	// is handled like an absent one.
	for (const QJsonObject &config : {QJsonObject{{"serviceId", k_service_id}},
					  QJsonObject{{"serviceId", k_service_id}, {"serviceSupportUrlPc", "x"}}}) {
		backend.setZrb2bServiceConfig(k_service_id, config);
		refresh();
		EXPECT_TRUE(window->zrb2bBrowserDocks.isEmpty());
		EXPECT_EQ(page()->objectName(), "noContentPage");
		EXPECT_TRUE(rows().isEmpty());
	}
}

TEST_F(ZRB2BSupportDocksTest, TheServiceLogoIsTwentyTwoPixelsHighAndAMissingOneHidesItsRow)
{
	QLabel *logo = label("logo");
	QWidget *row = dialog->findChild<QWidget *>("logoWidget");
	dialog->show();
	const QString path = VTOLoginDataHandler::instance()->getZRB2BServiceOutroPath();
	ASSERT_FALSE(path.isEmpty());
	// A logo left at this path by an earlier run would make the row appear, so the missing case
	// starts by removing it.
	QFile::remove(path);
	serve(QJsonObject{});
	refresh();
	EXPECT_TRUE(row->isHidden());

	ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
	QImage outro(300, 100, QImage::Format_ARGB32);
	outro.fill(Qt::red);
	ASSERT_TRUE(outro.save(path, "PNG"));
	refresh();
	EXPECT_FALSE(row->isHidden());
	// The picture is 300 by 100. At a height of 22 its width is 300 * 22 / 100 = 66, and the
	// pixmap holds four times that in each direction, 264 by 88.
	EXPECT_EQ(logo->minimumWidth(), 66);
	EXPECT_EQ(logo->maximumWidth(), 66);
	EXPECT_EQ(logo->pixmap().size(), QSize(264, 88));
	QFile::remove(path);
}

TEST_F(ZRB2BSupportDocksTest, TheMainFramesFirstShowReconcilesTheDocksOnce)
{
	addDock("Acme_gone", pageUrl("/e"));
	serve(QJsonObject{{"a", pageUrl("/a")}});
	// The main window creates a settings window of its own. It is this one, not the fixture's
	// dialog, whose refresh is waited for below.
	window->createZrb2bBrowserSettings();
	auto *settings = qobject_cast<VTOZRB2bBrowserSettings *>(window->browserSettingsWindow());
	ASSERT_NE(settings, nullptr);
	// The slot is called by name, and invokeMethod() returns false if there is no such slot, which
	// the assertion catches. The second round must not send another request.
	for (int show = 0; show < 2; ++show)
		ASSERT_TRUE(QMetaObject::invokeMethod(window, "OnMainViewShow", Q_ARG(bool, true)));
	ASSERT_TRUE(vto::test::waitUntil([&] { return !settings->isRefreshing(); }, 10s));

	EXPECT_EQ(configRequests(), 1) << "the first show only";
	EXPECT_EQ(window->zrb2bBrowserDockNames, QStringList{"Acme_a"});
	EXPECT_EQ(window->zrb2bBrowserDockUrls, QStringList{pageUrl("/a")});
}

TEST_F(ZRB2BSupportDocksTest, ClosingHidesTheWindowAndTheNextShowHasItsRows)
{
	serve(QJsonObject{{"a", pageUrl("/a")}});
	refresh();
	dialog->show();
	// Two ways of closing are tried, the Cancel button here and close() below; each must only hide
	// the window, so its rows survive without a new refresh.
	dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
	EXPECT_FALSE(dialog->isVisible());
	dialog->show();
	ASSERT_FALSE(dialog.isNull()) << "closing never destroys it";
	dialog->close();
	EXPECT_FALSE(dialog->isVisible());
	ASSERT_FALSE(dialog.isNull());
	dialog->show();
	EXPECT_EQ(rows().size(), 1);
	EXPECT_EQ(page()->objectName(), "listPage");
}

// Both parts are needed: "https:help.invalid" has the scheme but no host, and "//help.invalid/faq"
// has a host but no scheme. The case of the scheme does not matter.
TEST(ZRB2BSupportLinks, OnlyHttpAndHttpsAddressesWithAHostAreWebAddresses)
{
	const struct {
		const char *url;
		bool web;
	} cases[] = {
		{"https://help.invalid/faq?x=1", true},
		{"HTTP://help.invalid", true},
		{"http://127.0.0.1:8080/a", true},
		{"file:///etc/passwd", false},
		{"5", false},
		{"", false},
		{"javascript:alert(1)", false},
		{"veltocast-app://run", false},
		{"http://", false},
		{"https:help.invalid", false},
		{"//help.invalid/faq", false},
	};
	for (const auto &c : cases)
		EXPECT_EQ(vto_zrb2b_is_web_address(c.url), c.web) << c.url;
}

TEST(ZRB2BSupportLinks, SelectionsFindTheFirstEntryByNameAndAddressAndTheLastRecordDecides)
{
	VTOZRB2bBroSettingsManager *manager = VTOZRB2bBroSettingsManager::instance();
	manager->setItems({{"S_a", "https://a.invalid", true},
			   {"S_a", "https://other.invalid", true},
			   {"S_b", "https://b.invalid", false},
			   {"S_a", "https://a.invalid", true}});
	// The first record clears entry 0 and leaves the equal entry 3 alone. The three records for
	// "S_b" are applied in turn and end at true. "S_c" shares only its address with an entry, so
	// it changes nothing.
	manager->applySelections({{"S_a", "https://a.invalid", false},
				  {"S_b", "https://b.invalid", true},
				  {"S_b", "https://b.invalid", false},
				  {"S_b", "https://b.invalid", true},
				  {"S_c", "https://a.invalid", false}});
	std::vector<bool> flags;
	for (const VTOZRB2bBroSettingsData &item : manager->getItems())
		flags.push_back(item.selected);
	EXPECT_EQ(flags, (std::vector<bool>{false, true, true, true}))
		<< "a name alone or an address alone finds nothing; only the first equal entry changes";
	// Entries 1, 2 and 3 are left, in the order of the full list; entry 0 is gone because its flag
	// was cleared.
	const QList<VTOZRB2bBroSettingsData> shown = manager->getItemsBySelected(true);
	ASSERT_EQ(shown.size(), 3);
	EXPECT_EQ(shown[0].url, "https://other.invalid");
	EXPECT_EQ(shown[1].name, "S_b");
	// This test has no fixture to clean up after it, so it empties the shared manager itself.
	manager->setItems({});
}

#include "zrb2b-support-docks-test.moc"
