// The product add dialog against the fake live-commerce service: the tab it
// opens on, the recent pages, the stores and their products, the free
// search and its keyword history, and the selection rules with OK.

#include "torvushopping-product-dialog-fixture.hpp"

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataManager.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVESearchKeywordItemView.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEStoreNameList.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLoadNextPage.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOTorvuShoppingLIVEProductItemView.h"
#include "vertical-scroll-area.hpp"

#include <harness/test-env.h>
#include <libbasekit/network-state.h>
#include <libwidgetkit/VTOLineEdit.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vto::services::ShoppingFault;

namespace shopping_test {
namespace {

VTOTorvuShoppingLIVEDataManager *shop()
{
	return VTOTorvuShoppingLIVEDataManager::instance();
}

// Reads the dynamic property on the row's button; a button that has not been given it counts as
// not added.
bool isAdded(const VTOTorvuShoppingLIVEProductItemView *row)
{
	return row->form()->addRemoveButton->property("added").toBool();
}

// Recent numbers are kept most recent first: adding last..first leaves first on top.
void rememberRecent(qint64 first, qint64 last)
{
	QList<qint64> numbers;
	for (qint64 n = last; n >= first; --n)
		numbers << n;
	shop()->addRecentProducts(numbers);
}

// The first tab depends on three things: the remembered tab, whether there are recent products,
// and whether the account type has a search tab. Whatever tab is chosen is then remembered in
// turn.
TEST_F(ProductDialogTest, OpensOnTheTabItsMemoryAndAccountAllow)
{
	// A latestTab of -1 means that no tab is remembered, and page is the stacked widget's index: 0
	// recent, 1 store, 2 search. In the third case tab 2 is remembered, but account type 2 hides
	// the search tab, so the dialog falls back to the store tab even though there are recent
	// products.
	const struct {
		const char *name;
		int latestTab;
		bool recent;
		int accountType;
		int page;
	} cases[] = {
		{"never used, recent products", -1, true, 1, 0},
		{"never used, no recent products", -1, false, 1, 1},
		{"search tab remembered, no search tab", 2, true, 2, 1},
		{"recent remembered", 0, false, 1, 0},
		{"store remembered", 1, true, 1, 1},
		{"search remembered", 2, false, 1, 2},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// The dialog of the case before has written its own tab to the shared manager, so the
		// memory is wiped before this case sets its values.
		shop()->clearAll();
		if (c.recent)
			rememberRecent(1001, 1003);
		shop()->setLatestUseTab(c.latestTab);
		setAccountType(c.accountType);
		open();
		EXPECT_EQ(dialog->form()->stackedWidget->currentIndex(), c.page);
		EXPECT_EQ(dialog->size(), QSize(580, 650));
		// Equal minimum and maximum sizes mean that the user cannot resize the dialog.
		EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
		// The focus follows once the dialog's loop has run.
		QWidget *edit = c.page == 1 ? dialog->form()->storeSearchBarLineEdit
					    : (c.page == 2 ? dialog->form()->searchSearchBarLineEdit : nullptr);
		if (edit) {
			EXPECT_TRUE(vto::test::waitUntil([&] { return dialog->focusWidget() == edit; }, 5s));
		}
		const QPushButton *current = c.page == 0   ? dialog->form()->recentButton
					     : c.page == 1 ? dialog->form()->storeButton
							   : dialog->form()->searchButton;
		EXPECT_EQ(current->property("state").toString(), "current");
		EXPECT_EQ(shop()->getLatestUseTab(), c.page);
	}

	// The recent tab leaves the focus where it is.
	dialog->form()->okButton->setFocus();
	// The dialog is still that of the last case, opened on the search tab, so this click is a real
	// change of tab.
	dialog->form()->recentButton->click();
	QCoreApplication::processEvents();
	EXPECT_EQ(dialog->focusWidget(), dialog->form()->okButton);

	// Enter presses no button, OK least of all.
	QSignalSpy accepted(dialog.get(), &QDialog::accepted);
	for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
		EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
		EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
	}
	dialog->form()->recentButton->setFocus();
	QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
	// The key goes to the dialog itself, because QDialog handles Enter by clicking its default
	// button. Without a default button nothing may be accepted, whichever widget has the focus.
	QApplication::sendEvent(dialog.get(), &enter);
	QCoreApplication::processEvents();
	EXPECT_EQ(accepted.count(), 0);
	EXPECT_TRUE(dialog->isVisible());
}

// Recent products come in pages of 20, so 30 numbers make one full page and one of ten. A non-null
// recentLoadNextPage() means that a further page is waiting for the list to reach its end.
TEST_F(ProductDialogTest, RecentTabPagesThroughThirtyNumbers)
{
	rememberRecent(1001, 1030);
	shop()->setLatestUseTab(0);
	open(0, {product(3)});
	EXPECT_EQ(numbers(dialog->recentItemViews()), range(1001, 1020));
	ASSERT_NE(dialog->recentLoadNextPage(), nullptr);
	ASSERT_EQ(seenPath("/v1/products").size(), 1);
	// An already chosen product shows as added; the others do not.
	EXPECT_TRUE(isAdded(dialog->recentItemViews()[2]));
	EXPECT_FALSE(isAdded(dialog->recentItemViews()[1]));

	// Page 1 fails: the 20 rows stay and the same page is asked again.
	fake.fail("by-nos", ShoppingFault{500, R"({"errorCode":"E"})", 1});
	scrollToEnd(dialog->form()->recentScrollArea);
	ASSERT_TRUE(idle());
	ASSERT_EQ(seenPath("/v1/products").size(), 2);
	EXPECT_EQ(numbers(dialog->recentItemViews()), range(1001, 1020));
	ASSERT_NE(dialog->recentLoadNextPage(), nullptr);
	EXPECT_FALSE(dialog->form()->recentScrollAreaWidget->isHidden());

	scrollToEnd(dialog->form()->recentScrollArea);
	ASSERT_TRUE(idle());
	const auto asked = seenPath("/v1/products");
	ASSERT_EQ(asked.size(), 3);
	// Equal number lists show that the retry asked for the same ten products, 1021 to 1030,
	// instead of moving on past the failed page.
	EXPECT_EQ(asked[1].query.queryItemValue("productNos"), asked[2].query.queryItemValue("productNos"));
	EXPECT_EQ(numbers(dialog->recentItemViews()), range(1001, 1030));
	EXPECT_EQ(dialog->recentLoadNextPage(), nullptr);

	// Exactly 20: one page, nothing armed.
	dialog.reset();
	// Clearing just the recent products keeps tab 0 remembered, so the dialog opens on the recent
	// tab again.
	shop()->clearRecentProducts();
	rememberRecent(1001, 1020);
	open();
	EXPECT_EQ(dialog->recentItemViews().size(), 20);
	EXPECT_EQ(dialog->recentLoadNextPage(), nullptr);

	// Offline: the no-network tip; Retry reloads page 0 once the network is back.
	dialog.reset();
	// The network has to be down before open(), since the first page is loaded while the dialog
	// opens.
	vto::NetworkState::instance()->reportAvailability(false);
	open();
	EXPECT_FALSE(dialog->form()->recentNoNet->isHidden());
	EXPECT_EQ(dialog->form()->recentNoNetTipsLabel->text(), text("TorvuShoppingLive.LiveInfo.Product.NoNetTip"));
	EXPECT_TRUE(dialog->recentItemViews().isEmpty());
	vto::NetworkState::instance()->reportAvailability(true);
	// Clearing the record here makes the count at the end cover the Retry click alone.
	fake.clearSeen();
	dialog->form()->recentNoNetRetryButton->click();
	ASSERT_TRUE(idle());
	EXPECT_EQ(numbers(dialog->recentItemViews()), range(1001, 1020));
	EXPECT_TRUE(dialog->form()->recentNoNet->isHidden());
	EXPECT_EQ(seenPath("/v1/products").size(), 1);
}

// The right margin and the scroll bar together take up 29 pixels, so the rows keep their width
// when the bar appears. With a bar 9 pixels wide, for example, the margin would shrink to 20.
TEST_F(ProductDialogTest, AListsRightMarginMakesRoomForItsScrollBar)
{
	rememberRecent(1001, 1002);
	shop()->setLatestUseTab(0);
	open();
	QScrollBar *bar = dialog->form()->recentScrollArea->verticalScrollBar();
	const QLayout *rows = dialog->form()->recentContentLayout;
	ASSERT_EQ(dialog->recentItemViews().size(), 2);
	EXPECT_FALSE(bar->isVisible());
	EXPECT_EQ(rows->contentsMargins(), QMargins(24, 0, 29, 20));

	dialog.reset();
	// Eighteen more numbers make the list taller than its viewport but stay within a single page.
	rememberRecent(1003, 1020);
	open();
	bar = dialog->form()->recentScrollArea->verticalScrollBar();
	// The bar appears once the layout has run, so its visibility is waited for before its width is
	// used.
	ASSERT_TRUE(vto::test::waitUntil([&] { return bar->isVisible(); }, 5s));
	EXPECT_EQ(dialog->form()->recentContentLayout->contentsMargins(), QMargins(24, 0, 29 - bar->width(), 20));
}

// An account of type 2 takes its store from the user record, while type 1 asks the service for a
// list. The parts below go through a remembered store, a switch of store, a failed list and an
// empty one.
TEST_F(ProductDialogTest, StoresFollowTheAccountType)
{
	// Type 2: the user record's one store, no indicator, no search tab.
	open();
	ASSERT_EQ(dialog->stores().size(), 1);
	EXPECT_EQ(dialog->stores()[0].first, "store-own");
	EXPECT_EQ(dialog->form()->storeNameLabel->text(), "Mina Shop");
	// isHidden() tells whether the widget itself was hidden, so these checks do not depend on
	// which tab is in front, as isVisible() would.
	EXPECT_TRUE(dialog->form()->storeNameIconLabel->isHidden());
	EXPECT_TRUE(dialog->form()->searchButton->isHidden());
	EXPECT_TRUE(fake.seenOf("GET", "/v1/broadcaster").isEmpty());
	EXPECT_EQ(dialog->storeItemViews().size(), 20);

	// Type 1 with three stores, the second remembered.
	dialog.reset();
	setAccountType(1);
	// These channel numbers are JSON numbers, unlike the text id from SetUp(). They have to come
	// out as text such as "702", the form in which the id is remembered and put into the request
	// path.
	fake.setStores(QJsonArray{QJsonObject{{"channelNo", 701}, {"channelName", "First"}},
				  QJsonObject{{"channelNo", 702}, {"channelName", "Second"}},
				  QJsonObject{{"channelNo", 703}, {"channelName", "Third"}}});
	// The remembered id must be set before open(). It makes the dialog start on the second store
	// instead of the first.
	shop()->setLatestStoreId("702");
	fake.clearSeen();
	open();
	EXPECT_EQ(fake.seenOf("GET", "/v1/broadcaster").size(), 1);
	ASSERT_EQ(dialog->stores().size(), 3);
	EXPECT_EQ(dialog->currentStoreId().toStdString(), "702");
	EXPECT_FALSE(dialog->form()->storeNameIconLabel->isHidden());
	EXPECT_FALSE(dialog->form()->searchButton->isHidden());
	ASSERT_EQ(seenPath("/v1/stores/702/products").size(), 1);

	dialog->form()->storeButton->click();
	// This gives the first store a keyword, so that the switch below has something to drop.
	dialog->form()->storeSearchBarLineEdit->setText("Product 1");
	ASSERT_TRUE(idle());
	QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
			    Qt::NoModifier);
	// The mouse release alone opens the store list; no press is sent before it.
	QApplication::sendEvent(dialog->form()->storeNameWidget, &release);
	VTOTorvuShoppingLIVEStoreNameList *list = dialog->storeNameList();
	ASSERT_NE(list, nullptr);
	ASSERT_EQ(list->listWidget()->count(), 3);
	EXPECT_EQ(list->listWidget()->currentRow(), 1);
	fake.clearSeen();
	// Row 2 is the third store, 703. The switch has to remember the new id, empty the search field
	// and load the products without the old keyword, all with a single request.
	list->pick(2);
	ASSERT_TRUE(idle());
	EXPECT_EQ(dialog->currentStoreId().toStdString(), "703");
	EXPECT_EQ(shop()->getLatestStoreId(), "703");
	EXPECT_TRUE(dialog->form()->storeSearchBarLineEdit->text().isEmpty());
	const auto searched = seenPath("/v1/stores/703/products");
	ASSERT_EQ(searched.size(), 1);
	EXPECT_FALSE(searched[0].query.hasQueryItem("productName"));

	// A failed store list offers Retry; an empty one says there is no store.
	dialog.reset();
	// With no store remembered, the list that Retry brings in starts on its first store, 701.
	shop()->setLatestStoreId({});
	fake.fail("user", ShoppingFault{500, R"({"errorCode":"E"})", 1});
	open();
	EXPECT_FALSE(dialog->form()->noQuillbayWidget->isHidden());
	EXPECT_EQ(dialog->form()->noQuillbayTipLabel->text(),
		  text("TorvuShoppingLive.ProductDialog.Store.SearchStoreApiFailedTip"));
	EXPECT_FALSE(dialog->form()->noQuillbayButton->isHidden());
	dialog->form()->noQuillbayButton->click();
	ASSERT_TRUE(idle());
	EXPECT_EQ(dialog->stores().size(), 3);
	EXPECT_EQ(dialog->currentStoreId().toStdString(), "701");

	dialog.reset();
	fake.setStores(QJsonArray{});
	open();
	EXPECT_FALSE(dialog->form()->noQuillbayWidget->isHidden());
	EXPECT_EQ(dialog->form()->noQuillbayTipLabel->text(), text("TorvuShoppingLive.ProductDialog.Store.NoStoreTip"));
	// Asking again would not help an account without stores, so this case shows the tip without
	// the Retry button that a failed request gets.
	EXPECT_TRUE(dialog->form()->noQuillbayButton->isHidden());
}

// The name is 168 characters long, far wider than the dialog, so the label has to cut it and still
// leave room for the indicator.
TEST_F(ProductDialogTest, ALongStoreNameIsElidedBesideTheIndicator)
{
	setAccountType(1);
	const QString name = QString("Very long store name ").repeated(8);
	fake.setStores(QJsonArray{QJsonObject{{"channelNo", 701}, {"channelName", name}},
				  QJsonObject{{"channelNo", 702}, {"channelName", "Short"}}});
	open();
	dialog->form()->storeButton->click();
	// The full name may stand in the label until the layout has given it a width, so the shortened
	// text is waited for.
	ASSERT_TRUE(vto::test::waitUntil([&] { return dialog->form()->storeNameLabel->text() != name; }, 5s));
	const QString shown = dialog->form()->storeNameLabel->text();
	EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
	// Without its last character, the ellipsis, the shown text must be the start of the name,
	// which means that it was cut at its end.
	EXPECT_TRUE(name.startsWith(shown.chopped(1)));
	const QWidget *container = dialog->form()->storeNameWidgetContainer;
	EXPECT_LE(dialog->form()->storeNameWidget->width(), container->width());
	EXPECT_FALSE(dialog->form()->storeNameIconLabel->isHidden());
}

// In the store tab a change of the text starts a search by itself. A newer search replaces the one
// before it, and a reply that belongs to the replaced one must not reach the list.
TEST_F(ProductDialogTest, StoreSearchSendsTheKeywordOnceAndDropsStaleReplies)
{
	open();
	auto storeSearches = [&] { return seenPath("/v1/stores/store-own/products"); };
	ASSERT_EQ(storeSearches().size(), 1);
	EXPECT_FALSE(storeSearches()[0].query.hasQueryItem("productName"));
	ASSERT_NE(dialog->storeLoadNextPage(), nullptr);

	// Typed keyword goes as typed, once; a stale reply adds nothing.
	fake.clearSeen();
	dialog->form()->storeButton->click();
	VTOLineEdit *edit = dialog->form()->storeSearchBarLineEdit;
	// Both texts are set before the event loop runs again, so the first search is out of date when
	// its reply comes. "Product 4" matches seven products, 4 and 40 to 45, so the empty list
	// further down proves that its reply was dropped.
	edit->setText("Product 4");
	edit->setText("Product 4 & 1");
	ASSERT_TRUE(idle());
	const auto sent = storeSearches();
	ASSERT_EQ(sent.size(), 2);
	// The ampersand would split the query if it were sent unescaped. Decoding the value shows that
	// the keyword arrived whole.
	EXPECT_EQ(sent[1].query.queryItemValue("productName", QUrl::FullyDecoded), "Product 4 & 1");
	EXPECT_TRUE(dialog->storeItemViews().isEmpty());
	EXPECT_FALSE(dialog->form()->noStoreSearchResultWidget->isHidden());
	// The search bar stays when a keyword finds nothing, so that the user can change the keyword.
	EXPECT_FALSE(dialog->form()->storeSearchBarWidget->isHidden());
	EXPECT_EQ(dialog->form()->noStoreSearchResultTipLabel->text(),
		  text("TorvuShoppingLive.ProductDialog.NoSearchResult"));

	// The same keyword while pending sends nothing more.
	fake.clearSeen();
	edit->setText("Product 2");
	// The text change has already started this search, so the button finds the same keyword
	// pending and adds no second request.
	dialog->form()->storeSearchBarSearchButton->click();
	ASSERT_TRUE(idle());
	EXPECT_EQ(storeSearches().size(), 1);
	// "Product 2" and "Product 20".."Product 29".
	EXPECT_EQ(dialog->storeItemViews().size(), 11);
	// Eleven products fit on one page of 20, so no further page is armed.
	EXPECT_EQ(dialog->storeLoadNextPage(), nullptr);

	// A later page failing is asked again.
	edit->clear();
	// An empty field brings back the unfiltered list from its first page.
	ASSERT_TRUE(idle());
	ASSERT_EQ(dialog->storeItemViews().size(), 20);
	fake.clearSeen();
	fake.fail("store-products", ShoppingFault{500, R"({"errorCode":"E"})", 1});
	scrollToEnd(dialog->form()->storeScrollArea);
	ASSERT_TRUE(idle());
	EXPECT_EQ(dialog->storeItemViews().size(), 20);
	ASSERT_NE(dialog->storeLoadNextPage(), nullptr);
	scrollToEnd(dialog->form()->storeScrollArea);
	ASSERT_TRUE(idle());
	const auto pages = storeSearches();
	ASSERT_EQ(pages.size(), 2);
	// Both requests name the same page: a failure must not move the page number on, or 20 products
	// would be missing from the list.
	EXPECT_EQ(pages[0].query.queryItemValue("page"), pages[1].query.queryItemValue("page"));
	EXPECT_EQ(numbers(dialog->storeItemViews()), range(1001, 1040));
	scrollToEnd(dialog->form()->storeScrollArea);
	ASSERT_TRUE(idle());
	// The 45 products arrive as 20, 20 and 5, and the short last page ends the paging.
	EXPECT_EQ(numbers(dialog->storeItemViews()), range(1001, 1045));
	EXPECT_EQ(dialog->storeLoadNextPage(), nullptr);

	// A store without products: the tip without the bar.
	dialog.reset();
	// This time no keyword is involved: the store itself is empty, so there is nothing to search
	// and the bar goes too.
	fake.setProducts({});
	open();
	EXPECT_FALSE(dialog->form()->noStoreProductsWidget->isHidden());
	EXPECT_TRUE(dialog->form()->storeSearchBarWidget->isHidden());
}

TEST_F(ProductDialogTest, SearchTabTellsAddressesFromKeywordsAndKeepsTheHistory)
{
	setAccountType(1);
	fake.setStores(QJsonArray{QJsonObject{{"channelNo", 701}, {"channelName", "First"}}});
	open();
	dialog->form()->searchButton->click();
	EXPECT_FALSE(dialog->form()->emptySearchResultWidget->isHidden());
	EXPECT_EQ(dialog->form()->emptySearchResultLabel->text(),
		  text("TorvuShoppingLive.ProductDialog.NoSearchKeywords"));

	const struct {
		const char *typed;
		bool byAddress;
	} cases[] = {
		{"http://shop.example/products/1003", true},
		{"https://shop.example/products/1004", true},
		{"HTTP://shop.example/products/1005", false},
		{"shoes", false},
		{"  ", false},
	};
	VTOLineEdit *edit = dialog->form()->searchSearchBarLineEdit;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.typed);
		fake.clearSeen();
		edit->setText(QString::fromLatin1(c.typed));
		QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
		QApplication::sendEvent(edit, &enter);
		ASSERT_TRUE(idle());
		EXPECT_EQ(seenPath("/v1/products/by-url").size(), c.byAddress ? 1 : 0);
		EXPECT_EQ(seenPath("/v1/products/search").size(), c.byAddress ? 0 : 1);
		const QStringList history = shop()->getSearchKeywords();
		// The two sides agree when a keyword has become the newest entry, or when an address has
		// not. For the first address the history is still empty, so the left side is false, as is
		// !c.byAddress.
		EXPECT_EQ(!history.isEmpty() && history.first() == QLatin1String(c.typed), !c.byAddress);
	}
	// The address found its product.
	fake.clearSeen();
	edit->setText("https://shop.example/products/1004");
	dialog->form()->searchSearchBarSearchButton->click();
	ASSERT_TRUE(idle());
	EXPECT_EQ(numbers(dialog->searchItemViews()), QList<qint64>{1004});

	// An address not found: the empty page's text, no retry.
	edit->setText("https://shop.example/nothing");
	dialog->form()->searchSearchBarSearchButton->click();
	ASSERT_TRUE(idle());
	EXPECT_FALSE(dialog->form()->emptySearchResultWidget->isHidden());
	EXPECT_EQ(dialog->form()->emptySearchResultLabel->text(),
		  text("TorvuShoppingLive.ProductDialog.UrlSearchApiFailed"));
	fake.fail("by-url", ShoppingFault{500, R"({"errorCode":"E"})", 1});
	// The same address is asked for again, this time with a server error. The text is the same as
	// for an address not found, but it stands on the other page, the one that can carry a retry
	// button.
	dialog->form()->searchSearchBarSearchButton->click();
	ASSERT_TRUE(idle());
	EXPECT_FALSE(dialog->form()->searchNoNetWidget->isHidden());
	EXPECT_EQ(dialog->form()->searchNoNetLabel->text(), text("TorvuShoppingLive.ProductDialog.UrlSearchApiFailed"));
	EXPECT_TRUE(dialog->form()->searchNoNetButton->isHidden());

	// Clearing shows the history, newest first; a row's remove deletes it, a click searches it.
	dialog->form()->searchSearchBarClearButton->click();
	QStringList rows;
	for (auto *row : dialog->searchKeywordItemViews())
		rows << row->keyword();
	EXPECT_EQ(rows, (QStringList{"  ", "shoes", "HTTP://shop.example/products/1005"}));
	EXPECT_FALSE(dialog->form()->searchKeywordsScrollArea->isHidden());
	// Index 1 is "shoes". Once it is removed, the upper-case address moves up to index 1, which is
	// the row clicked next.
	dialog->searchKeywordItemViews()[1]->removeButton()->click();
	EXPECT_EQ(shop()->getSearchKeywords(), (QStringList{"  ", "HTTP://shop.example/products/1005"}));
	EXPECT_EQ(dialog->searchKeywordItemViews().size(), 2);
	fake.clearSeen();
	dialog->searchKeywordItemViews()[1]->searchButton()->click();
	ASSERT_TRUE(idle());
	EXPECT_EQ(edit->text(), "HTTP://shop.example/products/1005");
	const auto searched = seenPath("/v1/products/search");
	ASSERT_EQ(searched.size(), 1);
	EXPECT_EQ(searched[0].query.queryItemValue("query", QUrl::FullyDecoded), "HTTP://shop.example/products/1005");
	// Searching a keyword that is already in the history moves it to the front.
	EXPECT_EQ(shop()->getSearchKeywords().first(), "HTTP://shop.example/products/1005");

	// 15 are kept.
	for (int i = 0; i < 17; ++i)
		shop()->addSearchKeyword(QString("word %1").arg(i));
	// Words added straight to the manager do not reach the dialog by clearing the field, so it
	// still shows its two rows. The search for "last" brings them up to date.
	dialog->form()->searchSearchBarClearButton->click();
	EXPECT_EQ(dialog->searchKeywordItemViews().size(), 2);
	edit->setText("last");
	dialog->form()->searchSearchBarSearchButton->click();
	ASSERT_TRUE(idle());
	dialog->form()->searchSearchBarClearButton->click();
	// Seventeen words, the two older keywords and "last" make 20 entries, of which the newest 15
	// remain.
	EXPECT_EQ(dialog->searchKeywordItemViews().size(), 15);
	EXPECT_EQ(dialog->searchKeywordItemViews().first()->keyword(), "last");
}

// The search tab follows the same paging rule as the other lists: a failed page leaves the rows
// alone and is asked for again when the list next reaches its end.
TEST_F(ProductDialogTest, ASearchPageThatFailsIsAskedForAgain)
{
	setAccountType(1);
	fake.setStores(QJsonArray{QJsonObject{{"channelNo", 701}, {"channelName", "First"}}});
	open();
	dialog->form()->searchButton->click();
	fake.clearSeen();
	dialog->form()->searchSearchBarLineEdit->setText("Product");
	dialog->form()->searchSearchBarSearchButton->click();
	ASSERT_TRUE(idle());
	ASSERT_EQ(numbers(dialog->searchItemViews()), range(1001, 1020));
	ASSERT_NE(dialog->searchLoadNextPage(), nullptr);

	fake.fail("search", ShoppingFault{500, R"({"errorCode":"E"})", 1});
	scrollToEnd(dialog->form()->searchScrollArea);
	ASSERT_TRUE(idle());
	EXPECT_EQ(dialog->searchItemViews().size(), 20);
	ASSERT_NE(dialog->searchLoadNextPage(), nullptr);
	scrollToEnd(dialog->form()->searchScrollArea);
	ASSERT_TRUE(idle());
	const auto pages = seenPath("/v1/products/search");
	// The three requests are the first page, the second page failing, and the second page again.
	// Setting the text and clicking the button made one request together.
	ASSERT_EQ(pages.size(), 3);
	EXPECT_NE(pages[0].query.queryItemValue("page"), pages[1].query.queryItemValue("page"));
	EXPECT_EQ(pages[1].query.queryItemValue("page"), pages[2].query.queryItemValue("page"));
	EXPECT_EQ(numbers(dialog->searchItemViews()), range(1001, 1040));
	// Every result row shows its store.
	EXPECT_FALSE(dialog->searchItemViews().first()->form()->storeLabel->isHidden());
}

// A product may be refused for its own flags, because it is in the other list, or because 100 are
// already chosen. The second half follows the order of the selection and of the added products.
TEST_F(ProductDialogTest, SelectionRulesAndTheCount)
{
	QList<ProductInfo> chosen;
	for (int i = 0; i < 99; ++i) {
		ProductInfo p;
		// Numbers 5000 to 5098 lie outside the catalogue, so none of these products can be taken
		// for one of the rows.
		p.productNo = 5000 + i;
		chosen << p;
	}
	QList<QJsonObject> edited = catalogue;
	// Index 4 is product 1005, which stands in row 4 because the recent list starts at 1001. The
	// fake must have these edits before open(), since the rows are filled from its replies.
	edited[4].insert("attachable", false);
	edited[5].insert("isMinorPurchasable", false);
	edited[6].insert("attachable", false);
	edited[6].insert("isMinorPurchasable", false);
	fake.setProducts(edited);
	rememberRecent(1001, 1010);
	// Product 8 is given as part of the other list, which is what makes row 7 refuse it.
	open(0, chosen, {product(8)});
	const auto &rows = dialog->recentItemViews();
	ASSERT_EQ(rows.size(), 10);

	const struct {
		const char *name;
		int row;
		const char *alert;
	} refused[] = {
		{"not attachable", 4, "TorvuShoppingLive.LiveInfo.Live.Products.Unattachable"},
		{"not for minors", 5, "torvushopping.liveinfo.age.restrict.product"},
		{"both: the first rule speaks", 6, "TorvuShoppingLive.LiveInfo.Live.Products.Unattachable"},
		{"in the other list", 7, "TorvuShoppingLive.LiveInfo.Live.Products.Existed"},
	};
	for (const auto &c : refused) {
		SCOPED_TRACE(c.name);
		shownAlerts.clear();
		rows[c.row]->form()->addRemoveButton->click();
		EXPECT_EQ(alertMessages(), QStringList{text(c.alert)});
		EXPECT_FALSE(isAdded(rows[c.row]));
		// The selection stays at 99, one below the limit, so the limit cannot be what refuses
		// these rows.
		EXPECT_EQ(dialog->selectedProducts().size(), 99);
	}

	// The 100th fits, the 101st does not.
	shownAlerts.clear();
	// The 99 chosen products and 1001 make 100, so 1002 in the next row is one too many.
	rows[0]->form()->addRemoveButton->click();
	EXPECT_TRUE(isAdded(rows[0]));
	EXPECT_EQ(dialog->selectedProducts().size(), 100);
	rows[1]->form()->addRemoveButton->click();
	EXPECT_EQ(alertMessages(), QStringList{text("TorvuShoppingLive.ProductDialog.AddProduct.Limit")});
	EXPECT_FALSE(isAdded(rows[1]));
	EXPECT_EQ(dialog->selectedProducts().size(), 100);
	EXPECT_EQ(dialog->form()->countTipLabel->text(),
		  text("TorvuShoppingLive.ProductDialog.AddProduct.Counts").arg(100));

	// Removing a product the list held before leaves the added ones alone.
	dialog.reset();
	open(0, {product(3)});
	const auto &fresh = dialog->recentItemViews();
	// Product 1003 was in the selection when the dialog opened. Taking it out empties the
	// selection, but it is not an added product, so that list was empty before and stays so.
	fresh[2]->form()->addRemoveButton->click();
	EXPECT_TRUE(dialog->selectedProducts().isEmpty());
	EXPECT_TRUE(dialog->addedProductNos().isEmpty());
	EXPECT_TRUE(dialog->form()->countTipLabel->isHidden());
	fresh[0]->form()->addRemoveButton->click();
	// One product uses the singular text, while the hundred above used the plural one.
	EXPECT_EQ(dialog->form()->countTipLabel->text(),
		  text("TorvuShoppingLive.ProductDialog.AddProduct.Count").arg(1));
	EXPECT_FALSE(dialog->form()->countTipLabel->isHidden());
	// Add, remove, add: first in the selection, last and once among the added.
	fresh[1]->form()->addRemoveButton->click();
	fresh[0]->form()->addRemoveButton->click();
	fresh[0]->form()->addRemoveButton->click();
	EXPECT_EQ(dialog->selectedProductNos(), (QList<qint64>{1001, 1002}));
	// 1001 is added, then 1002, then 1001 is removed and added again. The selection puts the
	// newest first, giving 1001, 1002; the added numbers are kept in the order of adding, giving
	// 1002, 1001.
	EXPECT_EQ(dialog->addedProductNos(), (QList<qint64>{1002, 1001}));
}

// The recent and store lists are both loaded when the dialog opens, and both start at 1001, so
// index 2 is product 1003 in each. The toggle is tried in both directions.
TEST_F(ProductDialogTest, AToggleInOneTabMarksTheSameProductInTheOthers)
{
	rememberRecent(1001, 1005);
	open();
	ASSERT_EQ(dialog->storeItemViews().size(), 20);
	ASSERT_EQ(dialog->recentItemViews().size(), 5);
	dialog->recentItemViews()[2]->form()->addRemoveButton->click();
	EXPECT_TRUE(isAdded(dialog->storeItemViews()[2]));
	dialog->storeItemViews()[2]->form()->addRemoveButton->click();
	EXPECT_FALSE(isAdded(dialog->recentItemViews()[2]));
	EXPECT_TRUE(dialog->selectedProducts().isEmpty());
}

// Type 0 edits the main products and type 1 the sub products. An empty selection is refused just
// for the main ones during a live; in the other cases OK closes the dialog without an alert.
TEST_F(ProductDialogTest, OkNeedsAMainProductWhileLive)
{
	const struct {
		const char *name;
		int type;
		bool living;
		bool accepted;
	} cases[] = {
		{"main, live", 0, true, false},
		{"main, not live", 0, false, true},
		{"sub, live", 1, true, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		shownAlerts.clear();
		open(c.type, {}, {}, c.living);
		// open() makes a new dialog for each case, so the spy has to be attached after it.
		QSignalSpy accepted(dialog.get(), &QDialog::accepted);
		dialog->form()->okButton->click();
		EXPECT_EQ(accepted.count(), c.accepted ? 1 : 0);
		EXPECT_EQ(dialog->isVisible(), !c.accepted);
		EXPECT_EQ(alertMessages(),
			  c.accepted ? QStringList{}
				     : QStringList{text("TorvuShoppingLive.LiveInfo.Product.AtLeastOne")});
	}
	// The last case has closed its dialog with OK, so Cancel needs a new one.
	open();
	QSignalSpy cancelled(dialog.get(), &QDialog::rejected);
	dialog->form()->cancelButton->click();
	EXPECT_EQ(cancelled.count(), 1);
	EXPECT_TRUE(dialog->isClosing());
}

} // namespace
} // namespace shopping_test
