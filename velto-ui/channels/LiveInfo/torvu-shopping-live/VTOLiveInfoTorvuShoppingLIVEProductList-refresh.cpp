// The product list's fresh details from the service: twenty products a page,
// one request under way at a time (a newer set of products aborts the
// others), the next page when the user scrolls to the end, and a failure
// page that never flashes.

#include "VTOLiveInfoTorvuShoppingLIVEProductList.h"

#include "VTOLiveInfoTorvuShoppingLIVEProductItemView.h"
#include "VTOLoadNextPage.h"
#include "VTOLoadingView.h"
#include "log/log-wrappers.hpp"
#include "main/object-validity.hpp"

#include <libbasekit/network-state.h>
#include <libwidgetkit/VTOStyle.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Serves both as the page size asked of the service and as the cut made in showFirstPage. The two
// have to agree: page 0 is the first 20 products, so page 1 continues at the twenty-first.
constexpr int k_page_size = 20;
// Compared with the time since the request started, then reused as the timer's length. A failure
// after 120 ms waits another 300 ms and shows at about 420 ms; one after 450 ms shows at once.
constexpr auto k_failure_delay = std::chrono::milliseconds(300);
constexpr const char *k_list_module = "VTOLiveInfoTorvuShoppingLIVEProductList";

using ProductInfo = VTOTorvuShoppingLIVEAPI::ProductInfo;

} // namespace

// With refresh, just the product numbers are used and the rows wait for the service; without it,
// the given details are drawn straight away. The shown lists are emptied either way and filled
// again as rows are drawn.
void VTOLiveInfoTorvuShoppingLIVEProductList::showProducts(int type, const QList<ProductInfo> &fixed,
							   const QList<ProductInfo> &unfixed, bool refresh)
{
	m_shownFixedProducts.clear();
	m_shownUnfixedProducts.clear();
	if (refresh) {
		refreshRowsFromServer(type, productNumbers(fixed), productNumbers(unfixed),
				      introducingProductNos(fixed, true) + introducingProductNos(unfixed, true));
		return;
	}
	setProductsPending(false);
	if (!fixed.isEmpty() || !unfixed.isEmpty()) {
		// Copies, because showFirstPage cuts them down in place to what fits on one page.
		QList<ProductInfo> firstFixed = fixed, firstUnfixed = unfixed;
		showFirstPage(type, firstFixed, firstUnfixed);
		updatePages(true, false, false, true);
		replaceRows(firstFixed, firstUnfixed);
	} else {
		VTOLiveInfoTorvuShoppingLIVEItemViewCache::instance().recycleItemViews(m_itemViews, ui->productsLayout);
		updatePages(false, false, false, true);
		updateCountBadge(true);
		updateProductButtons();
		updateFixGuide(true);
	}
	updateAddButtons(true);
}

// Arms the scroll watcher for one further page. The lists are captured by value, so the later
// request names the same products even if the stored ones change meanwhile. The old watcher goes
// first, even when there is no scroll area for a new one.
void VTOLiveInfoTorvuShoppingLIVEProductList::nextPageOn(int page, int type, const QList<qint64> &fixed,
							 const QList<qint64> &unfixed, const QList<qint64> &introducing)
{
	VTOLoadNextPage::deleteObject(m_loadNextPage);
	if (!m_scrollArea)
		return;
	VTOLoadNextPage::createLoadNextPage(m_loadNextPage, m_scrollArea);
	// Queued: the request starts once the scroll that asked for it is handled.
	connect(
		m_loadNextPage, &VTOLoadNextPage::loadNextPage, this,
		[this, page, type, fixed, unfixed, introducing] {
			searchProduct(page, type, fixed, unfixed, introducing);
		},
		Qt::QueuedConnection);
}

void VTOLiveInfoTorvuShoppingLIVEProductList::showFirstPage(int type, QList<ProductInfo> &fixed,
							    QList<ProductInfo> &unfixed)
{
	if (fixed.size() + unfixed.size() <= k_page_size)
		return;
	// The full number lists have to be taken before the cut below. With 3 fixed and 30 unfixed
	// products, all 33 numbers are passed on, and the page keeps the 3 fixed and the first 17
	// unfixed.
	nextPageOn(1, type, productNumbers(fixed), productNumbers(unfixed),
		   introducingProductNos(fixed, true) + introducingProductNos(unfixed, true));
	const QList<ProductInfo> first = (fixed + unfixed).mid(0, k_page_size);
	fixed.clear();
	unfixed.clear();
	for (const ProductInfo &p : first)
		(p.represent ? fixed : unfixed).append(p);
}

void VTOLiveInfoTorvuShoppingLIVEProductList::refreshRowsFromServer(int type, const QList<qint64> &fixed,
								    const QList<qint64> &unfixed,
								    const QList<qint64> &introducing)
{
	setProductsPending(false);
	// A watcher left from the previous set would ask for that set's next page on a scroll.
	VTOLoadNextPage::deleteObject(m_loadNextPage);
	// The rows are hidden but stay in m_itemViews, so that replaceRows can refill them instead of
	// taking others from the pool.
	for (auto *row : m_itemViews)
		row->hide();
	updateCountBadge(true);
	updateProductButtons();
	updateFixGuide(true);
	updateAllProductsInfo(type, fixed, unfixed, introducing);
}

void VTOLiveInfoTorvuShoppingLIVEProductList::updateAllProductsInfo(int type, const QList<qint64> &fixed,
								    const QList<qint64> &unfixed,
								    const QList<qint64> &introducing)
{
	if (fixed.isEmpty() && unfixed.isEmpty()) {
		abortAllRequests();
		updatePages(false, false, false, true);
		updateAddButtons(true);
		return;
	}
	updatePages(true, false, false, true);
	updateAddButtons(false);
	// Holds the area open while the rows are hidden; the next updatePages hides it.
	ui->placeholder->show();
	// Offline, updatePages above has already put up the no-network page, so no request is sent.
	if (!vto::NetworkState::instance()->isAvailable())
		return;
	VTOLoadingView::newLoadingView(m_loadingView, this, 65,
				       [this](QRect &geometry, VTOLoadingView *) { return loadingGeometry(geometry); });
	// Keeps the title above the loading view where the two overlap.
	if (m_titleWidget)
		m_titleWidget->raise();
	searchProduct(0, type, fixed, unfixed, introducing);
}

void VTOLiveInfoTorvuShoppingLIVEProductList::searchProduct(int page, int type, const QList<qint64> &fixed,
							    const QList<qint64> &unfixed,
							    const QList<qint64> &introducing)
{
	// The key is made of the product numbers without the page, so a second request for the same
	// set is dropped while the first is under way, whichever page it wants.
	const QString key = VTOTorvuShoppingLIVEAPI::joinProductNos(fixed, unfixed);
	const auto existing = m_pendingRequests.constFind(key);
	if (existing != m_pendingRequests.cend() && !existing->aborted)
		return;
	m_pendingRequests[key] = VTOProductRequestState{};
	for (auto it = m_pendingRequests.begin(); it != m_pendingRequests.end(); ++it) {
		if (it.key() == key)
			continue;
		// Flagged before the abort, so that a reply caused by the abort finds the mark and is
		// dropped in onSearchReply.
		it->aborted = true;
		it->request.abort();
	}
	// Travels with the request: the reply needs the full number lists to ask for the next page,
	// and the start time to judge how fast a failure came.
	const SearchContext context{page, fixed, unfixed, m_clock()};
	// The client only reads the platform's token and device id.
	auto *platform = const_cast<VTOPlatformTorvuShoppingLIVE *>(platformOf(this));
	const vto::http::Request request = VTOTorvuShoppingLIVEAPI::productSearchByProductNos(
		platform, page, k_page_size, static_cast<VTOProductType>(type), fixed, unfixed, introducing,
		[this, context](bool ok, bool hasMore, VTOProductType replyType, const QList<ProductInfo> &fixedOnes,
				const QList<ProductInfo> &unfixedOnes, const QString &replyKey) {
			onSearchReply(context, ok, hasMore, replyType, fixedOnes, unfixedOnes, replyKey);
		},
		this, [](const QObject *receiver) { return vto_object_is_valid(const_cast<QObject *>(receiver)); });
	// Looked up afresh: if the reply came during the call, onSearchReply has erased the entry, and
	// writing through operator[] would bring it back with no reply left to remove it.
	const auto entry = m_pendingRequests.find(key);
	if (entry != m_pendingRequests.end()) {
		entry->request = request;
		entry->aborted = false;
	}
}

void VTOLiveInfoTorvuShoppingLIVEProductList::onSearchReply(const SearchContext &context, bool ok, bool hasMore,
							    int type, const QList<ProductInfo> &fixed,
							    const QList<ProductInfo> &unfixed, const QString &key)
{
	const auto entry = m_pendingRequests.find(key);
	if (entry != m_pendingRequests.end()) {
		const bool aborted = entry->aborted;
		// Erased before the result is handled, so that an empty map tells the code below that no
		// other request is under way. The flag is copied first, as the iterator is invalid
		// afterwards.
		m_pendingRequests.erase(entry);
		if (aborted) {
			// The last aborted reply takes the loading view down; while another request is
			// pending, the view stays up for that one.
			if (m_pendingRequests.isEmpty())
				VTOLoadingView::deleteLoadingView(m_loadingView);
			return;
		}
	}
	searchFinished(context, type, ok, hasMore, fixed, unfixed);
}

void VTOLiveInfoTorvuShoppingLIVEProductList::searchFinished(const SearchContext &context, int type, bool ok,
							     bool hasMore, const QList<ProductInfo> &fixed,
							     const QList<ProductInfo> &unfixed)
{
	if (ok) {
		applySearchResult(context.page, fixed, unfixed);
		// The next page is asked for with the numbers of the original request, since the reply
		// holds a single page of them.
		if (hasMore)
			nextPageOn(context.page + 1, type, context.fixed, context.unfixed,
				   introducingProductNos(fixed, true) + introducingProductNos(unfixed, true));
		else
			VTOLoadNextPage::deleteObject(m_loadNextPage);
	} else if (m_clock() - context.started <= k_failure_delay) {
		// With another request pending, that one's reply decides what is shown, so this failure
		// changes no page.
		if (m_pendingRequests.isEmpty()) {
			updateCountBadge(false);
			updateProductButtons();
			updateFixGuide(true);
			// The spinner stays a moment, so that the failure page does not flash.
			QTimer::singleShot(k_failure_delay, this, [this] {
				// The list is the timer's context object, so Qt drops the call if the list is
				// destroyed within the delay.
				log_info(false, k_list_module, __FILE__, __LINE__,
					 "single shot timer triggered for update product list UI.");
				VTOLoadingView::deleteLoadingView(m_loadingView);
				updatePages(false, true, true, true);
				updateAddButtons(true);
			});
		}
	} else if (m_pendingRequests.isEmpty()) {
		VTOLoadingView::deleteLoadingView(m_loadingView);
		updatePages(false, true, true, true);
		updateCountBadge(false);
		updateProductButtons();
		updateFixGuide(true);
		updateAddButtons(true);
	}
	emit productChangedOrUpdated(false);
}

void VTOLiveInfoTorvuShoppingLIVEProductList::applySearchResult(int page, const QList<ProductInfo> &fixed,
								const QList<ProductInfo> &unfixed)
{
	VTOLoadingView::deleteLoadingView(m_loadingView);
	if (!fixed.isEmpty() || !unfixed.isEmpty()) {
		updatePages(true, false, false, true);
		if (page == 0)
			replaceRows(fixed, unfixed);
		else
			appendItemViews(fixed, unfixed);
	} else {
		updatePages(false, false, false, true);
	}
	updateAddButtons(true);
}

void VTOLiveInfoTorvuShoppingLIVEProductList::appendItemViews(const QList<ProductInfo> &fixed,
							      const QList<ProductInfo> &unfixed)
{
	auto &pool = VTOLiveInfoTorvuShoppingLIVEItemViewCache::instance();
	pool.prepareItemViews(static_cast<int>(fixed.size() + unfixed.size()), true);
	const VTOPlatformTorvuShoppingLIVE *platform = platformOf(this);
	for (const QList<ProductInfo> *list : {&fixed, &unfixed}) {
		const bool fromFixed = list == &fixed;
		// Taken by value, since the copy gets its flag from the reply list it came in and its type
		// from the current tab. A product that already has a row is skipped, so overlapping pages
		// do not show it twice.
		for (ProductInfo product : *list) {
			if (hasItemView(product.productNo))
				continue;
			product.represent = fromFixed;
			product.setProductType(currentProductType());
			(fromFixed ? m_shownFixedProducts : m_shownUnfixedProducts).append(product);
			placeRow(pool.getItemView(ui->products, platform, product, false));
		}
	}
	ui->verticalLayout_2->invalidate();
}

void VTOLiveInfoTorvuShoppingLIVEProductList::abortAllRequests()
{
	// The entries stay until their (aborted) replies arrive.
	for (auto it = m_pendingRequests.begin(); it != m_pendingRequests.end(); ++it) {
		it->aborted = true;
		it->request.abort();
	}
}

// Empties the screen but not the stored products: the badge and the tab counts still come from
// m_productsByType.
void VTOLiveInfoTorvuShoppingLIVEProductList::clearProductViews()
{
	VTOLiveInfoTorvuShoppingLIVEItemViewCache::instance().recycleItemViews(m_itemViews, ui->productsLayout);
	m_shownFixedProducts.clear();
	m_shownUnfixedProducts.clear();
	updatePages(false, false, false, true);
	updateAddButtons(true);
	updateFixGuide(true);
	updateCountBadge(true);
	updateProductButtons();
}

// The top is the lower edge of hline2 in the list's coordinates; the size is the part of the list
// seen through the viewport, compared in global coordinates. A 400 px high viewport at y 200 and a
// 900 px high list at y 300 share 300 px. With no overlap, the whole list's size is used.
bool VTOLiveInfoTorvuShoppingLIVEProductList::loadingGeometry(QRect &geometry) const
{
	if (!m_scrollArea)
		return false;
	const int y = ui->hline2->mapTo(this, QPoint(0, ui->hline2->height())).y();
	QWidget *viewport = m_scrollArea->viewport();
	const QRect visible = QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size())
				      .intersected(QRect(mapToGlobal(QPoint(0, 0)), size()));
	const QSize shown = visible.width() > 0 && visible.height() > 0 ? visible.size() : size();
	geometry = QRect(QPoint(0, y), shown);
	return true;
}
