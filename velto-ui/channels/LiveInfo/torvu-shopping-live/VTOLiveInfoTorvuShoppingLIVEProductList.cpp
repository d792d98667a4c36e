/*
 * Keeps a live's main and sub products, draws the checked tab's rows and chooses between the
 * product, no-product, schedule and no-network pages. setProducts stores both lists first and then
 * shows the current tab, from the details at hand or after asking the service; a first page ends
 * in replaceRows either way, which refills rows on screen and takes more from a shared pool.
 * Counts and limits are read from the stored lists, while m_itemViews holds the rows in the
 * layout, which may be fewer. updatePages reads the network state, the schedule flag and the
 * pending flag when called, so a change in one of them shows only after another call.
 */
#include "VTOLiveInfoTorvuShoppingLIVEProductList.h"

#include "VTOLiveInfoTorvuShoppingLIVE.h"

#include "VTOLiveInfoTorvuShoppingLIVEProductItemView.h"
#include "VTOLoadNextPage.h"
#include "VTOLoadingView.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEProductDialogView.h"
#include "VTOTorvuShoppingLIVEProductImageView.h"
#include "VTOTorvuShoppingLIVEViewsData.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"

#include <host-api/net-url-values.h>
#include <host-api/source-names.h>
#include <libbasekit/network-state.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/named-widget.hpp>

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr const char *k_module = "TorvuShoppingLIVE/LiveInfo";
// The limit for one tab, not for both together. The count texts in VTOProductBtn spell out the
// same 100 as a literal, so the two have to change together.
constexpr int k_max_products = 100;

bool networkUp()
{
	return vto::NetworkState::instance()->isAvailable();
}

using vto::ui::named;

// Shared by the three message pages. The layout is installed on the page, which then owns it, and
// the left margin of 113 matches the tab row so that both start at the same x. SetMinimumSize
// keeps a page from being squeezed below its contents.
QVBoxLayout *pageLayout(QWidget *page, const char *name)
{
	auto *layout = new QVBoxLayout(page);
	layout->setObjectName(QString::fromLatin1(name));
	layout->setSpacing(0);
	layout->setSizeConstraint(QLayout::SetMinimumSize);
	layout->setContentsMargins(113, 0, 0, 0);
	return layout;
}

// The list's own looks; the pictures take their size from here when a row is re-polished.
const char k_style[] = R"(
#VTOLiveInfoTorvuShoppingLIVEProductItemView { min-height: 90px; max-height: 90px; }
#VTOLiveInfoTorvuShoppingLIVEProductItemView #iconLabel { min-width: 90px; max-width: 90px; min-height: 90px; max-height: 90px; }
#titleLabel { min-height: 19px; max-height: 19px; font-size: 14px; border: none; background: transparent; color: white; text-align: left; }
#VTOLiveInfoTorvuShoppingLIVEProductItemView[state="hover"] #titleLabel { text-decoration: underline; }
#discountLabel { font-size: 14px; font-weight: bold; color: #e8344e; }
#priceLabel { font-size: 14px; font-weight: bold; color: white; }
#discountPriceLabel { font-size: 12px; color: #e8344e; }
#storeLabel { font-size: 12px; color: #999999; }
#statusLabel { font-size: 14px; font-weight: bold; color: #999999; }
#introducingLabel { min-width: 35px; max-width: 35px; min-height: 17px; max-height: 17px; image: url(:/resource/images/torvushopping/img-introducing-badge.svg); }
#fixButton { min-width: 22px; max-width: 22px; min-height: 22px; max-height: 22px; border: none; image: url(:/resource/images/torvushopping/btn-pin-off-normal.svg); }
#fixButton:hover { image: url(:/resource/images/torvushopping/btn-pin-off-over.svg); }
#fixButton:pressed { image: url(:/resource/images/torvushopping/btn-pin-off-click.svg); }
#fixButton:disabled { image: url(:/resource/images/torvushopping/btn-pin-off-disable.svg); }
#fixButton[fixed="true"] { image: url(:/resource/images/torvushopping/btn-pin-on-normal.svg); }
#fixButton[fixed="true"]:hover { image: url(:/resource/images/torvushopping/btn-pin-on-over.svg); }
#fixButton[fixed="true"]:pressed { image: url(:/resource/images/torvushopping/btn-pin-on-click.svg); }
#fixButton[fixed="true"]:disabled { image: url(:/resource/images/torvushopping/btn-pin-on-disable.svg); }
#removeButton { min-width: 19px; max-width: 19px; min-height: 19px; max-height: 19px; border: none; image: url(:/resource/images/torvushopping/btn-delete-normal.svg); }
#removeButton:hover { image: url(:/resource/images/torvushopping/btn-delete-over.svg); }
#removeButton:pressed { image: url(:/resource/images/torvushopping/btn-delete-click.svg); }
#productPage { min-width: 554px; max-width: 554px; }
#hline2 { min-height: 1px; max-height: 1px; background: #343435; }
#placeholder { min-height: 139px; }
#fixGuideIcon { min-width: 22px; max-width: 22px; min-height: 22px; max-height: 22px; image: url(:/resource/images/torvushopping/btn-pin-off-normal.svg); }
VTOLiveInfoTorvuShoppingLIVEProductCountBadge { min-height: 20px; max-height: 20px; min-width: 20px; max-width: 20px; }
VTOLiveInfoTorvuShoppingLIVEProductCountBadge[textLength="2"] { min-width: 24px; max-width: 24px; }
VTOLiveInfoTorvuShoppingLIVEProductCountBadge[textLength="3"] { min-width: 30px; max-width: 30px; }
VTOLoadingView { background: #272727; border: none; }
VTOTorvuShoppingLIVEProductImageView #borderLabel { border: none; border-radius: 3px; background: transparent; }
VTOTorvuShoppingLIVEProductImageView #borderLabel[enter="true"] { border: 2px solid #effc35; }
)";

} // namespace

// The button starts without a parent; adding it to the tab row's layout in setupUi gives it one.
// The title and the count are separate labels, so that each can have its own look.
VTOProductBtn::VTOProductBtn(QWidget *) : QPushButton(nullptr)
{
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 2);
	layout->setSpacing(6);
	layout->setAlignment(Qt::AlignCenter);
	m_titleLabel = named<QLabel>(this, "proTitleLabel");
	m_countLabel = named<QLabel>(this, "proCountLabel");
	layout->addWidget(m_titleLabel);
	layout->addWidget(m_countLabel);
	m_titleLabel->setText(lookup_text("TorvuShoppingLive.LiveInfo.Live.Products"));
	m_countLabel->setText(QStringLiteral("0/100"));
	// The button's checked state does not reach its child labels in a style sheet, so it is handed
	// on to them as a property. Listening to toggled covers both a click and a setChecked from
	// code.
	connect(this, &QPushButton::toggled, this, [this](bool checked) {
		vto_flush_style(m_titleLabel, "checked", checked);
		vto_flush_style(m_countLabel, "checked", checked);
	});
}

void VTOProductBtn::setTitle(const QString &text)
{
	m_titleLabel->setText(text);
}

// Shows the count against the limit, so 7 gives "7/100".
void VTOProductBtn::setCount(int n)
{
	m_countLabel->setText(QStringLiteral("%1/100").arg(n));
}

QString VTOProductBtn::title() const
{
	return m_titleLabel->text();
}

QString VTOProductBtn::countText() const
{
	return m_countLabel->text();
}

VTOLiveInfoTorvuShoppingLIVEProductCountBadge::VTOLiveInfoTorvuShoppingLIVEProductCountBadge(QWidget *parent)
	: QWidget(parent)
{
}

// The number of digits picks the width in k_style: 7 keeps the basic 20 px, 42 has two digits and
// gets 24 px, 100 has three and gets 30 px. A count of zero or a missing network hides the badge
// even when show is true. The network is tested here and not watched, so the badge follows a
// change at the next call.
void VTOLiveInfoTorvuShoppingLIVEProductCountBadge::setCount(int count, bool show)
{
	m_countText = QString::number(count);
	vto_flush_style(this, "textLength", static_cast<int>(m_countText.size()));
	setVisible(show && count > 0 && networkUp());
	update();
}

void VTOLiveInfoTorvuShoppingLIVEProductCountBadge::paintEvent(QPaintEvent *)
{
	QPainter painter(this);
	painter.setRenderHint(QPainter::Antialiasing);
	painter.setRenderHint(QPainter::SmoothPixmapTransform);
	const QRect r = rect();
	painter.fillRect(r, Qt::transparent);
	painter.setPen(Qt::NoPen);
	// The corners outside the rounded shape keep this fill, which is the same colour as the
	// #272727 in k_style. The radius of 10 is half the badge's height of 20, which makes its ends
	// fully round.
	painter.fillRect(r, QColor(39, 39, 39));
	painter.setBrush(QColor(239, 252, 53));
	painter.drawRoundedRect(r, 10, 10, Qt::AbsoluteSize);
	painter.setPen(Qt::black);
	// Raising the top edge by 2 px makes the box taller and moves the centred text up by 1 px.
	painter.drawText(r.adjusted(0, -2, 0, 0), Qt::AlignCenter, m_countText);
}

// Builds the widgets from top to bottom: tabs, the three message pages, the product page and the
// placeholder. The pages share one column, so without updatePages they would be stacked below each
// other. Object names are part of the contract, because k_style finds several widgets by them; a
// renamed widget silently loses its size or picture.
void Ui::VTOLiveInfoTorvuShoppingLIVEProductList::setupUi(QWidget *list)
{
	list->setObjectName(QStringLiteral("VTOLiveInfoTorvuShoppingLIVEProductList"));
	auto *root = new QVBoxLayout(list);
	root->setObjectName(QStringLiteral("verticalLayout_5"));
	root->setSpacing(0);
	root->setContentsMargins(0, 0, 0, 0);

	attachmentWidget = named<QWidget>(list, "attachmentWidget");
	auto *tabs = new QHBoxLayout(attachmentWidget);
	tabs->setContentsMargins(113, 0, 0, 0);
	tabs->setSpacing(0);
	mainProductBtn = named<VTOProductBtn>(attachmentWidget, "mainProductBtn");
	subProductBtn = named<VTOProductBtn>(attachmentWidget, "subProductBtn");
	for (VTOProductBtn *button : {mainProductBtn, subProductBtn}) {
		button->setCheckable(true);
		tabs->addWidget(button);
	}
	root->addWidget(attachmentWidget);

	// Names the list's translation context explicitly, because this code runs outside the widget
	// class whose tr() would supply it.
	const auto tr = [](const char *key) {
		return QCoreApplication::translate("VTOLiveInfoTorvuShoppingLIVEProductList", key);
	};
	noProductPage = named<QWidget>(list, "noProductPage");
	auto *noProduct = pageLayout(noProductPage, "verticalLayout");
	noProduct->addSpacing(42);
	noProductTipLabel = named<QLabel>(noProductPage, "noProductTipLabel");
	noProductTipLabel->setAlignment(Qt::AlignCenter);
	noProductTipLabel->setText(tr("TorvuShoppingLive.LiveInfo.Product.NoProductTip"));
	noProduct->addWidget(noProductTipLabel);
	noProduct->addSpacing(16);
	nppAddButton = named<QPushButton>(noProductPage, "nppAddButton");
	nppAddButton->setText(tr("TorvuShoppingLive.LiveInfo.Product.NoProductAdd"));
	noProduct->addWidget(nppAddButton, 0, Qt::AlignHCenter);
	noProduct->addSpacing(50);
	root->addWidget(noProductPage);

	noNetPage = named<QWidget>(list, "noNetPage");
	auto *noNet = pageLayout(noNetPage, "verticalLayout_3");
	noNet->addSpacing(42);
	noNetTipLabel = named<QLabel>(noNetPage, "noNetTipLabel");
	noNetTipLabel->setAlignment(Qt::AlignCenter);
	noNetTipLabel->setText(tr("TorvuShoppingLive.LiveInfo.Product.NoNetTip"));
	noNet->addWidget(noNetTipLabel);
	noNet->addSpacing(16);
	noNetRetryButton = named<QPushButton>(noNetPage, "noNetRetryButton");
	noNetRetryButton->setText(tr("Retry"));
	noNet->addWidget(noNetRetryButton, 0, Qt::AlignHCenter);
	noNet->addSpacing(50);
	root->addWidget(noNetPage);

	scheNoProductWidget = named<QWidget>(list, "scheNoProductWidget");
	scheNoProductWidget->setMinimumHeight(100);
	auto *schedule = pageLayout(scheNoProductWidget, "verticalLayout_4");
	schedule->addSpacing(42);
	gotoTorvuShoppingToolTipLabel1 = named<QLabel>(scheNoProductWidget, "gotoTorvuShoppingToolTipLabel1");
	// Rich text, so that a link in the translated tip can be clicked; the constructor handles
	// linkActivated. The text set here is a first value that updateScheduleTip replaces.
	gotoTorvuShoppingToolTipLabel1->setTextFormat(Qt::RichText);
	gotoTorvuShoppingToolTipLabel1->setAlignment(Qt::AlignCenter);
	gotoTorvuShoppingToolTipLabel1->setWordWrap(true);
	gotoTorvuShoppingToolTipLabel1->setText(tr("TorvuShoppingLive.LiveInfo.Product.NoProductTip"));
	schedule->addWidget(gotoTorvuShoppingToolTipLabel1);
	schedule->addSpacing(16);
	gotoTorvuShoppingToolButton = named<QPushButton>(scheNoProductWidget, "gotoTorvuShoppingToolButton");
	gotoTorvuShoppingToolButton->setText(tr("TorvuShoppingLive.LiveInfo.Product.NoProductAdd"));
	schedule->addWidget(gotoTorvuShoppingToolButton, 0, Qt::AlignHCenter);
	schedule->addSpacing(50);
	root->addWidget(scheNoProductWidget);

	auto *row = new QHBoxLayout();
	row->setObjectName(QStringLiteral("horizontalLayout"));
	row->setSpacing(0);
	row->setContentsMargins(0, 0, 0, 0);
	// The stretching spacer takes the spare width and pushes the product page, fixed at 554 px in
	// k_style, to the right edge.
	row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
	productPage = named<QWidget>(list, "productPage");
	verticalLayout_2 = new QVBoxLayout(productPage);
	verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
	verticalLayout_2->setSpacing(0);
	verticalLayout_2->setContentsMargins(0, 0, 0, 0);
	guideWidget = named<QWidget>(productPage, "guideWidget");
	auto *guide = new QHBoxLayout(guideWidget);
	guide->setObjectName(QStringLiteral("horizontalLayout_2"));
	guide->setSpacing(6);
	guide->setContentsMargins(0, 15, 0, 15);
	fixGuideIcon = named<QLabel>(guideWidget, "fixGuideIcon");
	guide->addWidget(fixGuideIcon);
	fixGuideText = named<QLabel>(guideWidget, "fixGuideText");
	fixGuideText->setWordWrap(true);
	guide->addWidget(fixGuideText, 1);
	ppAddButton = named<QPushButton>(guideWidget, "ppAddButton");
	ppAddButton->setText(tr("TorvuShoppingLive.LiveInfo.Product.NoProductAdd"));
	guide->addWidget(ppAddButton);
	verticalLayout_2->addWidget(guideWidget);
	hline2 = named<QFrame>(productPage, "hline2");
	verticalLayout_2->addWidget(hline2);
	products = named<QWidget>(productPage, "products");
	auto *outer = new QVBoxLayout(products);
	outer->setObjectName(QStringLiteral("productsLayout1"));
	outer->setSpacing(0);
	outer->setContentsMargins(0, 0, 0, 0);
	productsLayout = new QVBoxLayout();
	productsLayout->setObjectName(QStringLiteral("productsLayout"));
	productsLayout->setSpacing(20);
	// Just the top and bottom margins are replaced by 20; left and right keep what the widget
	// style gives.
	const QMargins defaults = productsLayout->contentsMargins();
	productsLayout->setContentsMargins(defaults.left(), 20, defaults.right(), 20);
	outer->addLayout(productsLayout);
	verticalLayout_2->addWidget(products);
	// Takes the spare height below the rows, so that a short list stays at the top instead of
	// being spread out.
	verticalLayout_2->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
	row->addWidget(productPage);
	root->addLayout(row);

	placeholder = named<QWidget>(list, "placeholder");
	// Stays hidden except while a refresh has hidden the rows. Its minimum height of 139 px in
	// k_style then keeps the area from collapsing.
	placeholder->hide();
	root->addWidget(placeholder);
}

// setupUi has to come first, as the update helpers read the widgets through ui. The tab buttons
// join their group and the main tab is checked only near the end, which is why the page and guide
// updates run twice.
VTOLiveInfoTorvuShoppingLIVEProductList::VTOLiveInfoTorvuShoppingLIVEProductList(QWidget *parent)
	: QWidget(parent), ui(new Ui::VTOLiveInfoTorvuShoppingLIVEProductList)
{
	ui->setupUi(this);
	setStyleSheet(QString::fromLatin1(k_style));
	updateFixGuide(true);
	updateProductButtons();
	updatePages(false, false, false, true);

	const QString language = vto_get_current_language();
	ui->ppAddButton->setProperty("lang", language);
	updateAddButtonsVisible();
	connect(ui->gotoTorvuShoppingToolTipLabel1, &QLabel::linkActivated, this,
		[] { torvu_shopping_views::openWebLink(VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_LOGIN_ACT()); });
	ui->nppAddButton->setProperty("lang", language);
	ui->noNetRetryButton->setProperty("lang", language);
	ui->placeholder->hide();

	// The title belongs to no layout of the list. It floats over the other widgets, and its
	// position comes from setTitleLabelY.
	m_titleWidget = named<QWidget>(this, "titleWidget");
	auto *title = new QHBoxLayout(m_titleWidget);
	title->setContentsMargins(0, 0, 0, 0);
	title->setSpacing(4);
	auto *labelBox = new QHBoxLayout();
	labelBox->setContentsMargins(0, 0, 0, 1);
	labelBox->setSpacing(0);
	auto *titleLabel = named<QLabel>(m_titleWidget, "titleLabel");
	titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	// Built as HTML so that the asterisk can have its own colour and weight within one label. The
	// pre-wrap style keeps spaces in the translated title that HTML would otherwise merge.
	titleLabel->setText(QStringLiteral("<html><head/><body><p style='white-space: pre-wrap;'>%1<span "
					   "style='color:#c34151;font-weight:normal;'>*</span></p></body></html>")
				    .arg(tr("torvushopping.product.title")));
	labelBox->addWidget(titleLabel);
	auto *badgeBox = new QHBoxLayout();
	badgeBox->setContentsMargins(0, 2, 0, 0);
	badgeBox->setSpacing(0);
	m_productCountBadge = named<VTOLiveInfoTorvuShoppingLIVEProductCountBadge>(m_titleWidget, "productCountBadge");
	m_productCountBadge->hide();
	badgeBox->addWidget(m_productCountBadge);
	title->addLayout(labelBox);
	title->addLayout(badgeBox);
	title->addStretch();

	// The group is exclusive by default, so checking one tab unchecks the other. idClicked comes
	// from a user's click and not from setChecked, so checking the main tab below sends no
	// request. Clicking the tab that is already checked does emit it and refreshes that tab.
	m_buttonGroup = new QButtonGroup(this);
	connect(m_buttonGroup, &QButtonGroup::idClicked, this,
		&VTOLiveInfoTorvuShoppingLIVEProductList::onProductTabClicked);
	// The ids are the product types used as keys in m_productsByType: 0 for main and 1 for sub.
	// onProductTabClicked passes them on unchanged.
	m_buttonGroup->addButton(ui->mainProductBtn, 0);
	m_buttonGroup->addButton(ui->subProductBtn, 1);
	ui->mainProductBtn->setChecked(true);
	// The first pages were chosen before a tab was checked, with the sub tab's texts.
	updateFixGuide(true);
	updatePages(false, false, false, true);
	// The loading view starts at the lower edge of this line, so eventFilter has to learn when the
	// line moves.
	ui->hline2->installEventFilter(this);

	for (QPushButton *add : {ui->ppAddButton, ui->nppAddButton, ui->gotoTorvuShoppingToolButton})
		connect(add, &QPushButton::clicked, this, &VTOLiveInfoTorvuShoppingLIVEProductList::onAddButtonClicked);
	connect(ui->noNetRetryButton, &QPushButton::clicked, this,
		&VTOLiveInfoTorvuShoppingLIVEProductList::onRetryButtonClicked);
}

// The order matters. The rows go back to the shared pool while productsLayout can still be reached
// through ui; left in place, they would be destroyed with the list as its children. Deleting ui
// frees just the struct of pointers, as the widgets belong to the list and go with it in the
// QWidget destructor. The dialog pointer may be null, which delete accepts.
VTOLiveInfoTorvuShoppingLIVEProductList::~VTOLiveInfoTorvuShoppingLIVEProductList()
{
	abortAllRequests();
	VTOLiveInfoTorvuShoppingLIVEItemViewCache::instance().recycleItemViews(m_itemViews, ui->productsLayout);
	VTOLoadingView::deleteLoadingView(m_loadingView);
	VTOLoadNextPage::deleteObject(m_loadNextPage);
	delete ui;
	delete m_productDialog.data();
}

// Best set before setProducts: rows take their read-only state from the flag when they are placed
// or refilled, and the add buttons take their visibility when updateAddButtonsVisible next runs.
// The page is chosen again here just for an empty tab, because the flag decides between empty
// pages and has no say once there are products.
void VTOLiveInfoTorvuShoppingLIVEProductList::setIsScheduleLive(bool scheduleLive)
{
	m_isScheduleLive = scheduleLive;
	if (productCount(currentProductType()) == 0)
		updatePages(false, false, false, true);
}

// While products are pending, an empty tab shows neither the no-product page nor the schedule tip,
// so the user is not told that nothing exists before the answer is known. showProducts clears the
// flag on both of its paths.
void VTOLiveInfoTorvuShoppingLIVEProductList::setProductsPending(bool pending)
{
	m_productsPending = pending;
	if (productCount(currentProductType()) == 0)
		updatePages(false, false, false, true);
}

// Moves the check mark without loading rows, since setChecked does not raise idClicked. Called
// before setProducts, it decides which tab that call draws. Values other than 0 and 1 are ignored.
void VTOLiveInfoTorvuShoppingLIVEProductList::setCurrentProductType(int type)
{
	if (type == 0)
		ui->mainProductBtn->setChecked(true);
	else if (type == 1)
		ui->subProductBtn->setChecked(true);
}

// Whatever is not the main tab counts as sub, so before a tab is checked in the constructor the
// answer is 1.
int VTOLiveInfoTorvuShoppingLIVEProductList::currentProductType() const
{
	return ui->mainProductBtn->isChecked() ? 0 : 1;
}

int VTOLiveInfoTorvuShoppingLIVEProductList::totalProductCount() const
{
	int total = 0;
	for (const auto &list : m_productsByType)
		total += static_cast<int>(list.size());
	return total;
}

QList<VTOLiveInfoTorvuShoppingLIVEProductList::ProductInfo> VTOLiveInfoTorvuShoppingLIVEProductList::allProducts() const
{
	QList<ProductInfo> all;
	for (const auto &list : m_productsByType)
		all += list;
	return all;
}

// A type that has no stored list gives an empty result, because value() falls back to an empty
// list and inserts nothing.
QList<VTOLiveInfoTorvuShoppingLIVEProductList::ProductInfo>
VTOLiveInfoTorvuShoppingLIVEProductList::products(int type, bool fixed) const
{
	QList<ProductInfo> out;
	for (const ProductInfo &p : m_productsByType.value(type))
		if (p.represent == fixed)
			out.append(p);
	return out;
}

QList<qint64> VTOLiveInfoTorvuShoppingLIVEProductList::productNos(int type, bool fixed) const
{
	return productNumbers(products(type, fixed));
}

QList<qint64> VTOLiveInfoTorvuShoppingLIVEProductList::productNumbers(const QList<ProductInfo> &products)
{
	QList<qint64> numbers;
	for (const ProductInfo &p : products)
		numbers.append(p.productNo);
	return numbers;
}

// The flag selects which side is wanted: true gives the products being introduced, false the
// others. The order of the input is kept.
QList<qint64> VTOLiveInfoTorvuShoppingLIVEProductList::introducingProductNos(const QList<ProductInfo> &products,
									     bool flag)
{
	QList<qint64> numbers;
	for (const ProductInfo &p : products)
		if (p.introducing == flag)
			numbers.append(p.productNo);
	return numbers;
}

// Looks at the rows in the layout, not at the stored products, so a product of a page not yet
// loaded gives false. appendItemViews relies on this to skip duplicates.
bool VTOLiveInfoTorvuShoppingLIVEProductList::hasItemView(qint64 productNo) const
{
	for (const auto *row : m_itemViews)
		if (row->productNo() == productNo)
			return true;
	return false;
}

// Climbs from the widget through its parents to the first enclosing dialog of the right class. The
// result is null while the list is not inside such a dialog, so it is looked up at each use
// instead of being kept from the constructor.
const VTOPlatformTorvuShoppingLIVE *VTOLiveInfoTorvuShoppingLIVEProductList::platformOf(QWidget *widget)
{
	for (QWidget *up = widget; up; up = up->parentWidget())
		if (auto *dialog = qobject_cast<VTOLiveInfoTorvuShoppingLIVE *>(up))
			return dialog->platform();
	return nullptr;
}

// Replaces both stored lists; a product of neither type is left out. Sub products have no fixed
// group here and are shown as unfixed. Given 5 main products, 2 of them with represent set, and 3
// sub ones, the main tab gets 2 fixed and 3 unfixed, and the sub tab 3 unfixed.
void VTOLiveInfoTorvuShoppingLIVEProductList::setProducts(const QList<ProductInfo> &all, bool refresh)
{
	QList<ProductInfo> mainList, mainFixed, mainUnfixed, subList;
	for (const ProductInfo &p : all) {
		if (p.productType == VTOProductMain) {
			mainList.append(p);
			(p.represent ? mainFixed : mainUnfixed).append(p);
		} else if (p.productType == VTOProductSub) {
			subList.append(p);
		}
	}
	// Stored before anything is shown, because showProducts updates the badge, the tab counts and
	// the fix guide from these lists.
	setProductsOf(0, mainList);
	setProductsOf(1, subList);
	if (currentProductType() == 1)
		showProducts(1, {}, subList, refresh);
	else
		showProducts(0, mainFixed, mainUnfixed, refresh);
	updateProductButtons();
	updateAddButtonsVisible();
}

// Drops the scroll watcher of the tab being left before anything else, then asks the service for
// the clicked tab's details, even if that tab was shown before.
void VTOLiveInfoTorvuShoppingLIVEProductList::onProductTabClicked(int id)
{
	VTOLoadNextPage::deleteObject(m_loadNextPage);
	QList<ProductInfo> fixed, unfixed;
	for (const ProductInfo &p : productsOf(id))
		(p.represent ? fixed : unfixed).append(p);
	showProducts(id, fixed, unfixed, true);
	updateAddButtons(productCount(id) <= k_max_products);
}

// Takes a pooled row into the list. The connection handles are kept on the row itself, as it comes
// from a shared pool and can outlast its time here. Appending to m_itemViews is what makes the row
// count for hasItemView and for later reuse, so every row added to the layout has to pass through
// here.
void VTOLiveInfoTorvuShoppingLIVEProductList::placeRow(VTOLiveInfoTorvuShoppingLIVEProductItemView *row)
{
	row->m_fixConnection = connect(row, &VTOLiveInfoTorvuShoppingLIVEProductItemView::fixButtonClicked, this,
				       &VTOLiveInfoTorvuShoppingLIVEProductList::onFixButtonClicked);
	row->m_removeConnection = connect(row, &VTOLiveInfoTorvuShoppingLIVEProductItemView::removeButtonClicked, this,
					  &VTOLiveInfoTorvuShoppingLIVEProductList::onRemoveButtonClicked);
	row->setReadOnly(m_isScheduleLive);
	ui->productsLayout->addWidget(row);
	// Only the picture needs its size back from the style sheet; the rest of
	// the row is polished with its new parent.
	vto_flush_style(row->form()->iconLabel);
	m_itemViews.append(row);
	row->show();
}

// Refills rows by position instead of rebuilding them. With 5 rows and 3 products, the first three
// get new details and the last two go back to the pool; with 3 rows and 5 products, three are
// refilled and two are placed.
void VTOLiveInfoTorvuShoppingLIVEProductList::replaceRows(const QList<ProductInfo> &fixed,
							  const QList<ProductInfo> &unfixed)
{
	m_shownFixedProducts = fixed;
	m_shownUnfixedProducts = unfixed;
	updateCountBadge(true);
	updateProductButtons();
	updateFixGuide(true);
	if (m_scrollArea)
		m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
	const QList<ProductInfo> shown = fixed + unfixed;
	const int n = static_cast<int>(shown.size());
	auto &pool = VTOLiveInfoTorvuShoppingLIVEItemViewCache::instance();
	pool.prepareItemViews(n, true);
	const VTOPlatformTorvuShoppingLIVE *platform = platformOf(this);
	const int kept = std::min(n, static_cast<int>(m_itemViews.size()));
	// Kept rows are not sent through placeRow again: they are already in the layout, and
	// connecting them a second time would run each click handler twice.
	for (int i = 0; i < kept; ++i) {
		m_itemViews[i]->setInfo(platform, shown[i], false, m_isScheduleLive);
	}
	for (int i = kept; i < n; ++i)
		placeRow(pool.getItemView(ui->products, platform, shown[i], false));
	// Surplus rows are taken from the end, so the kept ones stay in step with the products. Each
	// leaves the layout and m_itemViews before it is recycled, so that neither still refers to a
	// row back in the pool.
	while (m_itemViews.size() > n) {
		auto *row = m_itemViews.takeLast();
		ui->productsLayout->removeWidget(row);
		row->recycle();
	}
	ui->verticalLayout_2->invalidate();
}

// A failure or a missing network comes before products, and products before the empty pages. Being
// offline leads to the no-network page even when the caller reports products and no failure.
// rowsVisible matters just for the product page, where false keeps the guide and hides the rows.
void VTOLiveInfoTorvuShoppingLIVEProductList::updatePages(bool hasProducts, bool failed, bool requestFailed,
							  bool rowsVisible)
{
	// Hidden on each call, so a caller that wants the placeholder has to show it afterwards, as
	// updateAllProductsInfo does.
	ui->placeholder->hide();
	const bool online = networkUp();
	if (failed || !online) {
		// The text about a failed request needs a working network. If the request failed and the
		// network is down too, the network tip is shown.
		ui->noNetTipLabel->setText(
			requestFailed && online
				? QObject::tr("TorvuShoppingLive.LiveInfo.ProductInfoUpdateApiFailedTip")
				: QObject::tr("TorvuShoppingLive.LiveInfo.Product.NoNetTip"));
		ui->noProductPage->hide();
		updateScheduleTip(false);
		ui->productPage->hide();
		ui->noNetPage->show();
	} else if (hasProducts) {
		ui->noProductPage->hide();
		updateScheduleTip(false);
		ui->noNetPage->hide();
		ui->products->setVisible(rowsVisible);
		ui->productPage->show();
	} else {
		ui->productPage->hide();
		ui->noNetPage->hide();
		// Pending wins over the schedule flag: with both set, the tip stays hidden as well, and
		// the area below the tabs is empty.
		if (m_isScheduleLive || m_productsPending) {
			ui->noProductPage->hide();
			updateScheduleTip(!m_productsPending);
		} else {
			updateScheduleTip(false);
			ui->noProductTipLabel->setText(
				lookup_text(ui->mainProductBtn->isChecked()
						    ? "TorvuShoppingLive.LiveInfo.Main.Product.NoProductTip"
						    : "TorvuShoppingLive.LiveInfo.Sub.Product.NoProductTip"));
			ui->noProductPage->show();
		}
	}
}

// The text is renewed even when the tip is hidden, so it matches the current tab and kind of live
// once it is shown.
void VTOLiveInfoTorvuShoppingLIVEProductList::updateScheduleTip(bool show)
{
	const bool main = ui->mainProductBtn->isChecked();
	const char *key = m_isScheduleLive ? (main ? "TorvuShoppingLive.LiveInfo.Schedule.Main.Product.Guide"
						   : "TorvuShoppingLive.LiveInfo.Schedule.Sub.Product.Guide")
					   : (main ? "TorvuShoppingLive.LiveInfo.Main.Product.NoProductTip"
						   : "TorvuShoppingLive.LiveInfo.Sub.Product.NoProductTip");
	ui->gotoTorvuShoppingToolTipLabel1->setText(lookup_text(key));
	ui->scheNoProductWidget->setVisible(show);
}

void VTOLiveInfoTorvuShoppingLIVEProductList::updateFixGuide(bool)
{
	// Counts the stored fixed products of the main tab, whichever tab is checked. The guide itself
	// is visible on the main tab alone, because fixing is offered there.
	const int n = static_cast<int>(products(0, true).size());
	const QString text = m_isScheduleLive
				     ? lookup_text("TorvuShoppingLive.LiveInfo.Schedule.Fixed.Product.Guide").arg(n)
				     : tr("TorvuShoppingLive.LiveInfo.Product.FixProductTip").arg(n);
	ui->fixGuideText->setText(text);
	const bool main = ui->mainProductBtn->isChecked();
	ui->fixGuideText->setVisible(main);
	ui->fixGuideIcon->setVisible(main);
}

// The caller can ask for the buttons, but the limit decides: with 99 products on the current tab
// they are enabled, with 100 they stay disabled even if enable is true.
void VTOLiveInfoTorvuShoppingLIVEProductList::updateAddButtons(bool enable)
{
	const bool on = enable && productCount(currentProductType()) < k_max_products;
	ui->ppAddButton->setEnabled(on);
	ui->nppAddButton->setEnabled(on);
}

// A scheduled live offers no way to add products. This sets visibility, while updateAddButtons
// sets whether a visible button can be pressed.
void VTOLiveInfoTorvuShoppingLIVEProductList::updateAddButtonsVisible()
{
	for (QPushButton *add : {ui->ppAddButton, ui->nppAddButton, ui->gotoTorvuShoppingToolButton})
		add->setVisible(!m_isScheduleLive);
}

void VTOLiveInfoTorvuShoppingLIVEProductList::updateProductButtons()
{
	ui->mainProductBtn->setTitle(lookup_text("TorvuShoppingLive.LiveInfo.Live.Products"));
	// Counts stored products, not rows, so a tab with 45 products reads "45/100" while just the
	// first 20 are on screen.
	ui->mainProductBtn->setCount(productCount(0));
	ui->subProductBtn->setTitle(lookup_text("TorvuShoppingLive.LiveInfo.Other.Products"));
	ui->subProductBtn->setCount(productCount(1));
}

void VTOLiveInfoTorvuShoppingLIVEProductList::updateCountBadge(bool show)
{
	// The badge shows the sum of both tabs, unlike the tab buttons, which show their own.
	m_productCountBadge->setCount(totalProductCount(), show);
}

int VTOLiveInfoTorvuShoppingLIVEProductList::titleLabelY() const
{
	return m_titleWidget ? m_titleWidget->y() : 0;
}

// Moves the title vertically and pins it to the left edge.
void VTOLiveInfoTorvuShoppingLIVEProductList::setTitleLabelY(int y)
{
	if (m_titleWidget)
		m_titleWidget->move(0, y);
}

bool VTOLiveInfoTorvuShoppingLIVEProductList::eventFilter(QObject *watched, QEvent *event)
{
	// The loading view exists only during a refresh, hence the null check. When the line moves or
	// is resized, the view works out its geometry again and stays below it.
	if (watched == ui->hline2 && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
	    m_loadingView)
		m_loadingView->updateViewGeometry();
	// The event is passed on and not consumed, so the line still handles its own move or resize.
	return QWidget::eventFilter(watched, event);
}
