// The broadcaster's changes to the product list: adding through the product
// add dialog, fixing and unfixing, removing, and the retry after a failed refresh.

#include "VTOLiveInfoTorvuShoppingLIVEProductList.h"

#include "VTOLiveInfoTorvuShoppingLIVEProductItemView.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataManager.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEProductDialogView.h"
#include "locale.hpp"

#include <host-api/live-controls.h>
#include <libbasekit/network-state.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOViews.h>

#include <QDialogButtonBox>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr const char *k_module = "TorvuShoppingLIVE/LiveInfo";
// Counted per product type, and checked in onFixButtonClicked, not in setProductFixed. With 9
// fixed products a tenth is accepted; with 10 the alert appears instead.
constexpr int k_max_fixed_products = 10;

} // namespace

void VTOLiveInfoTorvuShoppingLIVEProductList::onAddButtonClicked()
{
	vto_ui_step(false, k_module, "Add Product Button", "Click", __FILE__, __LINE__);
	// The dialog outlives exec, so the one from the previous click is deleted here. Deleting null
	// does nothing.
	delete m_productDialog.data();
	const int type = currentProductType();
	auto *platform = const_cast<VTOPlatformTorvuShoppingLIVE *>(platformOf(this));
	// The dialog receives the products of the current type and, separately, those of the other
	// one: 1 for type 0, and 0 for any other type.
	auto *dialog = new VTOTorvuShoppingLIVEProductDialogView(platform, type, productsOf(type),
								 productsOf(type == 0 ? 1 : 0), m_isLiving,
								 vto_get_toplevel_view(this, vto_get_main_view()));
	m_productDialog = dialog;
	dialog->setWindowTitle(lookup_text(type == 0 ? "TorvuShoppingLive.LiveInfo.Live.Products"
						     : "TorvuShoppingLive.LiveInfo.Other.Products"));
	QPointer<VTOLiveInfoTorvuShoppingLIVEProductList> self(this);
	const int result = dialog->exec();
	// closeProductDialog may have deleted the dialog inside its loop (and
	// the closing live-information dialog this list): then the result is
	// Rejected and nothing of either is read.
	if (result != QDialog::Accepted || !self || !m_productDialog)
		return;
	const QList<qint64> chosen = dialog->selectedProductNos();
	// The comparison includes the order, so the same products in a new order count as a change. An
	// unchanged choice leaves the rows alone and emits nothing.
	if (chosen == productNumbers(productsOf(type)))
		return;
	// Read before setProductsOf replaces the list. If 5 was fixed and the dialog returns 5, 8 and
	// 9, then 5 stays fixed and 8 and 9 become unfixed.
	const QList<qint64> fixedBefore = productNos(type, true);
	QList<ProductInfo> fixed, unfixed;
	for (ProductInfo product : dialog->selectedProducts()) {
		product.setProductType(type);
		(fixedBefore.contains(product.productNo) ? fixed : unfixed).append(product);
	}
	// The first products put into an empty type 0 list get one fixed product, the last chosen.
	// Choosing 4, 7 and 9 stores 9 as fixed, followed by 4 and 7. productCount still gives the old
	// count here, as nothing has been stored yet.
	if (type == 0 && productCount(0) == 0 && fixed.isEmpty() && !unfixed.isEmpty()) {
		ProductInfo last = unfixed.takeLast();
		last.represent = true;
		fixed.append(last);
	}
	setProductsOf(type, fixed + unfixed);
	if (fixed.isEmpty() && unfixed.isEmpty()) {
		clearProductViews();
	} else {
		updatePages(true, false, false, false);
		updateAddButtons(false);
		updatePages(true, false, false, true);
		VTOTorvuShoppingLIVEDataManager::instance()->addRecentProducts(dialog->addedProductNos());
		showProducts(type, fixed, unfixed, false);
		updateAddButtons(true);
	}
	emit productChangedOrUpdated(true);
}

VTOTorvuShoppingLIVEProductDialogView *VTOLiveInfoTorvuShoppingLIVEProductList::productDialog() const
{
	return m_productDialog.data();
}

void VTOLiveInfoTorvuShoppingLIVEProductList::closeProductDialog()
{
	if (!m_productDialog)
		return;
	VTOTorvuShoppingLIVEProductDialogView *dialog = m_productDialog.data();
	// Cleared before reject, so code that runs during it finds no dialog, and a nested call of
	// this method returns at the check above.
	m_productDialog = nullptr;
	dialog->reject();
	delete dialog;
}

// Looks through the lists of all types, not just the one on show; with no products the answer is
// false.
bool VTOLiveInfoTorvuShoppingLIVEProductList::hasUnattachableProduct() const
{
	for (const auto &list : m_productsByType)
		for (const ProductInfo &p : list)
			if (!p.attachable)
				return true;
	return false;
}

// Removes the first match and stops, so a duplicate further on would stay. The result tells the
// caller whether the list changed.
bool VTOLiveInfoTorvuShoppingLIVEProductList::removeByProductNo(QList<ProductInfo> &products, qint64 productNo)
{
	for (qsizetype i = 0; i < products.size(); ++i)
		if (products[i].productNo == productNo) {
			products.removeAt(i);
			return true;
		}
	return false;
}

void VTOLiveInfoTorvuShoppingLIVEProductList::onFixButtonClicked(VTOLiveInfoTorvuShoppingLIVEProductItemView *row)
{
	vto_ui_step(false, k_module, "Fix Product Button", "Click", __FILE__, __LINE__);
	const qint64 n = row->productNo();
	const QList<qint64> fixedNos = productNos(currentProductType(), true);
	// A fixed row is released only if the stored list also has its product as fixed; if the two
	// disagree, the click does nothing.
	if (row->isFixed()) {
		if (fixedNos.contains(n))
			setProductFixed(row, false);
		return;
	}
	if (fixedNos.size() < k_max_fixed_products) {
		setProductFixed(row, true);
		return;
	}
	VTOAlertView::information(this, tr("Alert.Title"), tr("TorvuShoppingLive.LiveInfo.FixProduct.Limit"),
				  QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

// Keeps the stored list, the two shown lists, the layout and m_itemViews in step, so a change to
// one needs the same change in the others. The fixed numbers are read before moveProduct alters
// them.
void VTOLiveInfoTorvuShoppingLIVEProductList::setProductFixed(VTOLiveInfoTorvuShoppingLIVEProductItemView *row,
							      bool fix)
{
	const int type = currentProductType();
	const qint64 n = row->productNo();
	const QList<qint64> fixedBefore = productNos(type, true);
	moveProduct(type, n, fix);
	// The index counts positions after the row has been taken out. Layout and m_itemViews get the
	// same index, so their orders stay equal.
	const auto placeAt = [this, row](int index) {
		ui->productsLayout->removeWidget(row);
		ui->productsLayout->insertWidget(index, row);
		m_itemViews.removeOne(row);
		m_itemViews.insert(index, row);
	};
	if (fix) {
		if (!fixedBefore.contains(n)) {
			removeByProductNo(m_shownUnfixedProducts, n);
		} else {
			// A product that is already fixed moves to the front; if it is there already, nothing
			// is emitted.
			if (fixedBefore.first() == n)
				return;
			removeByProductNo(m_shownFixedProducts, n);
		}
		updateFixGuide(true);
		row->setFixed(true);
		ProductInfo record = row->info();
		record.represent = true;
		m_shownFixedProducts.prepend(record);
		placeAt(0);
	} else {
		removeByProductNo(m_shownFixedProducts, n);
		updateFixGuide(true);
		row->setFixed(false);
		ProductInfo record = row->info();
		record.represent = false;
		m_shownUnfixedProducts.prepend(record);
		// Counted after moveProduct, so it is the index just behind the remaining fixed rows: with
		// three fixed and one released, k is 2. The upper bound matters when fewer rows are shown
		// than products stored.
		const int k = static_cast<int>(productNos(type, true).size());
		placeAt(std::min(k, static_cast<int>(m_itemViews.size()) - 1));
	}
	emit productChangedOrUpdated(true);
}

// Relies on fixed products standing first in the list. An unknown product number changes nothing.
void VTOLiveInfoTorvuShoppingLIVEProductList::moveProduct(int type, qint64 productNo, bool fix)
{
	QList<ProductInfo> list = productsOf(type);
	qsizetype at = -1;
	for (qsizetype i = 0; i < list.size(); ++i)
		if (list[i].productNo == productNo) {
			at = i;
			break;
		}
	if (at < 0)
		return;
	const auto k = static_cast<qsizetype>(products(type, true).size());
	ProductInfo product = list.takeAt(at);
	product.represent = fix;
	// k was counted with the product still in its old place. Releasing A from A, B, C fixed and D
	// unfixed gives k = 3 and index 2, hence B, C, A, D. The lower bound covers k = 0, where the
	// index would be -1.
	list.insert(fix ? 0 : std::max<qsizetype>(k - 1, 0), product);
	setProductsOf(type, list);
}

void VTOLiveInfoTorvuShoppingLIVEProductList::onRemoveButtonClicked(VTOLiveInfoTorvuShoppingLIVEProductItemView *row)
{
	vto_ui_step(false, k_module, "Remove Product Button", "Click", __FILE__, __LINE__);
	// During a broadcast the last product of type 0 cannot be removed. Other types, and type 0
	// outside a broadcast, may become empty.
	if (currentProductType() == 0 && m_isLiving && productCount(0) == 1) {
		vto_alert_error_message(this, tr("Alert.Title"), tr("TorvuShoppingLive.LiveInfo.Product.AtLeastOne"),
					QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		return;
	}
	removeProductRow(row);
}

void VTOLiveInfoTorvuShoppingLIVEProductList::removeProductRow(VTOLiveInfoTorvuShoppingLIVEProductItemView *row)
{
	// The number is read first, and the row is not touched again once replaceRows has run. The
	// shown lists are edited as copies and passed to replaceRows.
	const qint64 n = row->productNo();
	QList<ProductInfo> fixed = m_shownFixedProducts;
	QList<ProductInfo> unfixed = m_shownUnfixedProducts;
	removeByProductNo(fixed, n);
	removeByProductNo(unfixed, n);
	const int type = currentProductType();
	removeProduct(type, n);
	replaceRows(fixed, unfixed);
	updateAddButtons(true);
	if (productCount(type) == 0)
		updatePages(false, false, false, true);
	emit productChangedOrUpdated(true);
}

void VTOLiveInfoTorvuShoppingLIVEProductList::removeProduct(int type, qint64 productNo)
{
	QList<ProductInfo> list = productsOf(type);
	if (removeByProductNo(list, productNo))
		setProductsOf(type, list);
}

// Without a network the click has no effect and can be repeated later. Otherwise the refresh
// starts from the stored list, with fixed and unfixed numbers passed separately.
void VTOLiveInfoTorvuShoppingLIVEProductList::onRetryButtonClicked()
{
	if (!vto::NetworkState::instance()->isAvailable())
		return;
	const int type = currentProductType();
	updateAllProductsInfo(type, productNos(type, true), productNos(type, false),
			      introducingProductNos(productsOf(type), true));
}
