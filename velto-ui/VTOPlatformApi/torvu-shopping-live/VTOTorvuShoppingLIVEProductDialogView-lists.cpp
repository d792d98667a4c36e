// The recent tab, the stores, the store products and the search tab of the
// product add dialog.

#include "VTOTorvuShoppingLIVEProductDialogView-common.h"
#include "VTOTorvuShoppingLIVEProductDialogView.h"

#include "VTOPlatformTorvuShoppingLIVE.h"
#include "VTOTorvuShoppingLIVEDataManager.h"
#include "VTOTorvuShoppingLIVESearchKeywordItemView.h"
#include "VTOTorvuShoppingLIVEStoreNameList.h"

#include "channels/LiveInfo/torvu-shopping-live/VTOLoadNextPage.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLoadingView.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOTorvuShoppingLIVEProductImageView.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOTorvuShoppingLIVEProductItemView.h"
#include "main/object-validity.hpp"
#include "vertical-scroll-area.hpp"

#include <libbasekit/network-state.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/VTOStyle.h>

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace product_dialog;

// ---- recent ----------------------------------------------------------------

void VTOTorvuShoppingLIVEProductDialogView::initRecentProducts(int page)
{
	// The trigger at the list's end goes first, so that scrolling cannot ask for another page
	// while this one is loading. processRecentProducts makes a new one if there is more to fetch.
	VTOLoadNextPage::deleteObject(m_recentLoadNextPage);
	if (page == 0 && !networkUp()) {
		showRecentNoNet();
		return;
	}
	const auto [numbers, hasMore] = shopData()->getRecentProductsPage(page, k_page_size);
	// The network is asked a second time because it may have dropped since the check above; an
	// empty first page is only called empty while the network is up.
	if (page == 0 && numbers.isEmpty()) {
		if (networkUp())
			showRecentEmpty();
		else
			showRecentNoNet();
		return;
	}
	// A later page without numbers ends the paging: the rows stay, no request is sent and no new
	// trigger is made.
	if (numbers.isEmpty())
		return;
	showRecentList();
	// Only a first page starts over. For later pages the rows stay, since updateRecentItemViews
	// refreshes them in place and adds the new ones.
	if (page == 0) {
		VTOLoadingView::newLoadingView(m_recentLoadingView, ui->recentPage);
		m_recentLoadingView->setObjectName(QStringLiteral("recentProductsLoadingView"));
		rowPool().recycleItemViews(m_recentItemViews, ui->recentContentLayout);
	}
	// hasMore is a structured binding, which a lambda cannot capture before C++20, so a plain copy
	// is captured instead.
	const bool more = hasMore;
	VTOTorvuShoppingLIVEAPI::productSearchByProductNos(
		m_platform, VTOProductMain, numbers,
		[this, page, more](bool ok, VTOProductType, const QList<ProductInfo> &products) {
			processRecentProducts(ok, products, page == 0, page, more);
		},
		this, liveness());
}

// A first page replaces the product list and a later one is appended, then the rows are matched to
// it. If page 1 succeeds with more to come, the next trigger asks for page 2; if page 1 fails, the
// trigger asks for page 1 again and the rows already shown stay.
void VTOTorvuShoppingLIVEProductDialogView::processRecentProducts(bool ok, const QList<ProductInfo> &products,
								  bool firstPage, int page, bool hasMore)
{
	// The loading view goes before the closing check, so it is removed on every path.
	VTOLoadingView::deleteLoadingView(m_recentLoadingView);
	if (m_closing)
		return;
	if (ok) {
		if (firstPage)
			m_recentProducts = products;
		else
			m_recentProducts += products;
		updateRecentItemViews();
		if (!hasMore)
			return;
		VTOLoadNextPage::createLoadNextPage(m_recentLoadNextPage, ui->recentScrollArea);
		// Queued because initRecentProducts deletes m_recentLoadNextPage, the sender of this
		// signal. A direct call would destroy the object while it is still emitting.
		connect(
			m_recentLoadNextPage, &VTOLoadNextPage::loadNextPage, this,
			[this, page] { initRecentProducts(page + 1); }, Qt::QueuedConnection);
		return;
	}
	if (firstPage) {
		showRecentApiFailed();
		return;
	}
	// The same page number is captured here, not page + 1, so scrolling to the end again serves as
	// the retry.
	VTOLoadNextPage::createLoadNextPage(m_recentLoadNextPage, ui->recentScrollArea);
	connect(
		m_recentLoadNextPage, &VTOLoadNextPage::loadNextPage, this, [this, page] { initRecentProducts(page); },
		Qt::QueuedConnection);
}

// Takes a row from the pool, ties it to this dialog and appends it to both the layout and the
// list. The two must stay in step, because later updates address rows by their index in the list.
VTOTorvuShoppingLIVEProductItemView *
VTOTorvuShoppingLIVEProductDialogView::takeRow(QWidget *parent, const ProductInfo &product, ItemViews &list,
					       QVBoxLayout *layout, bool storeVisible)
{
	auto *row = rowPool().getItemView(parent, m_platform, product);
	// The lambda keeps this address for as long as the row is connected, so list has to be a
	// member of the dialog, as it is for the callers here, and never a local.
	ItemViews *owner = &list;
	// Pooled rows live on after this use, so the connection is stored with the row, where it can
	// be cut without searching for it.
	row->m_connection = connect(row, &VTOTorvuShoppingLIVEProductItemView::addRemoveButtonClicked, this,
				    [this, owner](VTOTorvuShoppingLIVEProductItemView *view, qint64 productNo) {
					    addRemoveProduct(owner, view, productNo);
				    });
	// The added state comes from the dialog's selection. A row from the pool may have shown
	// another product before, so it cannot be relied on to carry the right state.
	row->setAdded(isSelected(product.productNo));
	row->setStoreNameVisible(storeVisible);
	layout->addWidget(row);
	// Only the picture needs its size back from the style sheet at once; the
	// rest of the row is polished with its new parent.
	vto_flush_style(row->form()->iconLabel);
	list.append(row);
	row->show();
	return row;
}

// Matches rows to m_recentProducts by position instead of rebuilding them. With 20 rows and 40
// products, 20 rows are refreshed and 20 are taken from the pool; with 20 rows and 5 products, 5
// are refreshed and 15 go back.
void VTOTorvuShoppingLIVEProductDialogView::updateRecentItemViews()
{
	const auto n = m_recentProducts.size();
	const auto v = m_recentItemViews.size();
	for (qsizetype i = 0; i < std::min(n, v); ++i) {
		auto *row = m_recentItemViews[i];
		row->setInfo(m_platform, m_recentProducts[i]);
		row->setAdded(isSelected(m_recentProducts[i].productNo));
		row->setStoreNameVisible(true);
	}
	if (n > v) {
		// The pool is told the number of missing rows before the loop takes them one by one.
		rowPool().prepareItemViews(static_cast<int>(n - v), true);
		for (qsizetype i = v; i < n; ++i)
			takeRow(ui->recentContent, m_recentProducts[i], m_recentItemViews, ui->recentContentLayout,
				true);
		ui->recentContent->adjustSize();
	} else if (n < v) {
		// A surplus row leaves the list and the layout before it is recycled, so that neither
		// still refers to it when the pool hands it out again.
		while (m_recentItemViews.size() > n) {
			auto *row = m_recentItemViews.takeLast();
			ui->recentContentLayout->removeWidget(row);
			row->recycle();
		}
		ui->recentContent->adjustSize();
	}
	if (m_recentItemViews.isEmpty())
		showRecentEmpty();
	else
		showRecentList();
}

void VTOTorvuShoppingLIVEProductDialogView::on_recentNoNetRetryButton_clicked()
{
	// One button serves both failures, and the property on the recentNoNet page tells which one
	// was shown. It only changes the logged step: either way the list restarts at page 0, and
	// initRecentProducts checks the network itself.
	const QString type = ui->recentNoNet->property("usingType").toString();
	uiStep(type == QLatin1String("GetRecentApiFailed") ? "Recent Api Failed Retry Button"
	       : type == QLatin1String("NoNet")            ? "Recent No Network Retry Button"
							   : "Recent Retry Button");
	initRecentProducts(0);
}

// ---- stores ----------------------------------------------------------------

void VTOTorvuShoppingLIVEProductDialogView::initStores()
{
	// Type 2 has a single store, the account's own channel. Without a platform the type also
	// counts as 2 and no store is added. Entries are appended, so m_stores is expected to be empty
	// here.
	const int type = m_platform ? m_platform->getStoreAccountType() : 2;
	if (type == 2) {
		if (m_platform)
			m_stores.append({m_platform->userInfo().broadcasterId, m_platform->userInfo().nickname});
	} else if (shopData()->hasQuillBayInfo()) {
		m_stores.append({shopData()->getStoreId(), shopData()->getStoreName()});
	} else if (networkUp()) {
		searchQuillbays();
	}
	// Runs at once even if searchQuillbays has just sent its request; the reply calls
	// updateStorePage again with the stores it brought.
	updateStorePage(false);
}

void VTOTorvuShoppingLIVEProductDialogView::searchQuillbays()
{
	// m_storeLoadingView is shared: here it covers the whole store page, while storeSearch puts it
	// over the product list only. The old one is dropped so that the new one gets the right
	// parent.
	VTOLoadingView::deleteLoadingView(m_storeLoadingView);
	VTOLoadingView::newLoadingView(m_storeLoadingView, ui->storePage);
	m_storeLoadingView->setObjectName(QStringLiteral("storeProductsLoadingView"));
	VTOTorvuShoppingLIVEAPI::getSelectiveAccountStores(
		m_platform,
		[this](bool ok, const QList<VTOTorvuShoppingLIVEAPI::GetSelectiveAccountStore> &stores) {
			// This must come before updateStorePage, which may start a product search that puts
			// its own loading view into the same member.
			VTOLoadingView::deleteLoadingView(m_storeLoadingView);
			// Cleared on failure as well, so that updateStorePage(true) finds no stores and shows
			// an error page rather than outdated names.
			m_stores.clear();
			if (ok)
				for (const auto &store : stores)
					m_stores.append({store.channelNo, store.channelName});
			updateStorePage(!ok);
		},
		this, liveness());
}

// With stores, it settles the current one and searches its products for the text already in the
// bar. Without stores, it picks one of three pages that tell the user why.
void VTOTorvuShoppingLIVEProductDialogView::updateStorePage(bool requestFailed)
{
	// The icon is tied to the same condition as the popup in eventFilter_storeNameWidget: with one
	// store there is nothing to choose.
	ui->storeNameIconLabel->setVisible(m_stores.size() > 1);
	if (!m_stores.isEmpty()) {
		// findStoreById sets the current store itself when the last used id is still in the list.
		// Only if it is gone, or none was saved, does the first store become the current one.
		if (!findStoreById(m_stores, shopData()->getLatestStoreId())) {
			m_currentStoreId = m_stores.first().first;
			m_currentStoreName = m_stores.first().second;
		}
		showStoreName();
		showStoreProducts();
		storeSearch(ui->storeSearchBarLineEdit->text(), 0);
		return;
	}
	// The network is checked before requestFailed, because a request also fails without a network
	// and the no-network page names the cause more exactly.
	if (!networkUp())
		showStoreNoNet();
	else if (requestFailed)
		showGetStoresFailed();
	else
		showNoQuillbay();
}

// Not a pure lookup: a match also makes that store the current one. On false, which includes an
// empty list or id, the current store is left untouched.
bool VTOTorvuShoppingLIVEProductDialogView::findStoreById(const QList<Store> &stores, const QString &id)
{
	if (stores.isEmpty() || id.isEmpty())
		return false;
	for (const Store &store : stores)
		if (store.first == id) {
			m_currentStoreId = store.first;
			m_currentStoreName = store.second;
			return true;
		}
	return false;
}

void VTOTorvuShoppingLIVEProductDialogView::initSearchTab()
{
	// Hiding the tab button also switches off the keyword handling, since updateSearchKeywords
	// tests this very button.
	if (m_platform && m_platform->getStoreAccountType() == 2)
		ui->searchButton->hide();
}

void VTOTorvuShoppingLIVEProductDialogView::eventFilter_storeNameWidget(QEvent *event)
{
	if (event->type() != QEvent::MouseButtonRelease || m_stores.size() <= 1)
		return;
	uiStep("Store Name Button");
	// An earlier list is deleted first, so that there is never more than one popup and
	// m_storeNameList refers to the one on screen.
	if (m_storeNameList)
		delete m_storeNameList.data();
	m_storeNameList = new VTOTorvuShoppingLIVEStoreNameList(m_stores, m_currentStoreId, this);
	connect(m_storeNameList, &VTOTorvuShoppingLIVEStoreNameList::storeSelected, this,
		&VTOTorvuShoppingLIVEProductDialogView::onStorePicked);
	m_storeNameList->popup(ui->storeNameWidget);
}

void VTOTorvuShoppingLIVEProductDialogView::onStorePicked(const QString &id, const QString &name)
{
	uiStep("Store Name Drop List Button");
	m_currentStoreId = id;
	m_currentStoreName = name;
	showStoreName();
	// Remembered so that the next updateStorePage picks this store again through findStoreById.
	shopData()->setLatestStoreId(id);
	// A search still pending is for the store before: it must not hold back the new one.
	for (const vto::http::Request &request : QMap(m_pendingStoreSearches))
		request.abort();
	m_pendingStoreSearches.clear();
	m_pendingStoreSearchIds.clear();
	// Clearing the bar searches the empty keyword of the new store already when it held text.
	ui->storeSearchBarLineEdit->clear();
	// If the bar was already empty, clear() signals no change and this call starts the search.
	// Otherwise the search for the empty keyword is already pending and storeSearch returns early.
	storeSearch(ui->storeSearchBarLineEdit->text(), 0);
}

void VTOTorvuShoppingLIVEProductDialogView::on_storeNoNetButton_clicked()
{
	uiStep("Store No Network Retry Button");
	if (networkUp())
		searchQuillbays();
}

void VTOTorvuShoppingLIVEProductDialogView::on_noQuillbayButton_clicked()
{
	// The button carries a role in usingType; only the role of a failed store request is handled
	// here, and for another role the click is not even logged.
	if (ui->noQuillbayButton->property("usingType").toString() != QLatin1String("GetStoreApiFailed"))
		return;
	uiStep("Get Store Api Failed Retry Button");
	searchQuillbays();
}

// ---- store products ------------------------------------------------------

void VTOTorvuShoppingLIVEProductDialogView::storeSearch(const QString &keyword, int page)
{
	// The guard looks at the keyword alone, not the page: while a request for "mug" is running, a
	// further call for "mug" does nothing. onStorePicked empties the map because the store is not
	// part of the key either.
	if (m_pendingStoreSearches.contains(keyword))
		return;
	// Walks a copy, since the reply handler removes entries from this map; an abort that reached
	// it at once would otherwise change the map during the loop.
	for (const vto::http::Request &request : QMap(m_pendingStoreSearches))
		request.abort();
	VTOLoadNextPage::deleteObject(m_storeLoadNextPage);
	// A first page clears the old rows and puts the loading view up before the network check, so
	// the no-network branch has to take the view down again.
	if (page == 0) {
		VTOLoadingView::newLoadingView(m_storeLoadingView, ui->storeScrollAreaWidget);
		m_storeLoadingView->setObjectName(QStringLiteral("storeProductsLoadingView"));
		rowPool().recycleItemViews(m_storeItemViews, ui->storeContentLayout);
		showStoreProducts();
		if (!networkUp()) {
			VTOLoadingView::deleteLoadingView(m_storeLoadingView);
			showStoreSearchNoNet();
			return;
		}
	}
	// Marks this request as the newest. Replies carry their id along, and processStoreSearchResult
	// drops those that no longer match.
	const qint64 id = nextRequestId(m_storeSearchRequestId);
	const vto::http::Request request = VTOTorvuShoppingLIVEAPI::storeChannelProductSearch(
		m_platform, m_currentStoreId, keyword, servicePage(page), k_page_size,
		[this, keyword, page, id](bool ok, const QList<ProductInfo> &products, bool hasMore, int replyPage) {
			// The same keyword may have been asked again since, for example for another store. If
			// request 4 was replaced by request 5, the late reply of 4 finds 5 here and leaves
			// that entry alone.
			if (m_pendingStoreSearchIds.value(keyword) == id) {
				m_pendingStoreSearches.remove(keyword);
				m_pendingStoreSearchIds.remove(keyword);
			}
			processStoreSearchResult(ok, products, hasMore, replyPage, page == 0, keyword, page, id);
		},
		this, liveness());
	// Entered only once the call has returned, so this relies on the reply arriving later. A reply
	// run inside the call would find nothing to remove, and the entry would then block its
	// keyword.
	m_pendingStoreSearches.insert(keyword, request);
	m_pendingStoreSearchIds.insert(keyword, id);
}

void VTOTorvuShoppingLIVEProductDialogView::processStoreSearchResult(bool ok, const QList<ProductInfo> &products,
								     bool hasMore, int replyPage, bool firstPage,
								     const QString &keyword, int page, qint64 id)
{
	// This has to come before anything is touched: the loading view and the rows already belong to
	// the newer search.
	if (id != m_storeSearchRequestId)
		return;
	VTOLoadingView::deleteLoadingView(m_storeLoadingView);
	if (!ok) {
		if (m_closing)
			return;
		if (firstPage) {
			showStoreSearchApiFailed();
			return;
		}
		// A failed later page keeps the rows on screen and sets a trigger for the same page, so
		// scrolling to the end tries it again.
		VTOLoadNextPage::createLoadNextPage(m_storeLoadNextPage, ui->storeScrollArea);
		connect(
			m_storeLoadNextPage, &VTOLoadNextPage::loadNextPage, this,
			[this, keyword, page] { storeSearch(keyword, page); }, Qt::QueuedConnection);
		return;
	}
	// For a first page the keyword decides the message: nothing for an empty keyword means the
	// store has no products, otherwise the search found none. An empty later page leaves the rows
	// as they are and ends the paging.
	if (products.isEmpty()) {
		if (firstPage && !m_closing) {
			if (keyword.isEmpty())
				showNoStoreProducts();
			else
				showNoStoreSearchResult();
		}
		return;
	}
	showStoreProducts();
	rowPool().prepareItemViews(static_cast<int>(products.size()), true);
	// A closing dialog takes no rows from the pool and sets no trigger.
	if (m_closing)
		return;
	for (const ProductInfo &product : products)
		takeRow(ui->storeContent, product, m_storeItemViews, ui->storeContentLayout, false);
	ui->storeContent->adjustSize();
	// replyPage counts from 1, so it is already the dialog's next index: page 0 asks the service
	// for 1, the reply says 1, and next is 1, which asks for 2. If the reply said 0, page + 1
	// would still give 1.
	if (hasMore) {
		// A reply that does not move on would ask for the same page for ever.
		const int next = std::max(replyPage, page + 1);
		VTOLoadNextPage::createLoadNextPage(m_storeLoadNextPage, ui->storeScrollArea);
		connect(
			m_storeLoadNextPage, &VTOLoadNextPage::loadNextPage, this,
			[this, keyword, next] { storeSearch(keyword, next); }, Qt::QueuedConnection);
	}
}

void VTOTorvuShoppingLIVEProductDialogView::on_storeSearchBarLineEdit_textChanged(const QString &text)
{
	ui->storeSearchBarClearButton->setVisible(!text.isEmpty());
	// The focus is part of the condition, so text set by code while the line is not being edited
	// does not mark the button as in use.
	vto_flush_style(ui->storeSearchBarSearchButton, "inputing",
			!text.isEmpty() && ui->storeSearchBarLineEdit->hasFocus());
	// Searches on every change, without waiting for Enter. storeSearch aborts the requests for the
	// earlier keywords as the user types on.
	storeSearch(text, 0);
}

void VTOTorvuShoppingLIVEProductDialogView::on_storeSearchBarClearButton_clicked()
{
	uiStep("My Store Search-Bar Clear Button");
	ui->storeSearchBarLineEdit->clear();
	// Covers a bar that was already empty and so signalled no change. After a real change the
	// search for the empty keyword is normally pending already and this call returns early.
	storeSearch(QString(), 0);
}

void VTOTorvuShoppingLIVEProductDialogView::on_storeSearchBarSearchButton_clicked()
{
	uiStep("My Store Search-Bar Search Button");
	ui->titleWidget->setFocus(Qt::OtherFocusReason);
	storeSearch(ui->storeSearchBarLineEdit->text(), 0);
}

void VTOTorvuShoppingLIVEProductDialogView::on_storeSearchNoNetButton_clicked()
{
	uiStep("Store Search No Network Retry Button");
	if (networkUp())
		storeSearch(ui->storeSearchBarLineEdit->text(), 0);
}

void VTOTorvuShoppingLIVEProductDialogView::on_storeApiFailedRetryButton_clicked()
{
	uiStep("Store Search Api Failed Retry Button");
	// No network check is needed here, because storeSearch makes it for page 0 and shows the
	// no-network page.
	storeSearch(ui->storeSearchBarLineEdit->text(), 0);
}

// ---- search tab ----------------------------------------------------------

void VTOTorvuShoppingLIVEProductDialogView::searchSearch(const QString &text, int page)
{
	// Unlike storeSearch, this keeps no list of pending requests and aborts none; an overtaken
	// request runs to its end and its reply is dropped by id.
	VTOLoadNextPage::deleteObject(m_searchLoadNextPage);
	if (page == 0) {
		VTOLoadingView::newLoadingView(m_searchLoadingView, ui->contentsWidget);
		m_searchLoadingView->setObjectName(QStringLiteral("searchProductsLoadingView"));
		rowPool().recycleItemViews(m_searchItemViews, ui->searchContentLayout);
		showSearchResults();
		if (!networkUp()) {
			VTOLoadingView::deleteLoadingView(m_searchLoadingView);
			showSearchNoNet();
			return;
		}
	}
	const qint64 id = nextRequestId(m_searchRequestId);
	// Text that starts with an http or https scheme in lower case is looked up as one product's
	// address. That path has no pages, so its reply sets no trigger.
	if (isProductAddress(text)) {
		VTOTorvuShoppingLIVEAPI::productSearchByUrl(
			m_platform, text,
			[this, id](bool ok, bool found, const ProductInfo &product) {
				processSearchUrlResult(ok, found, product, id);
			},
			this, liveness());
		return;
	}
	VTOTorvuShoppingLIVEAPI::productSearchByTag(
		m_platform, text, servicePage(page), k_page_size,
		[this, text, page, id](bool ok, const QList<ProductInfo> &products, bool hasMore, int replyPage) {
			processSearchResult(ok, products, hasMore, replyPage, page == 0, text, page, id);
		},
		this, liveness());
}

void VTOTorvuShoppingLIVEProductDialogView::processSearchResult(bool ok, const QList<ProductInfo> &products,
								bool hasMore, int replyPage, bool firstPage,
								const QString &text, int page, qint64 id)
{
	// Besides a newer search, resetSearchTab also moves the id on, so a reply that arrives after
	// the bar was cleared cannot cover the keyword list.
	if (id != m_searchRequestId)
		return;
	VTOLoadingView::deleteLoadingView(m_searchLoadingView);
	if (m_closing)
		return;
	if (!ok) {
		if (firstPage) {
			showSearchFailed(false);
			return;
		}
		// Asks for the failed page again when the user next scrolls to the end; only a failed
		// first page replaces the list with an error.
		VTOLoadNextPage::createLoadNextPage(m_searchLoadNextPage, ui->searchScrollArea);
		connect(
			m_searchLoadNextPage, &VTOLoadNextPage::loadNextPage, this,
			[this, text, page] { searchSearch(text, page); }, Qt::QueuedConnection);
		return;
	}
	if (products.isEmpty()) {
		if (firstPage)
			showSearchEmpty(false);
		return;
	}
	showSearchResults();
	rowPool().prepareItemViews(static_cast<int>(products.size()), true);
	for (const ProductInfo &product : products)
		takeRow(ui->searchContent, product, m_searchItemViews, ui->searchContentLayout, true);
	ui->searchContent->adjustSize();
	if (hasMore) {
		// Guards against a reply that does not move on: for page 2, a reply of 3 gives 3, and a
		// reply of 2 still gives 3.
		const int next = std::max(replyPage, page + 1);
		VTOLoadNextPage::createLoadNextPage(m_searchLoadNextPage, ui->searchScrollArea);
		connect(
			m_searchLoadNextPage, &VTOLoadNextPage::loadNextPage, this,
			[this, text, next] { searchSearch(text, next); }, Qt::QueuedConnection);
	}
}

// Ends in one of three ways: a row for the product, an empty result when the request worked but
// nothing was found, or a failure. The true passed on marks an address search, where the keyword
// search passes false.
void VTOTorvuShoppingLIVEProductDialogView::processSearchUrlResult(bool ok, bool found, const ProductInfo &product,
								   qint64 id)
{
	if (id != m_searchRequestId)
		return;
	VTOLoadingView::deleteLoadingView(m_searchLoadingView);
	if (m_closing)
		return;
	if (ok && found) {
		takeRow(ui->searchContent, product, m_searchItemViews, ui->searchContentLayout, true);
		ui->searchContent->adjustSize();
		showSearchResults();
	} else if (ok) {
		showSearchEmpty(true);
	} else {
		showSearchFailed(true);
	}
}

void VTOTorvuShoppingLIVEProductDialogView::startSearchFromSearchBar()
{
	// Takes the focus out of the search line, so that typing has visibly ended once the search
	// runs.
	ui->titleWidget->setFocus(Qt::OtherFocusReason);
	const QString text = ui->searchSearchBarLineEdit->text();
	if (text.isEmpty())
		return;
	// Stores the keyword and updates its row, but with false the keyword list is not brought to
	// the front, as the results are about to show.
	updateSearchKeywords(text, false);
	searchSearch(text, 0);
}

void VTOTorvuShoppingLIVEProductDialogView::resetSearchTab()
{
	// Outdates a search still running before anything else changes; its reply would otherwise put
	// results over the keyword list.
	nextRequestId(m_searchRequestId);
	// If the bar held text, this signals a change and on_searchSearchBarLineEdit_textChanged calls
	// resetSearchTab once more. The nested call finds the text already empty, so no further signal
	// follows and it ends there.
	ui->searchSearchBarLineEdit->setText(QString());
	VTOLoadingView::deleteLoadingView(m_searchLoadingView);
	VTOLoadNextPage::deleteObject(m_searchLoadNextPage);
	showSearchKeywords(!m_searchKeywordItemViews.isEmpty());
	vto_flush_style(ui->searchSearchBarSearchButton, "inputing", false);
	VTOTorvuShoppingLIVESearchKeywordItemView::updateElidedTexts(m_searchKeywordItemViews);
}

void VTOTorvuShoppingLIVEProductDialogView::updateSearchKeywords(const QString &text, bool showPage)
{
	// isHidden is true only for a button hidden explicitly, as initSearchTab does. isVisible would
	// also be false while the dialog itself is not shown yet.
	if (ui->searchButton->isHidden())
		return;
	// An empty text only reads the saved keywords; any other text is added first, and the list
	// that comes back is shown.
	const QStringList keywords =
		text.isEmpty() ? shopData()->getSearchKeywords() : shopData()->addSearchKeyword(text);
	const auto k = keywords.size();
	const auto r = m_searchKeywordItemViews.size();
	// Rows are matched by position: with 3 rows and 4 keywords, 3 rows get a new text and 1 is
	// added; with 3 rows and 2 keywords, the last row is recycled.
	for (qsizetype i = 0; i < std::min(k, r); ++i)
		m_searchKeywordItemViews[i]->setKeyword(keywords[i]);
	for (qsizetype i = r; i < k; ++i) {
		auto *row = keywordPool().getItemView(ui->searchKeywordsContent, keywords[i]);
		row->m_removeConnection =
			connect(row, &VTOTorvuShoppingLIVESearchKeywordItemView::removeButtonClicked, this,
				&VTOTorvuShoppingLIVEProductDialogView::onSearchKeywordRemoveClicked);
		// Both connections are kept on the pooled row, as takeRow does for product rows.
		row->m_searchConnection = connect(row, &VTOTorvuShoppingLIVESearchKeywordItemView::searchButtonClicked,
						  this, &VTOTorvuShoppingLIVEProductDialogView::onSearchKeywordClicked);
		ui->searchKeywordsContentLayout->addWidget(row);
		vto_flush_style_recursive(row);
		m_searchKeywordItemViews.append(row);
		row->show();
	}
	while (m_searchKeywordItemViews.size() > k) {
		auto *row = m_searchKeywordItemViews.takeLast();
		ui->searchKeywordsContentLayout->removeWidget(row);
		row->recycle();
	}
	if (showPage) {
		showSearchKeywords(!m_searchKeywordItemViews.isEmpty());
		VTOTorvuShoppingLIVESearchKeywordItemView::updateElidedTexts(m_searchKeywordItemViews);
	}
}

void VTOTorvuShoppingLIVEProductDialogView::onSearchKeywordClicked(VTOTorvuShoppingLIVESearchKeywordItemView *row)
{
	uiStep("Search Keyword");
	// The search reads its text from the bar, not from the row, because updateSearchKeywords may
	// give this row another keyword on the way.
	ui->searchSearchBarLineEdit->setText(row->keyword());
	on_searchSearchBarSearchButton_clicked();
}

void VTOTorvuShoppingLIVEProductDialogView::onSearchKeywordRemoveClicked(VTOTorvuShoppingLIVESearchKeywordItemView *row)
{
	uiStep("Remove Search Keyword Button");
	shopData()->removeSearchKeyword(row->keyword());
	// The empty text adds nothing and just reloads the list. With a, b and c shown and a removed,
	// the first two rows become b and c and the third row is recycled.
	updateSearchKeywords(QString(), true);
}

void VTOTorvuShoppingLIVEProductDialogView::on_searchSearchBarLineEdit_textChanged(const QString &text)
{
	ui->searchSearchBarClearButton->setVisible(!text.isEmpty());
	vto_flush_style(ui->searchSearchBarSearchButton, "inputing",
			!text.isEmpty() && ui->searchSearchBarLineEdit->hasFocus());
	// Here typing does not search, unlike in the store's bar; only an emptied line acts, by going
	// back to the keyword list.
	if (text.isEmpty())
		resetSearchTab();
}

void VTOTorvuShoppingLIVEProductDialogView::on_searchSearchBarClearButton_clicked()
{
	uiStep("Search Search-Bar Clear Button");
	resetSearchTab();
}

void VTOTorvuShoppingLIVEProductDialogView::on_searchSearchBarSearchButton_clicked()
{
	uiStep("Search Search-Bar Search Button");
	startSearchFromSearchBar();
}

void VTOTorvuShoppingLIVEProductDialogView::on_searchSearchBarLineEdit_returnPressed()
{
	uiStep("Search Search-Bar Enter Key");
	startSearchFromSearchBar();
}

void VTOTorvuShoppingLIVEProductDialogView::on_searchNoNetButton_clicked()
{
	// The property sits on the button here, whereas the recent tab keeps it on the page widget. A
	// value other than these two logs nothing, but the retry still runs.
	const QString type = ui->searchNoNetButton->property("usingType").toString();
	if (type == QLatin1String("NoNet"))
		uiStep("Search No Network Retry Button");
	else if (type == QLatin1String("SearchApiFailed"))
		uiStep("Search Api Failed Retry Button");
	if (!networkUp())
		return;
	// Text in the bar starts the search again from page 0; an empty bar leads back to the keyword
	// list. Both go through the click handlers, so their own step is logged as well.
	if (ui->searchSearchBarLineEdit->text().isEmpty())
		on_searchSearchBarClearButton_clicked();
	else
		on_searchSearchBarSearchButton_clicked();
}
