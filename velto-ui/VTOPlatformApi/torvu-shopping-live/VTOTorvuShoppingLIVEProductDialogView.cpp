#include "VTOTorvuShoppingLIVEProductDialogView.h"
#include "VTOTorvuShoppingLIVEProductDialogView-common.h"

#include "VTOPlatformTorvuShoppingLIVE.h"
#include "VTOShoppingRhythmicity.h"
#include "VTOTorvuShoppingLIVEDataManager.h"
#include "VTOTorvuShoppingLIVESearchKeywordItemView.h"
#include "VTOTorvuShoppingLIVEStoreNameList.h"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLoadNextPage.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLoadingView.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOTorvuShoppingLIVEProductItemView.h"
#include "log/log-wrappers.hpp"
#include "main/object-validity.hpp"
#include "vertical-scroll-area.hpp"

#include <host-api/live-controls.h>
#include <host-api/source-names.h>
#include <libbasekit/network-state.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/VTOStyle.h>

#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

const QMargins k_list_margins(24, 0, 29, 20);
const QMargins k_keyword_margins(29, 0, 29, 20);

} // namespace

using namespace product_dialog;

VTOTorvuShoppingLIVEProductDialogView::VTOTorvuShoppingLIVEProductDialogView(
	VTOPlatformTorvuShoppingLIVE *platform, int productType, const QList<ProductInfo> &products,
	const QList<ProductInfo> &otherTypeProducts, bool isLiving, QWidget *parent)
	: VTODialogView(parent), ui(new Ui::VTOTorvuShoppingLIVEProductDialogView), m_platform(platform),
	  m_selectedProducts(products), m_otherTypeProducts(otherTypeProducts), m_isLiving(isLiving),
	  m_productType(productType)
{
	setResizeEnabled(false);
	vto_set_css(this, {QStringLiteral("VTOTorvuShoppingLIVEProductDialogView")});
	ui->setupUi(content() ? content() : this);
	// The rows' own looks, under the dialog's sheet (which the widget library re-applies).
	ui->root->setStyleSheet(VTOTorvuShoppingLIVEProductItemView::styleSheet());
	ui->retranslateUi(this);
	QMetaObject::connectSlotsByName(this);
	setFixedSize(580, 650);

	for (QPushButton *button : findChildren<QPushButton *>()) {
		button->setAutoDefault(false);
		button->setDefault(false);
	}
	for (QWidget *w : {ui->storeWidget, ui->storeNameWidget, ui->storeNameWidgetSpacer})
		w->installEventFilter(this);
	ui->storeChangeStoreButtonContainer->hide();

	const QString language = lang();
	for (QPushButton *button :
	     {ui->recentNoNetRetryButton, ui->storeNoNetButton, ui->searchNoNetButton, ui->storeApiFailedRetryButton,
	      ui->storeSearchNoNetButton, ui->storeChangeStoreButton, ui->noQuillbayButton})
		button->setProperty("lang", language);
	vto_flush_style(ui->recentNoNetRetryButton);

	m_recentScrollBar = ui->recentScrollArea->verticalScrollBar();
	m_storeScrollBar = ui->storeScrollArea->verticalScrollBar();
	m_searchScrollBar = ui->searchScrollArea->verticalScrollBar();
	m_searchKeywordsScrollBar = ui->searchKeywordsScrollArea->verticalScrollBar();
	for (QScrollBar *bar : {m_recentScrollBar, m_storeScrollBar, m_searchScrollBar, m_searchKeywordsScrollBar})
		bar->installEventFilter(this);
	for (QScrollBar *bar : {m_recentScrollBar, m_storeScrollBar, m_searchScrollBar})
		updateContentMargins(contentLayoutOfScrollBar(bar), bar->isVisible(), bar->width());

	connect(this, &VTOTorvuShoppingLIVEProductDialogView::lineEditSetFocus, this,
		&VTOTorvuShoppingLIVEProductDialogView::focusCurrentLineEdit, Qt::QueuedConnection);
	connect(this, &VTOTorvuShoppingLIVEProductDialogView::flushLineEditStyle, this,
		&VTOTorvuShoppingLIVEProductDialogView::refreshLineEditStyles, Qt::QueuedConnection);
	connect(ui->recentButton, &QPushButton::clicked, this, &VTOTorvuShoppingLIVEProductDialogView::onRecentTab);
	connect(ui->storeButton, &QPushButton::clicked, this, &VTOTorvuShoppingLIVEProductDialogView::onStoreTab);
	connect(ui->searchButton, &QPushButton::clicked, this, &VTOTorvuShoppingLIVEProductDialogView::onSearchTab);

	ui->storeSearchBarLineEdit->installEventFilter(this);
	ui->searchSearchBarLineEdit->installEventFilter(this);
	ui->storeSearchBarClearButton->hide();
	ui->searchSearchBarClearButton->hide();

	showStoreProducts();
	initRecentProducts(0);
	initStores();
	initSearchTab();
	updateSearchKeywords(QString(), true);
	updateCountTip();

	const int tab = shopData()->getLatestUseTab();
	if (tab == 2 && ui->searchButton->isHidden())
		ui->storeButton->click();
	else if (tab == 0)
		ui->recentButton->click();
	else if (tab == 1)
		ui->storeButton->click();
	else if (tab == 2)
		ui->searchButton->click();
	else if (shopData()->hasRecentProducts())
		ui->recentButton->click();
	else
		ui->storeButton->click();
}

VTOTorvuShoppingLIVEProductDialogView::~VTOTorvuShoppingLIVEProductDialogView()
{
	// A copy: an abort may answer at once and take its entry out.
	const auto pending = m_pendingStoreSearches;
	for (const vto::http::Request &request : pending)
		request.abort();
	if (m_storeNameList)
		delete m_storeNameList.data();
	rowPool().recycleItemViews(m_recentItemViews, ui->recentContentLayout);
	rowPool().recycleItemViews(m_storeItemViews, ui->storeContentLayout);
	rowPool().recycleItemViews(m_searchItemViews, ui->searchContentLayout);
	keywordPool().recycleItemViews(m_searchKeywordItemViews, ui->searchKeywordsContentLayout);
	VTOLoadingView::deleteLoadingView(m_recentLoadingView);
	VTOLoadingView::deleteLoadingView(m_storeLoadingView);
	VTOLoadingView::deleteLoadingView(m_searchLoadingView);
	VTOLoadNextPage::deleteObject(m_recentLoadNextPage);
	VTOLoadNextPage::deleteObject(m_storeLoadNextPage);
	VTOLoadNextPage::deleteObject(m_searchLoadNextPage);
	delete ui;
}

QList<qint64> VTOTorvuShoppingLIVEProductDialogView::selectedProductNos() const
{
	QList<qint64> numbers;
	for (const ProductInfo &p : m_selectedProducts)
		numbers.append(p.productNo);
	return numbers;
}

VTOTorvuShoppingLIVEStoreNameList *VTOTorvuShoppingLIVEProductDialogView::storeNameList() const
{
	return m_storeNameList.data();
}

QString VTOTorvuShoppingLIVEProductDialogView::lang() const
{
	return vto_get_current_language();
}

qint64 VTOTorvuShoppingLIVEProductDialogView::nextRequestId(qint64 &id)
{
	if (id <= 0 || id > std::numeric_limits<qint64>::max() - 1)
		id = 0;
	return ++id;
}

void VTOTorvuShoppingLIVEProductDialogView::done(int result)
{
	m_closing = true;
	VTODialogView::done(result);
}

bool VTOTorvuShoppingLIVEProductDialogView::event(QEvent *event)
{
	const bool result = VTODialogView::event(event);
	if (event->type() == QEvent::WindowActivate)
		emit flushLineEditStyle();
	return result;
}

bool VTOTorvuShoppingLIVEProductDialogView::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == ui->storeSearchBarLineEdit || watched == ui->searchSearchBarLineEdit) {
		if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
			QFrame *frame =
				watched == ui->storeSearchBarLineEdit ? ui->storeSearchBar : ui->searchSearchBar;
			frame->setProperty("hasFocus", event->type() == QEvent::FocusIn);
			vto_flush_style_recursive(frame);
		}
	} else if (watched == ui->storeWidget && event->type() == QEvent::Resize) {
		showStoreName();
	} else if (watched == ui->storeNameWidgetSpacer && event->type() == QEvent::Resize &&
		   static_cast<QResizeEvent *>(event)->size().width() == 0) {
		elideStoreName();
	} else if (watched == ui->storeNameWidget) {
		eventFilter_storeNameWidget(event);
	} else if (auto *bar = qobject_cast<QScrollBar *>(watched)) {
		if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
			updateContentMargins(contentLayoutOfScrollBar(bar), event->type() == QEvent::Show,
					     bar->width());
	}
	return VTODialogView::eventFilter(watched, event);
}

void VTOTorvuShoppingLIVEProductDialogView::showStoreName()
{
	ui->storeNameLabel->setText(m_currentStoreName);
	// A spacer that was squeezed to nothing before sends no new resize:
	// look again once the row has been laid out with the whole name.
	QTimer::singleShot(0, this, [this] {
		if (ui->storeNameWidgetSpacer->width() == 0)
			elideStoreName();
	});
}

void VTOTorvuShoppingLIVEProductDialogView::elideStoreName()
{
	const int width = ui->storeNameWidgetContainer->width() - ui->storeNameIconLabel->width() -
			  ui->horizontalLayout_9->spacing();
	const QFontMetrics metrics(ui->storeNameLabel->font());
	ui->storeNameLabel->setText(metrics.elidedText(m_currentStoreName, Qt::ElideRight, width));
}

// ---- page states -------------------------------------------------------

void VTOTorvuShoppingLIVEProductDialogView::showRecentList()
{
	ui->recentEmpty->hide();
	ui->recentNoNet->hide();
	ui->recentScrollAreaWidget->show();
}

void VTOTorvuShoppingLIVEProductDialogView::showRecentEmpty()
{
	ui->recentScrollAreaWidget->hide();
	ui->recentNoNet->hide();
	ui->recentEmptyTipsLabel->setText(tr("TorvuShoppingLive.ProductDialog.Recent.NoProduct"));
	ui->recentEmpty->show();
}

void VTOTorvuShoppingLIVEProductDialogView::showRecentApiFailed()
{
	ui->recentScrollAreaWidget->hide();
	ui->recentEmpty->hide();
	ui->recentNoNetTipsLabel->setText(tr("TorvuShoppingLive.LiveInfo.ProductInfoUpdateApiFailedTip"));
	ui->recentNoNet->setProperty("usingType", QStringLiteral("GetRecentApiFailed"));
	ui->recentNoNet->show();
}

void VTOTorvuShoppingLIVEProductDialogView::showRecentNoNet()
{
	ui->recentScrollAreaWidget->hide();
	ui->recentEmpty->hide();
	ui->recentNoNetTipsLabel->setText(tr("TorvuShoppingLive.LiveInfo.Product.NoNetTip"));
	ui->recentNoNet->setProperty("usingType", QStringLiteral("NoNet"));
	ui->recentNoNet->show();
}

void VTOTorvuShoppingLIVEProductDialogView::showStorePage(std::initializer_list<QWidget *> shown)
{
	for (QWidget *w : {ui->storeWidget, ui->storeSearchBarWidget, ui->storeScrollAreaWidget, ui->storeNoNetWidget,
			   ui->storeSearchNoNetWidget, ui->noQuillbayWidget, ui->storeApiFailedWidget,
			   ui->noStoreSearchResultWidget, ui->noStoreProductsWidget})
		if (std::find(shown.begin(), shown.end(), w) == shown.end())
			w->hide();
	for (QWidget *w : shown)
		w->show();
}

void VTOTorvuShoppingLIVEProductDialogView::showStoreProducts()
{
	showStorePage({ui->storeWidget, ui->storeSearchBarWidget, ui->storeScrollAreaWidget});
}

void VTOTorvuShoppingLIVEProductDialogView::showNoStoreProducts()
{
	showStorePage({ui->storeWidget, ui->noStoreProductsWidget});
}

void VTOTorvuShoppingLIVEProductDialogView::showStoreSearchApiFailed()
{
	showStorePage({ui->storeWidget, ui->storeSearchBarWidget, ui->storeApiFailedWidget});
}

void VTOTorvuShoppingLIVEProductDialogView::showStoreSearchNoNet()
{
	showStorePage({ui->storeWidget, ui->storeSearchBarWidget, ui->storeSearchNoNetWidget});
}

void VTOTorvuShoppingLIVEProductDialogView::showNoStoreSearchResult()
{
	showStorePage({ui->storeWidget, ui->storeSearchBarWidget, ui->noStoreSearchResultWidget});
}

void VTOTorvuShoppingLIVEProductDialogView::showStoreNoNet()
{
	showStorePage({ui->storeNoNetWidget});
}

void VTOTorvuShoppingLIVEProductDialogView::showNoQuillbay()
{
	ui->noQuillbayTipLabel->setText(tr("TorvuShoppingLive.ProductDialog.Store.NoStoreTip"));
	ui->noQuillbayButton->setProperty("usingType", QStringLiteral("NoStore"));
	ui->noQuillbayButton->hide();
	showStorePage({ui->noQuillbayWidget});
}

void VTOTorvuShoppingLIVEProductDialogView::showGetStoresFailed()
{
	ui->noQuillbayTipLabel->setText(tr("TorvuShoppingLive.ProductDialog.Store.SearchStoreApiFailedTip"));
	ui->noQuillbayButton->setText(tr("Retry"));
	ui->noQuillbayButton->setProperty("usingType", QStringLiteral("GetStoreApiFailed"));
	ui->noQuillbayButton->show();
	showStorePage({ui->noQuillbayWidget});
}

void VTOTorvuShoppingLIVEProductDialogView::showSearchPage(std::initializer_list<QWidget *> shown)
{
	for (QWidget *w : {ui->contentsWidget, ui->searchNoNetWidget, ui->emptySearchResultWidget})
		if (std::find(shown.begin(), shown.end(), w) == shown.end())
			w->hide();
	for (QWidget *w : shown)
		w->show();
}

void VTOTorvuShoppingLIVEProductDialogView::showSearchKeywords(bool hasKeywords)
{
	ui->searchScrollArea->hide();
	ui->searchNoNetWidget->hide();
	ui->searchTitleLabel->setText(tr("TorvuShoppingLive.ProductDialog.SearchKeywords.Title"));
	ui->searchTitleLabel->setVisible(hasKeywords);
	if (hasKeywords) {
		showSearchPage({ui->contentsWidget});
		ui->searchKeywordsScrollArea->show();
	} else {
		ui->emptySearchResultLabel->setText(tr("TorvuShoppingLive.ProductDialog.NoSearchKeywords"));
		showSearchPage({ui->emptySearchResultWidget});
	}
}

void VTOTorvuShoppingLIVEProductDialogView::showSearchResults()
{
	ui->searchKeywordsScrollArea->hide();
	ui->searchTitleLabel->setText(tr("TorvuShoppingLive.ProductDialog.SearchResult.Title"));
	ui->searchTitleLabel->show();
	ui->searchScrollArea->show();
	showSearchPage({ui->contentsWidget});
}

void VTOTorvuShoppingLIVEProductDialogView::showSearchNoNet()
{
	ui->searchNoNetLabel->setText(tr("TorvuShoppingLive.LiveInfo.Product.NoNetTip"));
	ui->searchTitleLabel->setText(tr("TorvuShoppingLive.ProductDialog.SearchResult.Title"));
	ui->searchNoNetButton->setProperty("usingType", QStringLiteral("NoNet"));
	ui->searchNoNetButton->show();
	showSearchPage({ui->searchNoNetWidget});
}

void VTOTorvuShoppingLIVEProductDialogView::showSearchFailed(bool byUrl)
{
	ui->searchNoNetLabel->setText(byUrl ? tr("TorvuShoppingLive.ProductDialog.UrlSearchApiFailed")
					    : tr("TorvuShoppingLive.ProductDialog.SearchApiFailed"));
	ui->searchNoNetButton->setProperty("usingType", QStringLiteral("SearchApiFailed"));
	ui->searchNoNetButton->setVisible(!byUrl);
	showSearchPage({ui->searchNoNetWidget});
}

void VTOTorvuShoppingLIVEProductDialogView::showSearchEmpty(bool urlFailed)
{
	ui->emptySearchResultLabel->setText(urlFailed ? tr("TorvuShoppingLive.ProductDialog.UrlSearchApiFailed")
						      : tr("TorvuShoppingLive.ProductDialog.NoSearchResult"));
	showSearchPage({ui->emptySearchResultWidget});
}

// ---- tabs, focus, margins ------------------------------------------------

void VTOTorvuShoppingLIVEProductDialogView::onRecentTab()
{
	uiStep("Recent Button");
	setCurrentTabButton(ui->recentButton, ui->storeButton, ui->searchButton);
	ui->stackedWidget->setCurrentIndex(0);
	shopData()->setLatestUseTab(0);
}

void VTOTorvuShoppingLIVEProductDialogView::onStoreTab()
{
	uiStep("My Store Button");
	setCurrentTabButton(ui->storeButton, ui->recentButton, ui->searchButton);
	ui->stackedWidget->setCurrentIndex(1);
	shopData()->setLatestUseTab(1);
	emit lineEditSetFocus();
}

void VTOTorvuShoppingLIVEProductDialogView::onSearchTab()
{
	uiStep("Search Button");
	setCurrentTabButton(ui->searchButton, ui->recentButton, ui->storeButton);
	ui->stackedWidget->setCurrentIndex(2);
	shopData()->setLatestUseTab(2);
	emit lineEditSetFocus();
}

void VTOTorvuShoppingLIVEProductDialogView::setCurrentTabButton(QPushButton *current, QPushButton *other1,
								QPushButton *other2)
{
	vto_flush_style(other1, "state", QStringLiteral("none"));
	vto_flush_style(other2, "state", QStringLiteral("none"));
	vto_flush_style(current, "state", QStringLiteral("current"));
}

void VTOTorvuShoppingLIVEProductDialogView::focusCurrentLineEdit()
{
	const int page = ui->stackedWidget->currentIndex();
	if (page == 1)
		ui->storeSearchBarLineEdit->setFocus(Qt::OtherFocusReason);
	else if (page == 2)
		ui->searchSearchBarLineEdit->setFocus(Qt::OtherFocusReason);
}

void VTOTorvuShoppingLIVEProductDialogView::refreshLineEditStyles()
{
	QPointer<QWidget> store = ui->storeSearchBarLineEdit;
	QPointer<QWidget> search = ui->searchSearchBarLineEdit;
	QMetaObject::invokeMethod(
		this,
		[store] {
			if (store)
				vto_flush_style(store);
		},
		Qt::QueuedConnection);
	QMetaObject::invokeMethod(
		this,
		[search] {
			if (search)
				vto_flush_style(search);
		},
		Qt::QueuedConnection);
}

QLayout *VTOTorvuShoppingLIVEProductDialogView::contentLayoutOfScrollBar(QScrollBar *bar) const
{
	if (bar == m_recentScrollBar)
		return ui->recentContentLayout;
	if (bar == m_storeScrollBar)
		return ui->storeContentLayout;
	if (bar == m_searchScrollBar)
		return ui->searchContentLayout;
	if (bar == m_searchKeywordsScrollBar)
		return ui->searchKeywordsContentLayout;
	return nullptr;
}

void VTOTorvuShoppingLIVEProductDialogView::updateContentMargins(QLayout *layout, bool scrollBarVisible,
								 int scrollBarWidth)
{
	if (!layout)
		return;
	QMargins margins = layout == ui->searchKeywordsContentLayout ? k_keyword_margins : k_list_margins;
	if (scrollBarVisible)
		margins.setRight(margins.right() - scrollBarWidth);
	layout->setContentsMargins(margins);
}

// ---- selection -----------------------------------------------------------

bool VTOTorvuShoppingLIVEProductDialogView::isSelected(qint64 productNo) const
{
	return std::any_of(m_selectedProducts.cbegin(), m_selectedProducts.cend(),
			   [productNo](const ProductInfo &p) { return p.productNo == productNo; });
}

bool VTOTorvuShoppingLIVEProductDialogView::isOtherTypeProduct(qint64 productNo) const
{
	return std::any_of(m_otherTypeProducts.cbegin(), m_otherTypeProducts.cend(),
			   [productNo](const ProductInfo &p) { return p.productNo == productNo; });
}

bool VTOTorvuShoppingLIVEProductDialogView::isOwnStoreProduct(const ProductInfo &product) const
{
	return std::any_of(m_stores.cbegin(), m_stores.cend(),
			   [&product](const Store &store) { return store.first == product.channelNo; });
}

VTOTorvuShoppingLIVEProductItemView *VTOTorvuShoppingLIVEProductDialogView::findItemView(const ItemViews &list,
											 qint64 productNo) const
{
	for (auto *row : list)
		if (row->getProductNo() == productNo)
			return row;
	return nullptr;
}

void VTOTorvuShoppingLIVEProductDialogView::syncAddedState(const ItemViews *list, qint64 productNo, bool added)
{
	for (const ItemViews *other : {&m_recentItemViews, &m_storeItemViews, &m_searchItemViews})
		if (other != list)
			if (auto *row = findItemView(*other, productNo))
				row->setAdded(added);
}

void VTOTorvuShoppingLIVEProductDialogView::addRemoveProduct(ItemViews *list, VTOTorvuShoppingLIVEProductItemView *row,
							     qint64 productNo)
{
	uiStep("Add Or Remove Product Button");
	if (isSelected(productNo)) {
		for (qsizetype i = 0; i < m_selectedProducts.size(); ++i)
			if (m_selectedProducts[i].productNo == productNo) {
				m_selectedProducts.removeAt(i);
				break;
			}
		m_addedProductNos.removeOne(productNo);
		row->setAdded(false);
		syncAddedState(list, productNo, false);
		updateCountTip();
		return;
	}
	const QString title = tr("Alert.Title");
	if (m_selectedProducts.size() >= 100) {
		row->setAdded(false);
		syncAddedState(list, productNo, false);
		VTOAlertView::information(this, title, tr("TorvuShoppingLive.ProductDialog.AddProduct.Limit"),
					  QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		updateCountTip();
		return;
	}
	const ProductInfo product = row->getInfo();
	if (!product.attachable) {
		VTOAlertView::warning(this, title, tr("TorvuShoppingLive.LiveInfo.Live.Products.Unattachable"),
				      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		return;
	}
	if (!product.isMinorPurchasable) {
		vto_alert_error_message(this, title, tr("torvushopping.liveinfo.age.restrict.product"),
					QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		return;
	}
	if (isOtherTypeProduct(productNo)) {
		VTOAlertView::warning(this, title, tr("TorvuShoppingLive.LiveInfo.Live.Products.Existed"),
				      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		return;
	}
	m_selectedProducts.prepend(product);
	row->setAdded(true);
	syncAddedState(list, productNo, true);
	m_addedProductNos.removeOne(productNo);
	m_addedProductNos.append(productNo);
	updateCountTip();
}

void VTOTorvuShoppingLIVEProductDialogView::updateCountTip()
{
	const auto n = m_selectedProducts.size();
	ui->countTipLabel->setVisible(n > 0);
	ui->countTipLabel->setText(tr(n < 2 ? "TorvuShoppingLive.ProductDialog.AddProduct.Count"
					    : "TorvuShoppingLive.ProductDialog.AddProduct.Counts")
					   .arg(n));
}

void VTOTorvuShoppingLIVEProductDialogView::on_okButton_clicked()
{
	uiStep("Product Manager Ok Button");
	log_info(false, k_dialog_module, __FILE__, __LINE__, "Product DialogView Selected %d Product(s).",
		 int(m_selectedProducts.size()));
	QList<ProductInfo> consent;
	ItemViews rows;
	for (const ProductInfo &p : m_selectedProducts) {
		if (!isOwnStoreProduct(p) ||
		    !VTOTorvuShoppingLIVEAPI::isRhythmicityProduct(p.wholeCategoryId, p.wholeCategoryName))
			continue;
		consent.append(p);
		for (const ItemViews *list : {&m_storeItemViews, &m_recentItemViews, &m_searchItemViews})
			if (auto *row = findItemView(*list, p.productNo))
				rows.append(row);
	}
	if (!consent.isEmpty()) {
		QPointer<VTOTorvuShoppingLIVEProductDialogView> self(this);
		// On the heap: the broadcast's expiry may delete this dialog, and
		// the question with it, while the question is open.
		QPointer<VTOShoppingRhythmicity> confirm = new VTOShoppingRhythmicity(this);
		confirm->setURL(VTOSyncServerManager::instance()->getVoluntaryReviewProducts());
		const int answer = confirm->exec();
		delete confirm.data();
		if (!self)
			return;
		if (answer != QDialog::Accepted) {
			const auto drop = [this](qint64 productNo) {
				for (qsizetype i = 0; i < m_selectedProducts.size(); ++i)
					if (m_selectedProducts[i].productNo == productNo) {
						m_selectedProducts.removeAt(i);
						return;
					}
			};
			for (auto *row : rows) {
				drop(row->getProductNo());
				log_info(false, k_dialog_module, __FILE__, __LINE__,
					 "product %lld removed: a voluntary-review product was declined",
					 static_cast<long long>(row->getProductNo()));
				row->setAdded(false);
			}
			for (const ProductInfo &p : consent) {
				log_info(false, k_dialog_module, __FILE__, __LINE__,
					 "product %lld removed: a rhythmicity product was declined",
					 static_cast<long long>(p.productNo));
				drop(p.productNo);
			}
			updateCountTip();
		}
	}
	if (m_isLiving && m_selectedProducts.isEmpty() && m_productType == 0) {
		vto_alert_error_message(this, tr("Alert.Title"), tr("TorvuShoppingLive.LiveInfo.Product.AtLeastOne"),
					QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		return;
	}
	accept();
}

void VTOTorvuShoppingLIVEProductDialogView::on_cancelButton_clicked()
{
	uiStep("Product Manager Cancel Button");
	reject();
}
