// The Giphy picker on the X server against the Giphy fake: the first show,
// how pages are asked for and filled, repeated and empty first pages, the
// search and its cancel, each kind of error, the offline pages, and a
// sticker applied.

#include "common/VTOToastMsgFrame.h"
#include "giphy-test-support.hpp"
#include "giphy/GiphyDownloader.h"
#include "giphy/GiphyWebHandler.h"
#include "giphy/MovieLabel.h"
#include "giphy/NoDataPage.h"
#include "giphy/VTOGiphyStickerView.h"
#include "giphy/VTOSearchPopupMenu.h"
#include "locale.hpp"
#include "services/fake-giphy.h"

#include "velto-backend/backend.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/network-state.h>
#include <libwidgetkit/VTOSearchLineEdit.h>

#include <QApplication>
#include <QDirIterator>
#include <QFocusEvent>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;
using vto::services::FakeGiphy;
using vto::services::GiphyFault;
using vto::services::GiphySticker;
namespace route = vto::services::giphy_route;

// The fake is built with it, the settings file names it and the URLs made by hand carry it; one
// constant keeps the three alike.
constexpr char k_picker_key[] = "Zp3Lk8Qw2Rt6Yu1Io9Pa5Sd7Fg4Hj0Kl";

// Static arithmetic, so it needs neither the fixture nor a shown picker.
TEST(GiphyPaging, AreasAndMissingCountsGiveTheirRequests)
{
	// The pairs are columns first, then rows. An area of 28x28 has room for no cell and must give
	// zero for both, not one and not a negative number.
	const struct {
		QSize area;
		int columns, rows;
	} grids[] = {{{400, 400}, 4, 4}, {{300, 455}, 3, 5}, {{1472, 1076}, 17, 12}, {{28, 28}, 0, 0}};
	for (const auto &g : grids)
		EXPECT_EQ(VTOGiphyStickerView::GridEstimate(g.area), qMakePair(g.columns, g.rows))
			<< g.area.width() << "x" << g.area.height();
	using Requests = QList<QPair<int, int>>;
	EXPECT_EQ(VTOGiphyStickerView::SplitRequest(0, 20), Requests({{0, 20}}));
	// A request is cut into pieces of at most 24: from 10, 50 stickers go as 10 to 33, 34 to 57
	// and a last piece of 2 at 58. The next line shows that an exact multiple, 48, gets no empty
	// third piece, and a count of 0 gives no request.
	EXPECT_EQ(VTOGiphyStickerView::SplitRequest(10, 50), Requests({{10, 24}, {34, 24}, {58, 2}}));
	EXPECT_EQ(VTOGiphyStickerView::SplitRequest(0, 48), Requests({{0, 24}, {24, 24}}));
	EXPECT_TRUE(VTOGiphyStickerView::SplitRequest(5, 0).isEmpty());
}

// Gives a case its own fake, user folder and settings file. The settings in use and the network
// state belong to the process, so a case may change them and TearDown puts them back.
class PickerTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		user = vto::test::useCaseUserFolder();
		ASSERT_TRUE(fake.start());
		// More stickers than the small window shows, so a first page leaves further ones to ask
		// for. The host must be set before a picker opens, since its first show already sends
		// requests.
		setStickers(60, "sticker");
		useHost(fake.baseUrl());
	}

	void TearDown() override
	{
		// The picker goes first, while its settings are still in use and the fake, a member, still
		// exists. A case that opened none leaves a null pointer, which delete accepts. The network
		// is reported up because the offline case ends with it down.
		delete picker;
		vto::settings::useFile({});
		vto::NetworkState::instance()->reportAvailability(true);
	}

	void useHost(const QString &host)
	{
		const QString ini = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(
			ini, QStringLiteral("[giphy]\napi_host=%1\napi_key=%2\n").arg(host, k_picker_key).toUtf8()));
		vto::settings::useFile(ini);
	}

	// Ids take the first letter of the title and a number: "a b" gives a0, a1 and the titles "a b
	// 0", "a b 1", so a search for the title finds them. A count of 0 empties the catalogue.
	void setStickers(int n, const QString &title)
	{
		QList<GiphySticker> stickers;
		for (int i = 0; i < n; ++i)
			stickers.append({QStringLiteral("%1%2").arg(title.left(1)).arg(i),
					 QStringLiteral("%1 %2").arg(title).arg(i)});
		fake.setStickers(stickers);
	}

	// The fixed size settles how many stickers are asked for, and the short timer keeps the waits
	// brief. It overwrites the pointer without deleting, so a case that opens a second picker must
	// delete the first.
	void open()
	{
		picker = new VTOGiphyStickerView(DialogInfo{298, 817, 5, 0});
		picker->SetTimerInterval(20);
		picker->resize(400, 520);
		picker->show();
	}

	// Returns as soon as the condition holds. Under EXPECT_FALSE it is used the other way round,
	// to see that nothing happens within the bound, and then takes the whole bound.
	bool waitFor(const std::function<bool()> &pred, std::chrono::milliseconds bound = 10s)
	{
		return vto::test::waitUntil(pred, bound);
	}

	QString user;
	FakeGiphy fake{QString::fromLatin1(k_picker_key)};
	// Owned by the fixture and deleted in TearDown; a case that deletes it itself must set it back
	// to null.
	VTOGiphyStickerView *picker = nullptr;
};

TEST_F(PickerTest, TheFirstShowOpensTrendingAndFillsWhatIsSeenPlusARow)
{
	// The first page is slow, and the picker grows while it comes.
	fake.fail(route::trending, {.delayMs = 400});
	open();
	ASSERT_TRUE(waitFor([&] { return picker->CurrentTab() == 2 && picker->TrendingPage(); }));
	// The resize must come after the first request is sent and before its answer, 400 ms later;
	// otherwise the growth would not meet a page still on its way.
	ASSERT_TRUE(waitFor([&] { return !fake.requests(route::trending).isEmpty(); }));
	picker->resize(520, 640);
	ASSERT_TRUE(waitFor([&] { return !picker->TrendingLabels().isEmpty(); }));
	const auto requests = fake.requests(route::trending);
	ASSERT_FALSE(requests.isEmpty());
	EXPECT_EQ(requests[0].query.queryItemValue("offset"), "0");
	EXPECT_EQ(requests[0].query.queryItemValue("lang"), "en");
	EXPECT_EQ(requests[0].query.queryItemValue("rating"), "G");
	// Settled: a label for every sticker accepted, none twice.
	int shown = 0;
	// Holds when two polls in a row see the same number of labels and that number is also the next
	// offset. With 24 labels and a next offset of 48, stickers are still owed a label and the wait
	// goes on.
	ASSERT_TRUE(waitFor(
		[&] {
			const int now = picker->TrendingLabels().size();
			const bool same = now > 0 && now == shown && now == picker->TrendingPage()->NextOffset();
			shown = now;
			return same;
		},
		10s));
	QSet<QString> ids;
	for (MovieLabel *label : picker->TrendingLabels())
		ids.insert(label->StickerData().id);
	EXPECT_EQ(ids.size(), shown);
	// The growth asked for more, not for the first page again.
	int firstPages = 0;
	// Adds the comparison as 0 or 1, so the sum is the number of requests for offset 0.
	for (const auto &r : fake.requests(route::trending))
		firstPages += r.query.queryItemValue("offset") == "0";
	EXPECT_EQ(firstPages, 1);
	// What the page shows plus one row, no more.
	const QPair<int, int> grid = VTOGiphyStickerView::GridEstimate(picker->TrendingPage()->viewport()->size());
	// The estimate counts the cells of the visible area. For 5 columns and 6 rows the labels must
	// number at least 30 and at most 40, two rows above the estimate.
	EXPECT_GE(shown, grid.first * grid.second);
	EXPECT_LE(shown, grid.first * (grid.second + 2));
	EXPECT_TRUE(picker->TrendingPage()->Page()->isHidden());

	// The page's floating bar is a narrow strip that hides no sticker.
	auto *bar = picker->TrendingPage()->findChild<QScrollBar *>("flatScrollBar");
	ASSERT_NE(bar, nullptr);
	ASSERT_TRUE(waitFor([&] { return bar->isVisible(); }));
	EXPECT_LE(bar->width(), 10);
	// The bar and the labels need not share a parent, so both are mapped to the picker's
	// coordinates before they are compared.
	const QRect strip(bar->mapTo(picker, QPoint(0, 0)), bar->size());
	for (MovieLabel *label : picker->TrendingLabels())
		EXPECT_FALSE(QRect(label->mapTo(picker, QPoint(0, 0)), label->size()).intersects(strip))
			<< label->StickerData().id.toStdString();
}

TEST_F(PickerTest, ARepeatedFirstPageIsDroppedYetARefillAfterAnEmptyOneFills)
{
	// Emptied before the picker opens, so that its first page comes back with no stickers.
	setStickers(0, "none");
	open();
	// Answered on the handler's thread.
	auto answered = std::make_shared<std::atomic<qsizetype>>(0);
	// A direct connection counts in the thread that emits, without waiting for the test's event
	// loop; hence the atomic. The lambdas hold the counter by shared pointer, so it lives as long
	// as they do.
	const QMetaObject::Connection results = QObject::connect(
		picker->Handler(), &GiphyWebHandler::FetchResult, picker->Handler(), [answered] { ++*answered; },
		Qt::DirectConnection);
	const QMetaObject::Connection errors = QObject::connect(
		picker->Handler(), &GiphyWebHandler::FetchError, picker->Handler(), [answered] { ++*answered; },
		Qt::DirectConnection);
	// Also runs when an ASSERT leaves the case early, before TearDown deletes the picker.
	const auto disconnect = qScopeGuard([&] {
		QObject::disconnect(results);
		QObject::disconnect(errors);
	});
	ASSERT_TRUE(waitFor([&] { return picker->TrendingPage() && picker->TrendingPage()->Page()->isVisible(); }));
	// Type 0 is the page for an empty answer; the error and offline cases below expect 1.
	EXPECT_EQ(picker->TrendingPage()->Page()->PageTypeValue(), 0);
	EXPECT_TRUE(picker->TrendingLabels().isEmpty());
	// A fill of the picker's own (its resize settling) may ask for the first
	// page again after the empty one; the retry's request, the same, would
	// then be taken for it and its answer, made before the catalogue filled,
	// would stand. The catalogue fills once every request is answered and
	// none follows for a while.
	const auto settled = [&] { return fake.requests(route::trending).size() == answered->load(); };
	// True when the answers have caught up with the requests and stay level for 300 ms. A request
	// sent in that time makes the inner wait succeed, and the outer one starts over.
	ASSERT_TRUE(waitFor([&] { return settled() && !waitFor([&] { return !settled(); }, 300ms); }));

	// The catalogue fills; Retry asks for the first page again and shows it.
	const qsizetype askedBeforeRetry = fake.requests(route::trending).size();
	setStickers(60, "sticker");
	picker->TrendingPage()->Page()->findChild<QPushButton *>("networkErrorRetryBtn")->click();
	// The text after the assertion is built only when it fails, so the lambda describes the state
	// at that moment and costs nothing otherwise.
	ASSERT_TRUE(waitFor([&] { return !picker->TrendingLabels().isEmpty(); })) << [&] {
		// What was asked, for a failure seen only under load (about once in
		// ten runs of two copies of the suite on two cores).
		std::string asked;
		for (const auto &request : fake.requests(route::trending))
			asked += " offset " + request.query.queryItemValue("offset").toStdString() + " limit " +
				 request.query.queryItemValue("limit").toStdString() + ";";
		return "trending requests:" + asked + " (" + std::to_string(askedBeforeRetry) +
		       " before the retry); page " + std::to_string(picker->TrendingPage()->width()) + "x" +
		       std::to_string(picker->TrendingPage()->height()) + ", next offset " +
		       std::to_string(picker->TrendingPage()->NextOffset()) + ", empty page shown " +
		       std::to_string(picker->TrendingPage()->Page()->isVisible()) + ", network up " +
		       std::to_string(vto_get_network_state());
	}();
	// The limit last asked for is how many labels to wait for before the count is taken as the
	// baseline.
	const int shown = fake.requests(route::trending).last().query.queryItemValue("limit").toInt();
	ASSERT_TRUE(waitFor([&] { return picker->TrendingLabels().size() >= shown; }));
	const int labels = picker->TrendingLabels().size();

	// Another first page for the same fill: dropped, nothing doubled.
	const int before = fake.requests(route::trending).size();
	// Posted past the picker's own paging, with the trending page as owner, so its answer arrives
	// like one of the page's own. Were it accepted, three stickers would be added to the labels.
	picker->Handler()->PostFetch({QString(),
				      GiphyWebHandler::BuildUrl(fake.baseUrl(), k_picker_key, {}, 0, 3, "en-US"),
				      picker->TrendingPage()});
	// The request must have reached the fake first; without that, an unchanged count would prove
	// nothing about the answer being dropped.
	ASSERT_TRUE(waitFor([&] { return fake.requests(route::trending).size() == before + 1; }));
	EXPECT_FALSE(waitFor([&] { return picker->TrendingLabels().size() != labels; }, 500ms));
}

TEST_F(PickerTest, ASearchIsSimplifiedRemembersItsWordAndCancelEmptiesItsPage)
{
	setStickers(30, "a b");
	open();
	ASSERT_TRUE(waitFor([&] { return !picker->TrendingLabels().isEmpty(); }));
	// Spaces at the ends and doubled inside. The signal carries this raw text, so it is the picker
	// that has to turn it into "a b".
	picker->SearchEdit()->setText("  a   b ");
	emit picker->SearchEdit()->SearchTrigger(picker->SearchEdit()->text());
	ASSERT_TRUE(waitFor([&] { return !picker->SearchLabels().isEmpty(); }));
	EXPECT_EQ(picker->Keyword(), "a b");
	const auto searches = fake.requests(route::search);
	ASSERT_FALSE(searches.isEmpty());
	// Read decoded here to compare the word itself; the next line looks at the raw URL to fix how
	// the space is sent, as %20 and not as a plus sign.
	EXPECT_EQ(searches[0].query.queryItemValue("q", QUrl::FullyDecoded), "a b");
	EXPECT_TRUE(searches[0].url.contains("&q=a%20b"));
	EXPECT_TRUE(picker->SearchPage()->isVisible());
	EXPECT_FALSE(picker->TrendingPage()->isVisible());
	EXPECT_EQ(picker->SearchPopup()->HistoryList()->Row(0)->Content(), "a b");
	QJsonArray history;
	// The history is checked twice, in the pop-up's first row and in the stored list, since the
	// two are separate views of the word.
	ASSERT_TRUE(picker->StickerList().GetStickerList("historyList", history));
	EXPECT_EQ(history.first().toObject().value("content").toString(), "a b");

	picker->findChild<QPushButton *>("btn_cancel")->click();
	EXPECT_TRUE(picker->SearchLabels().isEmpty());
	EXPECT_FALSE(picker->SearchPage()->isVisible());
	// Back to 0, so that the next search begins with its first page and does not go on from where
	// this one stopped. The checks follow the click without a wait, so cancelling must take effect
	// at once.
	EXPECT_EQ(picker->SearchPage()->NextOffset(), 0);
	EXPECT_TRUE(picker->Keyword().isEmpty());
	EXPECT_TRUE(picker->TrendingPage()->isVisible());
}

TEST_F(PickerTest, ErrorsLandOnTheirPageOrAsAToast)
{
	open();
	ASSERT_TRUE(waitFor([&] { return picker->Handler() && picker->TrendingPage(); }));
	// The picker's own first page has to be in before a fault is set, or the fault could hit that
	// request and not the one posted below.
	ASSERT_TRUE(waitFor([&] { return !picker->TrendingLabels().isEmpty(); }));
	ScrollAreaWithNoDataTip *page = picker->TrendingPage();

	// A time-out: its text on the trending page, with Retry.
	picker->Handler()->SetRequestTimeoutMs(300);
	fake.fail(route::trending, {.delayMs = 1000});
	// Offset 400 lies far beyond the 60 stickers, so this is no request the fill would make. The
	// owner given with it is the page on which the error must appear.
	picker->Handler()->PostFetch(
		{QString(), GiphyWebHandler::BuildUrl(fake.baseUrl(), k_picker_key, {}, 400, 5, "en"), page});
	ASSERT_TRUE(waitFor([&] { return page->Page()->isVisible(); }));
	EXPECT_EQ(page->Page()->PageTypeValue(), 1);
	EXPECT_EQ(page->Page()->TipText(), lookup_text("main.giphy.network.request.timeout"));
	picker->Handler()->SetRequestTimeoutMs(10000);
	// The 300 ms until the time-out and these 800 ms make 1100, just past the 1000 ms the answer
	// is held back.
	QTest::qWait(800); // the fake ends its slow answer before the next case of this server

	// Refused: the network text on the page.
	QTcpServer closed;
	// Listening and then closing yields a local port where connections are refused. The number is
	// read before the close, since a closed server reports 0.
	ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
	const QString refusedHost = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
	closed.close();
	// Hidden first, because the wait below would otherwise be met by the page the previous error
	// left showing.
	page->HideNoDataPage();
	picker->Handler()->PostFetch(
		{QString(), GiphyWebHandler::BuildUrl(refusedHost, k_picker_key, {}, 500, 5, "en"), page});
	ASSERT_TRUE(waitFor([&] { return page->Page()->isVisible(); }));
	EXPECT_EQ(page->Page()->TipText(), lookup_text("main.giphy.network.toast.error"));

	// Anything else: a toast.
	page->HideNoDataPage();
	// An answer that arrives but is not JSON: neither a time-out nor a connection error. The page
	// was hidden just before, so the last check can tell that the toast came in its place.
	fake.fail(route::trending, {.body = "<html>busy</html>"});
	picker->Handler()->PostFetch(
		{QString(), GiphyWebHandler::BuildUrl(fake.baseUrl(), k_picker_key, {}, 600, 5, "en"), page});
	ASSERT_TRUE(waitFor([&] { return picker->Toast() && picker->Toast()->isVisible(); }));
	EXPECT_EQ(picker->ToastText(), lookup_text("main.giphy.network.unknownError"));
	EXPECT_TRUE(page->Page()->isHidden());
}

TEST_F(PickerTest, OfflineTabsShowTheRetryPage)
{
	open();
	// Filled while still online, so the trending page has content when the network goes.
	ASSERT_TRUE(waitFor([&] { return !picker->TrendingLabels().isEmpty(); }));
	vto::NetworkState::instance()->reportAvailability(false);
	picker->OnTabClicked(1);
	ASSERT_TRUE(picker->RecentPage());
	EXPECT_TRUE(picker->RecentPage()->Page()->isVisible());
	EXPECT_TRUE(picker->RecentPage()->Page()->RetryVisible());
	EXPECT_EQ(picker->RecentPage()->Page()->TipText(), lookup_text("main.giphy.network.toast.error"));
	// The page behind the recent tab is lost too.
	ASSERT_TRUE(waitFor([&] { return !picker->TrendingPage()->Page()->isHidden(); }));
	EXPECT_EQ(picker->TrendingPage()->Page()->PageTypeValue(), 1);
	// Retry while still offline: a toast instead.
	picker->RecentPage()->Page()->findChild<QPushButton *>("networkErrorRetryBtn")->click();
	EXPECT_EQ(picker->ToastText(), lookup_text("main.giphy.network.toast.error"));
}

TEST_F(PickerTest, AClickedStickerIsAppliedAndListedFirstAmongTheRecent)
{
	open();
	ASSERT_TRUE(waitFor([&] { return picker->TrendingLabels().size() >= 2; }));
	QSignalSpy applied(picker, &VTOGiphyStickerView::StickerApply);
	// The second label, so that a picker applying the first sticker regardless of the click would
	// fail.
	MovieLabel *label = picker->TrendingLabels().at(1);
	ASSERT_TRUE(waitFor([&] { return label->isVisible(); }));
	QTest::mouseClick(label, Qt::LeftButton);
	// The click is not enough by itself: the signal carries the path of a file in the cache, so it
	// is waited for. Its arguments are that path, then the sticker's data.
	ASSERT_TRUE(waitFor([&] { return applied.count() == 1; }));
	const GiphyData data = applied.at(0).at(1).value<GiphyData>();
	EXPECT_EQ(data.id, label->StickerData().id);
	EXPECT_EQ(QFileInfo(applied.at(0).at(0).toString()).absolutePath(), user + "/VeltoCast/sticker/cache");
	EXPECT_TRUE(vto::test::readFile(applied.at(0).at(0).toString()).startsWith("GIF89a"));

	picker->OnTabClicked(1);
	ASSERT_EQ(picker->RecentLabels().size(), 1);
	EXPECT_EQ(picker->RecentLabels().at(0)->StickerData().id, data.id);
	// The saved file is read right after this call, so the recent list must be on disk when it
	// returns.
	picker->OnAppExit();
	const QJsonObject saved =
		QJsonDocument::fromJson(vto::test::readFile(user + "/VeltoCast/sticker/sticker.json")).object();
	EXPECT_EQ(saved.value("recentList").toArray().first().toObject().value("id").toString(), data.id);
}

TEST_F(PickerTest, HidingLeavesTheSearchClosingOnlyHidesAndEscapeClosesThePopUp)
{
	setStickers(30, "cat");
	open();
	ASSERT_TRUE(waitFor([&] { return !picker->TrendingLabels().isEmpty(); }));
	picker->OnSearchTigger("cat");
	ASSERT_TRUE(waitFor([&] { return !picker->SearchLabels().isEmpty(); }));
	// Hiding must end the search before it returns: labels and keyword are checked without a wait.
	// The trending labels, in contrast, have to survive the close further down.
	picker->hide();
	EXPECT_TRUE(picker->SearchLabels().isEmpty());
	EXPECT_TRUE(picker->Keyword().isEmpty());

	// Becomes null if closing deletes the picker, so the ASSERT stops the case before the raw
	// pointer is used again.
	QPointer<VTOGiphyStickerView> alive(picker);
	picker->show();
	picker->close();
	QApplication::processEvents();
	ASSERT_FALSE(alive.isNull());
	EXPECT_FALSE(picker->isVisible());
	EXPECT_FALSE(picker->TrendingLabels().isEmpty()) << "its pages stay";

	picker->show();
	picker->OnSearchMenuRequested(true);
	ASSERT_TRUE(picker->SearchPopup()->isVisible());
	EXPECT_EQ(picker->SearchPopup()->HistoryList()->Row(0)->Content(), "cat");
	// Sent to the picker itself, not to the pop-up, so the picker has to pass Escape on to the
	// open menu.
	QTest::keyClick(picker, Qt::Key_Escape);
	EXPECT_FALSE(picker->SearchPopup()->isVisible());
}

TEST_F(PickerTest, TheSearchIconSearchesThePlaceholderWordUntilTheMenuIsOpened)
{
	setStickers(30, "@VeltoCast cat");
	open();
	ASSERT_TRUE(waitFor([&] { return !picker->TrendingLabels().isEmpty(); }));
	VTOSearchLineEdit *box = picker->SearchEdit();
	// The clicks below aim at positions inside the box, so the window must be on the screen and
	// laid out first.
	ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));

	// A fresh picker: the icon searches the word its box shows.
	QTest::mouseClick(box, Qt::LeftButton, {}, box->SearchIconRect().center());
	ASSERT_TRUE(waitFor([&] { return !fake.requests(route::search).isEmpty(); }));
	EXPECT_EQ(fake.requests(route::search).first().query.queryItemValue("q", QUrl::FullyDecoded), "@VeltoCast");
	// The placeholder has become real text and is gone from the box; this is why the icon finds no
	// word to fall back on later.
	EXPECT_EQ(box->text(), "@VeltoCast");
	EXPECT_TRUE(box->placeholderText().isEmpty());
	ASSERT_TRUE(waitFor([&] { return picker->SearchPage()->isVisible(); }));
	picker->findChild<QPushButton *>("btn_cancel")->click();

	// A click in the text opens the menu of history words under the box.
	QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
	ASSERT_TRUE(waitFor([&] { return picker->SearchPopup() && picker->SearchPopup()->isVisible(); }));
	ASSERT_TRUE(picker->SearchPopup()->HistoryList()->Row(0));
	EXPECT_EQ(picker->SearchPopup()->HistoryList()->Row(0)->Content(), "@VeltoCast");
	// The pop-up's position is relative to the picker, so the lower left corner of the box is
	// mapped there before comparing.
	EXPECT_EQ(picker->SearchPopup()->pos(), box->mapTo(picker, QPoint(0, box->height())));
	// The user moving the focus away closes it.
	QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
	QApplication::sendEvent(box, &out);
	EXPECT_TRUE(waitFor([&] { return picker->SearchPopup() && picker->SearchPopup()->isHidden(); }, 2s));

	// Now an empty box and the icon do nothing; a word typed is searched.
	const int searches = fake.requests(route::search).size();
	QTest::mouseClick(box, Qt::LeftButton, {}, box->SearchIconRect().center());
	EXPECT_FALSE(waitFor([&] { return fake.requests(route::search).size() != searches; }, 300ms));
	QTest::keyClicks(box, "cat");
	QTest::mouseClick(box, Qt::LeftButton, {}, box->SearchIconRect().center());
	ASSERT_TRUE(waitFor([&] { return fake.requests(route::search).size() > searches; }));
	EXPECT_EQ(fake.requests(route::search).last().query.queryItemValue("q", QUrl::FullyDecoded), "cat");
	EXPECT_EQ(picker->Keyword(), "cat");
}

} // namespace

namespace {

// Whether the page shows its whole text inside itself.
bool text_fits(NoDataPage *page)
{
	// A page without the label counts as not fitting. heightForWidth gives the height the wrapped
	// text needs at its present width: if it needs 60 pixels and the label is 40 high, the last
	// lines are cut.
	const QLabel *text = page->findChild<QLabel *>("textNoData");
	return text && text->width() <= page->width() && text->height() >= text->heightForWidth(text->width());
}

TEST_F(PickerTest, WithoutAnApiKeyThePickerSaysWhatIsMissingAndAsksNothing)
{
	// Two ways to lack a key: no giphy section at all, and a section that names the host alone.
	// The second one points at the fake, so a request sent regardless would be seen there.
	for (const QByteArray &settings : {QByteArray("[backend]\nbase_url=http://127.0.0.1:9\n"),
					   "[giphy]\napi_host=" + fake.baseUrl().toUtf8() + "\n"}) {
		SCOPED_TRACE(settings.constData());
		const QString ini = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(ini, settings));
		vto::settings::useFile(ini);
		open();
		ASSERT_TRUE(
			waitFor([&] { return picker->TrendingPage() && picker->TrendingPage()->Page()->isVisible(); }));
		NoDataPage *page = picker->TrendingPage()->Page();
		EXPECT_EQ(page->TipText(), lookup_text("main.giphy.no.api.key"));
		EXPECT_FALSE(page->RetryVisible()) << "nothing a retry could change";
		// Waited for, since the layout may give the label its final size after the page is first
		// visible.
		EXPECT_TRUE(waitFor([&] { return text_fits(page); }, 2s));
		picker->SearchEdit()->setText("cat");
		emit picker->SearchEdit()->SearchTrigger("cat");
		ASSERT_TRUE(waitFor([&] { return picker->Toast() && picker->Toast()->isVisible(); }));
		EXPECT_EQ(picker->ToastText(), lookup_text("main.giphy.no.api.key"));
		// Asked without a route, so the check takes in trending and search requests together.
		EXPECT_FALSE(waitFor([&] { return !fake.requests().isEmpty(); }, 300ms));
		// The next round opens a new picker, and the null keeps TearDown from deleting this one a
		// second time.
		delete picker;
		picker = nullptr;
	}
}

} // namespace

namespace {

// The picker on the stickers the local back end serves from a copy of the
// content the build made, one preview missing.
TEST(LocalGiphyPicker, TheBackEndsStickersFillTrendingAndAMissingPreviewGetsTheUsualToast)
{
	vto::test::app();
	vto::test::useCaseUserFolder();
	const QString from = vto::test::runDir() + "/data/velto-backend/content";
	const QString content = vto::test::makeTempDir("content");
	for (const QString folder : {"/files/stickers/gif", "/giphy", "/settings"}) {
		QDirIterator it(from + folder, QDir::Files, QDirIterator::Subdirectories);
		while (it.hasNext()) {
			const QString file = it.next();
			// Leaves out the preview alone. The sticker's original and the catalogue that names it
			// are copied, so the picker still lists it and fails when it fetches the preview.
			if (file.endsWith("/velto-love/200w.gif"))
				continue;
			// Cutting the source root off the path keeps the folders below it: content/giphy/x
			// under the source becomes /giphy/x under the copy.
			ASSERT_TRUE(vto::test::writeFile(content + file.mid(from.size()), vto::test::readFile(file)));
		}
	}
	vto::backend::Backend backend;
	backend.setContentRoot(content);
	ASSERT_GT(backend.start(), 0);
	const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(backend.writeServiceSettings(settings));
	vto::settings::useFile(settings);
	// Made before the picker, so it runs after the picker is destroyed; the back end, made earlier
	// still, outlives both.
	const auto restore = qScopeGuard([] { vto::settings::useFile({}); });

	auto picker = std::make_unique<VTOGiphyStickerView>(DialogInfo{298, 817, 5, 0});
	picker->resize(400, 520);
	picker->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return picker->TrendingLabels().size() >= 8; }, 15s));
	const QList<MovieLabel *> labels = picker->TrendingLabels();
	// The sticker without a preview has to come first, so that it is among those loaded at once
	// and the toast appears without scrolling.
	EXPECT_EQ(labels.first()->StickerData().id, "velto-love");
	ASSERT_TRUE(vto::test::waitUntil([&] { return picker->Toast() && picker->Toast()->isVisible(); }, 10s));
	EXPECT_EQ(picker->ToastText(), lookup_text("main.giphy.network.download.faild"));
	EXPECT_TRUE(vto::test::waitUntil([&] { return labels.at(1)->FrameCount() > 1; }, 10s)) << "the others play";
	// Checked after another label is playing, so a count of 0 means the preview is missing and not
	// just late.
	EXPECT_EQ(labels.first()->FrameCount(), 0);

	// Another one picked: its original arrives and becomes a recent sticker.
	QSignalSpy applied(picker.get(), &VTOGiphyStickerView::StickerApply);
	QTest::mouseClick(labels.at(1), Qt::LeftButton);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !applied.isEmpty(); }, 10s));
	const GiphyData picked = applied.first().at(1).value<GiphyData>();
	EXPECT_EQ(picked.id, labels.at(1)->StickerData().id);
	// The size read from the file must be that of the original, which tells it apart from the
	// smaller preview used for the label.
	EXPECT_EQ(QImageReader(applied.first().at(0).toString()).size(), picked.originalSize);
	QJsonArray recent;
	ASSERT_TRUE(picker->StickerList().GetStickerList("recentList", recent));
	ASSERT_FALSE(recent.isEmpty());
	EXPECT_EQ(recent.first().toObject().value("id").toString(), picked.id);
}

} // namespace
