// The reaction-sticker panel under X against a local catalogue: the
// category bar, a click that fetches, prepares and hands on a sticker, a
// second click while it loads, a failed download, and a catalogue without
// groups.

#include "common/VTOToastMsgFrame.h"
#include "giphy/giphy-test-support.hpp"
#include "locale.hpp"
#include "sticker-test-support.hpp"
#include "sticker/CategoryVeltoSticker.h"
#include "sticker/VTOThumbnailLabel.h"
#include "sticker/VTOVeltoSticker.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libbasekit/network-state.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Each case drives the real panel against its own local HTTP server. SetUp points the settings at
// that server, serveGroups decides what the list address answers, loadCatalogue makes the shared
// catalogue fetch it, and openPanel shows the panel and waits for its bar. That order matters: a
// load takes whatever is served at that moment. The catalogue object outlives a case, so groups or
// used stickers may be left from an earlier one, and a case that needs a known list serves and
// loads it first.
class StickerPanel : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		vto::test::useCaseUserFolder();
		// The server must be listening before the settings are written, because its base URL goes
		// into list_url.
		ASSERT_GT(server.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(
			settings, QStringLiteral("[resources]\nlist_url=%1/list\n").arg(server.baseUrl()).toUtf8()));
		vto::settings::useFile(settings);
		CategoryVeltoSticker::registerOnce();
	}
	void TearDown() override
	{
		// The panel goes first, while the server it talks to still exists. Jobs on the global pool
		// then get up to five seconds to end before the settings file is dropped, so work of this
		// case does not run on into the next.
		panel.reset();
		QThreadPool::globalInstance()->waitForDone(5000);
		vto::settings::useFile({});
	}
	QJsonObject item(const QString &id, const QString &package)
	{
		// item("p1", "pop") yields the address base URL + "/pkg/pop.zip". Nothing is served by
		// this call: unless the case also serves that package, a click on the sticker ends in a
		// failed download.
		return {{"itemId", id}, {"version", 1}, {"resourceUrl", server.baseUrl() + "/pkg/" + package + ".zip"}};
	}
	void serveGroups(const QJsonArray &groups)
	{
		// The list is turned into bytes here and captured by value, since the route answers long
		// after this call has returned. A case calls this again to change what the next fetch
		// receives.
		const QByteArray list = QJsonDocument(QJsonObject{{"groups", groups}}).toJson();
		server.route("/list", [list](const QHttpServerRequest &) {
			return QHttpServerResponse("application/json", list);
		});
	}
	void loadCatalogue()
	{
		// The spy has to exist before the download starts, or a quick finish could be missed.
		QSignalSpy loaded(&CategoryVeltoSticker::instance(), &CategoryVeltoSticker::finishLoadJson);
		vto::rsm::getResourceManager()->download(CategoryVeltoSticker::id());
		ASSERT_TRUE(vto::test::waitUntil([&] { return loaded.count() > 0; }, 10s));
	}
	int requestsOf(const QString &path) const
	{
		int n = 0;
		// The comparison adds 0 or 1 for each recorded request. Only the path is compared, so a
		// query string makes no difference. The server lives as long as one case, so counts start
		// from zero in each.
		for (const vto::test::RecordedRequest &r : server.requests())
			n += r.url.path() == path;
		return n;
	}
	VTOThumbnailLabel *labelOf(const QString &id) const
	{
		// Only the labels of the page now shown are searched, so a sticker of another group gives
		// null. Callers wait for the labels or check the pointer before they click.
		for (VTOThumbnailLabel *label : panel->CurrentLabels())
			if (label->property("stickerData").value<StickerData>().id == id)
				return label;
		return nullptr;
	}
	void openPanel()
	{
		panel = std::make_unique<VTOVeltoSticker>();
		panel->show();
		// This waits for the bar only; the labels of the page may come later and need a wait of
		// their own. With an empty catalogue the wait would run out, so cases about missing groups
		// create the panel themselves.
		ASSERT_TRUE(vto::test::waitUntil([&] { return !panel->CategoryGroupIds().isEmpty(); }, 10s));
	}

	vto::test::LocalHttpServer server;
	std::unique_ptr<VTOVeltoSticker> panel;
};

TEST_F(StickerPanel, TheBarListsAllRecentAndTheGroupsAndAClickAppliesTheStickerOnce)
{
	ASSERT_TRUE(vto::test::serveStickerPackage(
		server, "pop", {QJsonObject{{"resourceDirectory", "land"}, {"fps", 10}, {"orientation", "LANDSCAPE"}}},
		{"land"}));
	serveGroups({QJsonObject{{"groupId", "Touch"}, {"items", QJsonArray{item("p1", "pop")}}},
		     QJsonObject{{"groupId", "RandomTouch"}, {"items", QJsonArray{item("r1", "gone")}}}});
	loadCatalogue();
	openPanel();
	EXPECT_EQ(panel->CategoryGroupIds(), QStringList({"All", "Recent", "Touch", "RandomTouch"}));
	EXPECT_EQ(panel->CategoryText("RandomTouch"), "Popping");
	EXPECT_EQ(panel->CategoryText("Touch"), "Touch");
	ASSERT_EQ(panel->CurrentGroupId(), "All");
	// All gathers the items of both groups: p1 from Touch and r1 from RandomTouch make two labels.
	ASSERT_TRUE(vto::test::waitUntil([&] { return panel->CurrentLabels().size() == 2; }, 5s));
	// The page's floating bar, placed by hand, is kept narrow by the sheet.
	const QList<QScrollBar *> bars = panel->findChildren<QScrollBar *>("flatScrollBar");
	ASSERT_FALSE(bars.isEmpty());
	for (QScrollBar *bar : bars)
		EXPECT_LE(bar->width(), 10);

	QSignalSpy applied(panel.get(), &VTOVeltoSticker::StickerApplied);
	VTOThumbnailLabel *label = labelOf("p1");
	ASSERT_NE(label, nullptr);
	label->click();
	EXPECT_TRUE(label->loading);
	// No event loop turn lies between the two clicks, so the first download cannot have finished
	// yet. The second click must therefore be ignored, which shows below as one request for the
	// archive and one applied signal.
	label->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return applied.count() > 0; }, 30s));
	EXPECT_EQ(requestsOf("/pkg/pop.zip"), 1);
	const auto result = applied.at(0).at(0).value<StickerHandleResult>();
	EXPECT_TRUE(result.success);
	EXPECT_EQ(result.id, "p1");
	EXPECT_EQ(result.groupId, "Touch");
	EXPECT_TRUE(QFileInfo(result.landscapeVideo).isFile());
	// The package has a LANDSCAPE entry only, so the one video made from it serves both
	// orientations.
	EXPECT_EQ(result.portraitVideo, result.landscapeVideo);
	EXPECT_FALSE(label->loading);
	EXPECT_EQ(applied.count(), 1);

	// The failed one: "gone" has no archive.
	VTOThumbnailLabel *broken = labelOf("r1");
	ASSERT_NE(broken, nullptr);
	broken->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return panel->Toast() && panel->Toast()->isVisible(); }, 30s));
	EXPECT_EQ(panel->Toast()->GetMessage(), lookup_text("main.giphy.network.download.faild"));
	EXPECT_FALSE(broken->loading);
	EXPECT_EQ(applied.count(), 1);

	// The used sticker opens the panel on Recent next time.
	panel.reset();
	openPanel();
	EXPECT_EQ(panel->CurrentGroupId(), "Recent");
	// Only p1 was applied. The failed r1 must not count as used, which leaves exactly one label on
	// Recent.
	ASSERT_TRUE(vto::test::waitUntil([&] { return panel->CurrentLabels().size() == 1; }, 5s));
	EXPECT_EQ(panel->CurrentLabels()[0]->property("stickerData").value<StickerData>().id, "p1");
}

TEST_F(StickerPanel, ACatalogueWithoutGroupsIsFetchedOnceMoreThenThePageSaysTheHostHasNone)
{
	serveGroups({});
	loadCatalogue();
	// Taken after loadCatalogue, so its own fetch is already in the count. If that was one
	// request, before is 1, the panel's extra fetch makes 2 and the Retry further down makes 3.
	const int before = requestsOf("/list");
	panel = std::make_unique<VTOVeltoSticker>();
	panel->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return panel->RetryPage() != nullptr; }, 10s));
	// Nothing took long: the host has no stickers.
	EXPECT_EQ(panel->RetryPage()->TipText(), lookup_text("main.velto.sticker.empty"));
	EXPECT_EQ(requestsOf("/list"), before + 1);
	// This wait is meant to run out: it gives a repeated fetch 300 ms to show itself, and passes
	// when none comes.
	EXPECT_FALSE(vto::test::waitUntil([&] { return requestsOf("/list") > before + 1; }, 300ms)) << "no loop";

	// Retry asks once more.
	serveGroups({QJsonObject{{"groupId", "Touch"}, {"items", QJsonArray{item("t1", "t")}}}});
	emit panel->RetryPage()->retryClicked();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !panel->CategoryGroupIds().isEmpty(); }, 10s));
	EXPECT_EQ(requestsOf("/list"), before + 2);
	EXPECT_EQ(panel->RetryPage(), nullptr);
}

// A catalogue that does not come names its cause: only a failure of the
// network itself gets the download alert, and each of its answers one
// alert more at most.
TEST_F(StickerPanel, ACatalogueThatDoesNotComeSaysWhyAndOnlyTheNetworkAlerts)
{
	server.route("/garbage", [](const QHttpServerRequest &) { return QHttpServerResponse("text/html", "<p>"); });
	// A refused connection is a failure of the network itself. The /missing and /garbage addresses
	// do get an HTTP answer, just not a usable one, and so must lead to a page without an alert.
	vto::test::RefusingPort refusing;
	ASSERT_GT(refusing.port(), 0);
	struct Case {
		const char *name;
		QString settings;
		QString text;       // the page's, empty: no page
		bool retry;         // the page has a Retry button
		QList<int> answers; // the alerts expected, and the answer given to each
	};
	const QString base = server.baseUrl();
	const Case cases[] = {
		{"no address",
		 "[backend]\nbase_url=" + base + "\n",
		 lookup_text("main.velto.sticker.no.resource.host"),
		 false,
		 {}},
		{"not served",
		 "[resources]\nlist_url=" + base + "/missing\n",
		 lookup_text("main.velto.sticker.not.served").arg(404),
		 true,
		 {}},
		{"unreadable",
		 "[resources]\nlist_url=" + base + "/garbage\n",
		 lookup_text("main.velto.sticker.unreadable"),
		 true,
		 {}},
		{"no answer",
		 "[resources]\nlist_url=" + refusing.url() + "/list\n",
		 QString(),
		 false,
		 {int(QDialogButtonBox::Ok), int(QDialogButtonBox::Cancel)}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// No groups known, as on a first run.
		vto::settings::useFile({});
		// The catalogue is shared between rows, so each row first loads an empty list from a
		// working address. Groups left from before would give the panel a bar, and the page this
		// row expects would not be put to the test. Only then do the settings switch to the row's
		// own address.
		serveGroups({});
		const QString good = vto::test::makeTempDir("settings") + "/good.ini";
		ASSERT_TRUE(vto::test::writeFile(good,
						 QStringLiteral("[resources]\nlist_url=%1/list\n").arg(base).toUtf8()));
		vto::settings::useFile(good);
		loadCatalogue();
		const QString bad = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(bad, c.settings.toUtf8()));
		vto::settings::useFile(bad);

		QList<int> answered;
		QStringList alertTexts;
		vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
			alertTexts.append(request.message);
			// Alerts take the row's answers in order. One alert too many gets Cancel, so it is
			// still recorded and fails the comparison below, but cannot set off another round of
			// retries.
			const int answer = answered.size() < c.answers.size() ? c.answers.at(answered.size())
									      : int(QDialogButtonBox::Cancel);
			answered.append(answer);
			return answer;
		});
		QSignalSpy loaded(&CategoryVeltoSticker::instance(), &CategoryVeltoSticker::finishLoadJson);
		panel = std::make_unique<VTOVeltoSticker>();
		panel->show();
		// Every fetch the panel makes has ended: one, and one more for each retry chosen.
		const int fetches = 1 + int(c.answers.count(int(QDialogButtonBox::Ok)));
		ASSERT_TRUE(vto::test::waitUntil([&] { return loaded.count() >= fetches; }, 15s));
		// Both counters only grow, so their sum changes whenever an alert or a load is added. The
		// exact counts are compared once neither has moved for a while; checked right after the
		// wait above, a late extra one would slip through.
		vto::test::waitUntilQuiet([&] { return qsizetype(answered.size() + loaded.count()); }, 500ms, 5s);
		EXPECT_EQ(answered, c.answers) << alertTexts.join(" | ").toStdString();
		for (const QString &text : alertTexts)
			EXPECT_EQ(text, lookup_text("Resource.DownloadFailed"));
		EXPECT_EQ(loaded.count(), fetches) << "fetches asked for by nobody";
		if (c.text.isEmpty()) {
			EXPECT_TRUE(!panel->RetryPage() || !panel->RetryPage()->isVisible());
		} else {
			ASSERT_NE(panel->RetryPage(), nullptr);
			EXPECT_EQ(panel->RetryPage()->TipText(), c.text);
			EXPECT_EQ(panel->RetryPage()->RetryVisible(), c.retry);
			// The whole text fits the panel.
			const QLabel *text = panel->RetryPage()->findChild<QLabel *>("textNoData");
			ASSERT_NE(text, nullptr);
			EXPECT_LE(text->width(), panel->RetryPage()->width());
			EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "every line shown";
		}
		// The handler refers to answered and alertTexts, which end with this turn of the loop. The
		// panel is destroyed first, so that it raises no alert after the handler is gone.
		panel.reset();
		vto::alerts::clearHandler();
	}
}

} // namespace

namespace {

TEST_F(StickerPanel, ATimedOutCatalogueShowsTheRetryPageAndTheAlertWhoseRetryFetchesAgain)
{
	serveGroups({QJsonObject{{"groupId", "Touch"}, {"items", QJsonArray{item("t1", "t")}}}});
	loadCatalogue();
	openPanel();
	int alerts = 0;
	QStringList pageTexts;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &) {
		++alerts;
		// The page text is read while the alert is being answered, because choosing Ok takes the
		// page away. Read after the call, it would be gone.
		pageTexts.append(panel->RetryPage() ? panel->RetryPage()->TipText() : QString());
		return int(QDialogButtonBox::Ok);
	});
	// Registered at once, so that the handler, which refers to locals of this case, is removed
	// even when a failed ASSERT leaves the case early.
	vto::test::atCaseEnd([] { vto::alerts::setHandler(vto::alerts::Handler()); });
	const int before = requestsOf("/list");
	QSignalSpy loaded(&CategoryVeltoSticker::instance(), &CategoryVeltoSticker::finishLoadJson);
	// The failure is reported by a direct call, with true for a timeout, so no real timeout has to
	// pass. The alert is answered within this call, which is why the count can be checked on the
	// next line without a wait.
	panel->OnDownloadJsonFailed(true);
	EXPECT_EQ(alerts, 1);
	EXPECT_EQ(pageTexts, QStringList{lookup_text("main.giphy.network.request.timeout")});
	// Retry chosen: the page goes and the catalogue is fetched again, under
	// the spinner until it lands.
	EXPECT_EQ(panel->RetryPage(), nullptr);
	EXPECT_NE(panel->LoadingOverlay(), nullptr);
	ASSERT_TRUE(vto::test::waitUntil([&] { return loaded.count() > 0; }, 10s));
	EXPECT_EQ(requestsOf("/list"), before + 1);
	EXPECT_TRUE(vto::test::waitUntil([&] { return panel->LoadingOverlay() == nullptr; }, 5s));

	// Without network the alert's retry shows the no-network page instead.
	vto::NetworkState::instance()->reportAvailability(false);
	vto::test::atCaseEnd([] { vto::NetworkState::instance()->reportAvailability(true); });
	ASSERT_NE(panel->RetryPage(), nullptr) << "a lost network shows the page at once";
	EXPECT_EQ(panel->RetryPage()->TipText(), lookup_text("main.giphy.network.toast.error"));
	panel->OnDownloadJsonFailed(true);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return panel->RetryPage() &&
			       panel->RetryPage()->TipText() == lookup_text("main.giphy.network.toast.error");
		},
		5s));
	// The alert appears again, so the count goes from 1 to 2, and Ok is chosen as before. This
	// time it must not lead to a request: the list count stays at before + 1 from the online
	// retry.
	EXPECT_EQ(alerts, 2);
	EXPECT_EQ(requestsOf("/list"), before + 1);
	EXPECT_EQ(panel->LoadingOverlay(), nullptr) << "no spinner for a fetch that cannot start";
	// A retry while still offline with the bar present only toasts.
	emit panel->RetryPage()->retryClicked();
	ASSERT_TRUE(vto::test::waitUntil([&] { return panel->Toast() && panel->Toast()->isVisible(); }, 5s));
	EXPECT_EQ(panel->Toast()->GetMessage(), lookup_text("main.giphy.network.toast.error"));
}

} // namespace

namespace {

TEST_F(StickerPanel, TheBarKeepsTwoRowsWithMoreUntilItIsExpanded)
{
	QJsonArray groups;
	// Fourteen long names, next to All and Recent, are more than two rows can hold, so some
	// buttons have to be hidden.
	for (int i = 0; i < 14; ++i)
		groups.append(QJsonObject{{"groupId", QString("Group number %1").arg(i)},
					  {"items", QJsonArray{item(QString("g%1").arg(i), "none")}}});
	serveGroups(groups);
	loadCatalogue();
	openPanel();
	QWidget *bar = panel->CategoryBar();
	// The bar folds in a layout pass after the button shows.
	EXPECT_TRUE(vto::test::waitUntil([&] { return panel->MoreButton()->isVisible() && bar->height() == 109; }, 5s))
		<< "folded bar " << bar->height() << " px high";
	ASSERT_TRUE(panel->MoreButton()->isVisible());
	// Every visible button lies in the first two rows, inside the bar.
	QSet<int> rows;
	int hidden = 0;
	for (QAbstractButton *button : bar->findChildren<QAbstractButton *>("veltoStickerCategoryBtn")) {
		if (!button->isVisible()) {
			++hidden;
			continue;
		}
		// Buttons in one row share the same y, so the number of different values is the number of
		// rows. The largest is the second row, where the more button has to sit.
		rows.insert(button->y());
		EXPECT_LE(button->geometry().right(), bar->width() - 22);
		EXPECT_FALSE(button->geometry().intersects(panel->MoreButton()->geometry()));
	}
	EXPECT_EQ(rows.size(), 2);
	EXPECT_GT(hidden, 0);
	EXPECT_EQ(panel->MoreButton()->y(), *std::max_element(rows.begin(), rows.end()));

	panel->MoreButton()->click();
	// The click has to unfold the bar at once: these checks run without a wait, unlike folding,
	// which needs a layout pass.
	EXPECT_FALSE(panel->MoreButton()->isVisible());
	for (QAbstractButton *button : bar->findChildren<QAbstractButton *>("veltoStickerCategoryBtn"))
		EXPECT_TRUE(button->isVisible()) << button->text().toStdString();
	EXPECT_GT(bar->height(), 109);

	// Opened again, it starts folded.
	panel->hide();
	panel->show();
	EXPECT_TRUE(vto::test::waitUntil([&] { return panel->MoreButton()->isVisible() && bar->height() == 109; }, 5s))
		<< "bar opened again " << bar->height()
		<< " px high, more button shown: " << panel->MoreButton()->isVisible();
}

} // namespace

namespace {

// Whether a grab of the widget holds pixels of about that colour.
bool reaction_grab_shows(QWidget *widget, QRgb colour)
{
	const QImage image = widget->grab().toImage();
	for (int y = 0; y < image.height(); ++y)
		for (int x = 0; x < image.width(); ++x) {
			const QColor c = image.pixelColor(x, y);
			// Each channel may be off by at most 23. For white that accepts 232 to 255 in red,
			// green and blue alike. Alpha is not looked at.
			if (qAbs(c.red() - qRed(colour)) < 24 && qAbs(c.green() - qGreen(colour)) < 24 &&
			    qAbs(c.blue() - qBlue(colour)) < 24)
				return true;
		}
	return false;
}

TEST_F(StickerPanel, WhileTheCatalogueLoadsASpinnerCoversThePanelAndGoesWhenItLands)
{
	// No groups known yet; then a catalogue server that answers only when
	// the case says so.
	serveGroups({});
	loadCatalogue();
	QTcpServer slow;
	ASSERT_TRUE(slow.listen(QHostAddress::LocalHost));
	QPointer<QTcpSocket> held;
	// The connection is taken but not answered, which keeps the fetch running until the case
	// writes to the socket. The socket belongs to the server object; the QPointer turns null
	// should it be destroyed earlier.
	QObject::connect(&slow, &QTcpServer::newConnection, [&] { held = slow.nextPendingConnection(); });
	const QString settings = vto::test::makeTempDir("settings") + "/slow-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(
		settings,
		QStringLiteral("[resources]\nlist_url=http://127.0.0.1:%1/list\n").arg(slow.serverPort()).toUtf8()));
	vto::settings::useFile(settings);
	vto::rsm::getResourceManager()->download(CategoryVeltoSticker::id());
	// The request must have arrived before the panel is created, so that the panel meets a load
	// already under way and has to show the spinner for it.
	ASSERT_TRUE(vto::test::waitUntil([&] { return held != nullptr; }, 5s));
	ASSERT_EQ(vto::rsm::getResourceManager()->getJsonState(CategoryVeltoSticker::id()), vto::rsm::Downloading);

	panel = std::make_unique<VTOVeltoSticker>();
	panel->resize(323, 600);
	panel->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return panel->LoadingOverlay() != nullptr; }, 5s));
	QWidget *overlay = panel->LoadingOverlay();
	EXPECT_TRUE(overlay->isVisible());
	EXPECT_EQ(overlay->geometry(), overlay->parentWidget()->rect());
	auto *spinner = overlay->findChild<QPushButton *>("loadingBtn");
	ASSERT_NE(spinner, nullptr);
	EXPECT_EQ(spinner->size(), QSize(24, 24)) << "sized by the panel's sheet";
	const int first = spinner->property("status").toInt();
	ASSERT_TRUE(vto::test::waitUntil([&] { return spinner->property("status").toInt() != first; }, 2s));
	EXPECT_TRUE(reaction_grab_shows(overlay, qRgb(0xff, 0xff, 0xff))) << "the spinner's picture is drawn";
	// The panel grows: the overlay follows.
	panel->resize(400, 640);
	// Checked without a wait: the overlay has to take its new size within the resize call itself.
	EXPECT_EQ(overlay->geometry(), overlay->parentWidget()->rect());

	const QByteArray body =
		QJsonDocument(
			QJsonObject{{"groups", QJsonArray{QJsonObject{{"groupId", "Touch"},
								      {"items", QJsonArray{item("s1", "none")}}}}}})
			.toJson(QJsonDocument::Compact);
	// The slow server is a bare socket, so the response is written by hand. Content-Length must
	// equal the bytes of the body, or the client would cut it short or miss some of it.
	held->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
		    QByteArray::number(body.size()) + "\r\n\r\n" + body);
	held->flush();
	// This closes the connection only after the pending bytes are written, so the body still gets
	// through.
	held->disconnectFromHost();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !panel->CategoryGroupIds().isEmpty(); }, 10s));
	EXPECT_EQ(panel->LoadingOverlay(), nullptr);
	EXPECT_EQ(panel->RetryPage(), nullptr);
}

} // namespace

namespace {

bool reaction_label_selected(VTOThumbnailLabel *label)
{
	QLabel *border = label->findChild<QLabel *>("thunbnailLabelBorder");
	// A label without a border counts as not selected. The case below first sees true after the
	// click, so its later false means the selection was taken back and not that the border was
	// missing.
	return border && border->property("select").toBool();
}

TEST_F(StickerPanel, OfflineAtOpenTheRetryPageCoversThePagesBelowTheBar)
{
	serveGroups({QJsonObject{{"groupId", "Touch"}, {"items", QJsonArray{item("t1", "t")}}}});
	loadCatalogue();
	// The network goes only after the catalogue has landed. The bar then has its groups, which
	// openPanel waits for, and the page covers just the part below it.
	vto::NetworkState::instance()->reportAvailability(false);
	vto::test::atCaseEnd([] { vto::NetworkState::instance()->reportAvailability(true); });
	openPanel();
	ASSERT_TRUE(vto::test::waitUntil([&] { return panel->RetryPage() && panel->RetryPage()->isVisible(); }, 5s));
	NoDataPage *page = panel->RetryPage();
	EXPECT_EQ(page->TipText(), lookup_text("main.giphy.network.toast.error"));
	EXPECT_TRUE(page->RetryVisible());
	// The bar stays usable above it.
	QWidget *bar = panel->CategoryBar();
	// Both points are mapped into the panel, since the two widgets may have different parents. A
	// bar that starts at 0 and is 109 high needs a page that starts at 109.
	EXPECT_EQ(page->mapTo(panel.get(), QPoint(0, 0)).y(), bar->mapTo(panel.get(), QPoint(0, bar->height())).y());
	EXPECT_GT(page->height(), 0);

	// Retry while still offline only says so; once online it lifts the page.
	emit page->retryClicked();
	ASSERT_TRUE(vto::test::waitUntil([&] { return panel->Toast() && panel->Toast()->isVisible(); }, 5s));
	EXPECT_EQ(panel->Toast()->GetMessage(), lookup_text("main.giphy.network.toast.error"));
	EXPECT_NE(panel->RetryPage(), nullptr);
	vto::NetworkState::instance()->reportAvailability(true);
	// Being online again does not remove the page by itself: it is still needed here to send the
	// retry, and it is the retry that takes it away.
	emit panel->RetryPage()->retryClicked();
	EXPECT_EQ(panel->RetryPage(), nullptr);
}

TEST_F(StickerPanel, AStickerWhoseVideosCannotBeMadeIsNotAppliedAndItsLabelGoesIdle)
{
	// The archive holds the parameters but none of the frames they name.
	ASSERT_TRUE(vto::test::serveStickerPackage(
		server, "hollow",
		{QJsonObject{{"resourceDirectory", "land"}, {"fps", 10}, {"orientation", "LANDSCAPE"}}}, {}));
	serveGroups({QJsonObject{{"groupId", "Touch"}, {"items", QJsonArray{item("h1", "hollow")}}}});
	loadCatalogue();
	// Used stickers may remain from earlier cases, so the number is compared with the one before
	// the click and not with zero.
	const int recentBefore = int(CategoryVeltoSticker::instance().getUsedItems("recentUsedGroup").size());
	openPanel();
	// Stickers used by earlier cases may open it on Recent.
	for (QAbstractButton *button : panel->CategoryBar()->findChildren<QAbstractButton *>("veltoStickerCategoryBtn"))
		if (button->property("groupId").toString() == "All")
			button->click();
	ASSERT_EQ(panel->CurrentGroupId(), "All");
	ASSERT_TRUE(vto::test::waitUntil([&] { return labelOf("h1") != nullptr; }, 5s));
	VTOThumbnailLabel *label = labelOf("h1");
	QSignalSpy applied(panel.get(), &VTOVeltoSticker::StickerApplied);
	label->click();
	EXPECT_TRUE(label->loading);
	EXPECT_TRUE(reaction_label_selected(label));
	// The label stays loading through the download and the making of the videos, so once it is
	// idle the outcome is settled. The request count then tells that the failure came after the
	// download.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !label->loading; }, 30s));
	EXPECT_EQ(requestsOf("/pkg/hollow.zip"), 1) << "the archive itself arrived";
	EXPECT_FALSE(reaction_label_selected(label));
	EXPECT_FALSE(vto::test::waitUntil([&] { return applied.count() > 0; }, 300ms));
	EXPECT_TRUE(!panel->Toast() || !panel->Toast()->isVisible()) << "nothing to retry";
	EXPECT_EQ(int(CategoryVeltoSticker::instance().getUsedItems("recentUsedGroup").size()), recentBefore);
}

} // namespace
