// The shopping-live product list asking the route fake for fresh details:
// the first page of a long list, the next pages as the user scrolls to the
// end, a tab switch aborting the request under way, the failure page's
// timing on a stepped clock, and the pages chosen by network and request
// state.

#include "fake-torvushopping-live.h"
#include "journal-records.hpp"
#include "shipped-texts.hpp"

#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVEProductItemView.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVEProductList.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLoadNextPage.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/network-state.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace product_list_refresh_test {

using namespace std::chrono_literals;
using ProductInfo = VTOTorvuShoppingLIVEAPI::ProductInfo;
using List = VTOLiveInfoTorvuShoppingLIVEProductList;
using vto::services::ShoppingFault;
using vto::services::ShoppingSeenRequest;

// Serves as the host's translate callback. The caller gets a bare pointer, so the bytes are kept
// in a static map; a pointer stays good until the next call for the same key. An unknown key comes
// back as itself.
const char *shippedText(const char *key)
{
	static vto::test::ShippedTexts texts;
	static QMap<QString, QByteArray> kept;
	const QString text = texts.texts.value(QString::fromUtf8(key));
	if (text.isEmpty())
		return key;
	QByteArray &stored = kept[QString::fromUtf8(key)];
	stored = text.toUtf8();
	return stored.constData();
}

// Each test gets its own fake service, settings file and 45 products, numbered 1001 to 1045. The
// network state, translator, callback and item view cache are shared by the whole process, so
// TearDown has to put them back.
class ProductListRefreshTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		// A fresh log folder for each test, since the failure test searches the journal for a
		// message and must not find one from an earlier test.
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		QCoreApplication::installTranslator(&texts);
		vto_set_translate_cb(shippedText);
		vto::NetworkState::instance()->reportAvailability(true);
		ASSERT_TRUE(shop.start());
		const QString path = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(path, shop.settingsText()));
		// Pointing the settings at the fake's own text is what sends the list's requests to it.
		vto::settings::useFile(path);
		fixture = vto::services::shopping_products_fixture(shop, 45);
	}
	void TearDown() override
	{
		// The list and its rows go before the item view cache is destroyed.
		area.reset();
		VTOLiveInfoTorvuShoppingLIVEItemViewCache::instance().destroyForTesting();
		// A test may stop at a failed ASSERT with the network reported down, and the next one
		// would inherit that.
		vto::NetworkState::instance()->reportAvailability(true);
		vto_set_translate_cb(nullptr);
		QCoreApplication::removeTranslator(&texts);
		vto::settings::useFile({});
		shop.stop();
	}

	// The fixture's products first..last (1-based) as the broadcast holds them.
	QList<ProductInfo> products(int first, int last, int type = 0) const
	{
		QList<ProductInfo> out;
		for (int i = first; i <= last; ++i) {
			// The positions count from 1: products(6, 8, 1) takes elements 5 to 7, which are 1006
			// to 1008, as sub products.
			ProductInfo p(fixture[i - 1]);
			p.setProductType(type);
			out << p;
		}
		return out;
	}
	// Leaves the list empty, so a test can still set a clock or the pending state before the first
	// setProducts().
	void makeList()
	{
		area = std::make_unique<QScrollArea>();
		area->setWidgetResizable(true);
		area->resize(700, 400);
		list = new List();
		area->setWidget(list);
		list->setScrollArea(area.get());
		area->show();
		QCoreApplication::processEvents();
	}
	QList<qint64> rowNumbers() const
	{
		QList<qint64> out;
		for (const auto *row : list->itemViews())
			out << row->productNo();
		return out;
	}
	// Picks the detail requests out of all the traffic, so byNos()[1] is the second of them
	// whatever else was asked for.
	QList<ShoppingSeenRequest> byNos() const
	{
		QList<ShoppingSeenRequest> out;
		for (const ShoppingSeenRequest &r : shop.seen())
			if (r.path == QLatin1String("/v1/products"))
				out << r;
		return out;
	}
	static QString numbersText(qint64 first, qint64 last)
	{
		QStringList out;
		for (qint64 n = first; n <= last; ++n)
			out << QString::number(n);
		return out.join(',');
	}
	static QList<qint64> range(qint64 first, qint64 last)
	{
		QList<qint64> out;
		for (qint64 n = first; n <= last; ++n)
			out << n;
		return out;
	}
	void scrollToEnd()
	{
		QCoreApplication::processEvents();
		// The new rows have to be counted into the list's size first; with a stale maximum the bar
		// would stop short of the real end and the next page might not load.
		list->adjustSize();
		area->widget()->updateGeometry();
		QCoreApplication::processEvents();
		QScrollBar *bar = area->verticalScrollBar();
		// Without a range setValue() would move nothing, and the test would later time out with no
		// hint why.
		ASSERT_GT(bar->maximum(), 0);
		bar->setValue(bar->maximum());
	}
	QString text(const char *key) const { return texts.texts.value(QString::fromLatin1(key)); }

	vto::test::ShippedTexts texts;
	vto::services::FakeShoppingLive shop;
	QList<QJsonObject> fixture;
	std::unique_ptr<QScrollArea> area;
	// Owned by the scroll area.
	QPointer<List> list;
};

TEST_F(ProductListRefreshTest, AListOfFortyFiveShowsTwentyAndFetchesTheRestPageByPage)
{
	makeList();
	// Twenty rows appear from the data at hand, and the request count of zero proves that no
	// details were fetched for them.
	list->setProducts(products(1, 45), false);
	EXPECT_EQ(rowNumbers(), range(1001, 1020));
	EXPECT_TRUE(byNos().isEmpty());
	ASSERT_NE(list->loadNextPageTrigger(), nullptr);

	// The end of the list brings in the trigger, which asks for the next twenty, 1021 to 1040.
	// Five then remain, so a trigger has to be there again.
	scrollToEnd();
	ASSERT_TRUE(vto::test::waitUntil([&] { return list->itemViews().size() == 40; }, 10s));
	EXPECT_EQ(rowNumbers(), range(1001, 1040));
	ASSERT_EQ(byNos().size(), 1);
	EXPECT_EQ(byNos()[0].query.queryItemValue("productNos", QUrl::FullyDecoded), numbersText(1021, 1040));
	ASSERT_NE(list->loadNextPageTrigger(), nullptr);

	scrollToEnd();
	ASSERT_TRUE(vto::test::waitUntil([&] { return list->itemViews().size() == 45; }, 10s));
	EXPECT_EQ(rowNumbers(), range(1001, 1045));
	ASSERT_EQ(byNos().size(), 2);
	EXPECT_EQ(byNos()[1].query.queryItemValue("productNos", QUrl::FullyDecoded), numbersText(1041, 1045));
	// All 45 rows are shown, so there is nothing left to load and the trigger is gone.
	EXPECT_EQ(list->loadNextPageTrigger(), nullptr);
	EXPECT_TRUE(list->pendingRequests().isEmpty());
	EXPECT_EQ(list->shownUnfixedProducts().size(), 45);

	// Exactly one page: no trigger.
	list->setProducts(products(1, 20), false);
	EXPECT_EQ(list->loadNextPageTrigger(), nullptr);
	EXPECT_EQ(list->itemViews().size(), 20);
}

TEST_F(ProductListRefreshTest, SwitchingTabsAbortsTheRequestUnderWayAndItsReplyChangesNoRow)
{
	makeList();
	list->setProducts(products(1, 5, 0) + products(6, 8, 1), false);
	ASSERT_EQ(rowNumbers(), range(1001, 1005));
	// The sub tab's request is held back by the service ...
	shop.delayNextProductsByNos(600);
	list->form()->subProductBtn->click();
	// Waits until the service has the request, so that the switch back really meets one under way.
	ASSERT_TRUE(vto::test::waitUntil([&] { return byNos().size() == 1; }, 5s));
	EXPECT_EQ(list->pendingRequests().size(), 1);
	EXPECT_NE(list->loadingView(), nullptr);
	// ... while the user goes back to the main tab.
	list->form()->mainProductBtn->click();
	// Pending requests are keyed by their numbers, each followed by a dash. The aborted one keeps
	// its entry until its reply arrives, marked so that the reply is not shown.
	EXPECT_TRUE(list->pendingRequests().value("1006-1007-1008-").aborted);
	// Both conditions are needed: the late sub reply has been taken off the books, and the main
	// tab has sent a request of its own.
	ASSERT_TRUE(
		vto::test::waitUntil([&] { return list->pendingRequests().isEmpty() && byNos().size() == 2; }, 10s));
	ASSERT_TRUE(vto::test::waitUntil([&] { return list->loadingView() == nullptr; }, 5s));
	EXPECT_EQ(byNos()[1].query.queryItemValue("productNos", QUrl::FullyDecoded), numbersText(1001, 1005));
	EXPECT_EQ(rowNumbers(), range(1001, 1005));
	for (const auto *row : list->itemViews())
		EXPECT_TRUE(row->isVisible());
	EXPECT_TRUE(list->form()->noNetPage->isHidden());
	EXPECT_FALSE(list->form()->productPage->isHidden());
}

TEST_F(ProductListRefreshTest, ATabWithoutProductsAbortsTheRequestAndItsReplyOnlyEndsTheSpinner)
{
	makeList();
	list->setProducts(products(1, 3, 0), false);
	shop.delayNextProductsByNos(400);
	// Clicking the tab that is already current asks for its details again, which supplies the
	// request to abort.
	list->form()->mainProductBtn->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return byNos().size() == 1; }, 5s));
	list->form()->subProductBtn->click();
	EXPECT_FALSE(list->form()->noProductPage->isHidden());
	EXPECT_TRUE(list->form()->productPage->isHidden());
	EXPECT_TRUE(list->pendingRequests().value("1001-1002-1003-").aborted);
	// The delayed reply clears its entry and the spinner but must not bring the product page back
	// over the empty one.
	ASSERT_TRUE(vto::test::waitUntil([&] { return list->pendingRequests().isEmpty(); }, 10s));
	EXPECT_EQ(list->loadingView(), nullptr);
	EXPECT_FALSE(list->form()->noProductPage->isHidden());
	EXPECT_TRUE(list->form()->noNetPage->isHidden());
	// The empty tab had no numbers to ask for, so the aborted request stays the only one.
	EXPECT_EQ(byNos().size(), 1);
}

TEST_F(ProductListRefreshTest, AFailureShowsItsPageNoSoonerThan300MsAfterTheRequest)
{
	auto base = std::chrono::steady_clock::now();
	// The list's clock reads base plus this offset by reference, so a test step moves time without
	// sleeping.
	auto offset = std::chrono::milliseconds(0);
	// Against the 300 ms limit, a reply at 100 ms is too early to show the page and one at 2000 ms
	// is not.
	const struct {
		const char *name;
		std::chrono::milliseconds age;
		bool waits;
	} cases[] = {{"after 100 ms", 100ms, true}, {"after 2 s", 2000ms, false}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		makeList();
		list->setClockForTesting([&] { return base + offset; });
		bool replied = false;
		QObject::connect(list, &List::productChangedOrUpdated, list, [&] { replied = true; });
		// The request is sent at offset 0 and the clock then jumps to the case's age. No events
		// run in between, so the reply is handled at that age.
		offset = 0ms;
		shop.fail("by-nos", ShoppingFault{500, R"({"errorCode":"E"})", 1});
		list->setProducts(products(1, 3), true);
		offset = c.age;
		ASSERT_TRUE(vto::test::waitUntil([&] { return replied; }, 10s));
		QElapsedTimer sinceReply;
		sinceReply.start();
		if (c.waits) {
			EXPECT_TRUE(list->form()->noNetPage->isHidden());
			EXPECT_NE(list->loadingView(), nullptr);
			EXPECT_TRUE(list->countBadge()->isHidden());
			ASSERT_TRUE(vto::test::waitUntil([&] { return !list->form()->noNetPage->isHidden(); }, 5s));
			// Measured in real time from the reply. The wait is longer than the 200 ms that would
			// be left of 300 after an age of 100.
			EXPECT_GE(sinceReply.elapsed(), 250);
			// The journal line shows that the page came through the delayed timer and not directly
			// from the reply.
			EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(),
							    "single shot timer triggered for update product list UI."),
				  0);
		} else {
			EXPECT_FALSE(list->form()->noNetPage->isHidden());
		}
		EXPECT_EQ(list->loadingView(), nullptr);
		EXPECT_EQ(list->form()->noNetTipLabel->text(),
			  text("TorvuShoppingLive.LiveInfo.ProductInfoUpdateApiFailedTip"));
		EXPECT_TRUE(list->form()->productPage->isHidden());
		EXPECT_TRUE(list->form()->ppAddButton->isEnabled());
		// Ends the list, and with it the use of the clock that refers to this function's
		// variables, before the next case builds another.
		area.reset();
	}
}

TEST_F(ProductListRefreshTest, AReplyShortOfAProductShowsTheFailurePage)
{
	// The service still answers successfully but returns two products for the three asked; the
	// list treats that as a failure.
	shop.hideProduct(1002);
	makeList();
	list->setProducts(products(1, 3), true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !list->form()->noNetPage->isHidden(); }, 10s));
	EXPECT_EQ(list->form()->noNetTipLabel->text(),
		  text("TorvuShoppingLive.LiveInfo.ProductInfoUpdateApiFailedTip"));
	EXPECT_TRUE(list->pendingRequests().isEmpty());
}

TEST_F(ProductListRefreshTest, PagesFollowNetworkRequestAndScheduleState)
{
	makeList();
	// A fresh reply shows the service's rows, the fixed ones first.
	QList<ProductInfo> given = products(1, 5);
	// Indexes 1, 3 and 4 are 1002, 1004 and 1005. They move to the front in their given order,
	// followed by 1001 and 1003, and the request names them in that same order.
	for (int i : {1, 3, 4})
		given[i].represent = true;
	list->setProducts(given, true);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return list->itemViews().size() == 5 && list->loadingView() == nullptr; }, 10s));
	EXPECT_EQ(rowNumbers(), (QList<qint64>{1002, 1004, 1005, 1001, 1003}));
	EXPECT_EQ(byNos().value(0).query.queryItemValue("productNos", QUrl::FullyDecoded), "1002,1004,1005,1001,1003");
	// The guide text carries the number of fixed products, three here.
	EXPECT_EQ(list->form()->fixGuideText->text(), text("TorvuShoppingLive.LiveInfo.Product.FixProductTip").arg(3));
	EXPECT_FALSE(list->form()->fixGuideText->isHidden());

	// Network down: the no-network text whatever else is asked for; no request.
	shop.clearSeen();
	vto::NetworkState::instance()->reportAvailability(false);
	// Runs without and with the failure flags, to show that a missing network outranks a failed
	// request in the choice of text.
	for (bool failed : {false, true}) {
		list->updatePages(true, failed, failed, true);
		EXPECT_FALSE(list->form()->noNetPage->isHidden());
		EXPECT_EQ(list->form()->noNetTipLabel->text(), text("TorvuShoppingLive.LiveInfo.Product.NoNetTip"));
	}
	list->setProducts(given, true);
	EXPECT_FALSE(list->form()->noNetPage->isHidden());
	EXPECT_EQ(list->loadingView(), nullptr);
	// Gives a queued request the chance to go out before the check that there is none.
	QCoreApplication::processEvents();
	EXPECT_TRUE(byNos().isEmpty());
	vto::NetworkState::instance()->reportAvailability(true);
	// With the network back, the same failure flags now select the text for a failed request.
	list->updatePages(false, true, true, true);
	EXPECT_EQ(list->form()->noNetTipLabel->text(),
		  text("TorvuShoppingLive.LiveInfo.ProductInfoUpdateApiFailedTip"));

	// The sub tab has no fix guide.
	list->form()->subProductBtn->click();
	EXPECT_TRUE(list->form()->fixGuideText->isHidden());
	EXPECT_TRUE(list->form()->fixGuideIcon->isHidden());
	area.reset();

	// Pending and empty: no area at all.
	makeList();
	// While products are pending the empty list must not claim that there are none, so even the
	// no-product pages stay hidden.
	list->setProductsPending(true);
	for (QWidget *page : {list->form()->noProductPage, list->form()->noNetPage, list->form()->productPage,
			      list->form()->scheNoProductWidget})
		EXPECT_TRUE(page->isHidden()) << page->objectName().toStdString();
}

} // namespace product_list_refresh_test
