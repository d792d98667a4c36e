/*
 * Builds one product row, fills it with a product and lets it be reused for another. setInfo
 * stores the product first, because the prices, the picture download, the title's shortening and
 * its click are worked out from that stored copy. The download answers later, so its callbacks
 * carry the row's item id and do nothing once the row's id has changed. releaseUse and recycle end
 * a use by dropping the pending picture, the spinner and the user's button connections. Hover over
 * the row is passed on to the title and the picture.
 */
#include "VTOLiveInfoTorvuShoppingLIVEProductItemView.h"

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVESearchKeywordItemView.h"

#include "VTOLoadingView.h"
#include "VTOTorvuShoppingLIVEProductImageView.h"
#include "VTOTorvuShoppingLIVEProductItemView.h"
#include "VTOTorvuShoppingLIVEViewsData.h"
#include "main/object-validity.hpp"

#include <libjournal/journal.h>
#include <libwidgetkit/VTOStyle.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Both strings are read as Latin-1, so pass plain literals; text in other scripts would come out
// wrong. The label belongs to parent.
QLabel *newLabel(QWidget *parent, const char *name, const char *placeholder)
{
	auto *label = new QLabel(parent);
	label->setObjectName(QString::fromLatin1(name));
	label->setText(QString::fromLatin1(placeholder));
	return label;
}

} // namespace

// The widgets become children of row, directly or through titleWidget and widget, so Qt deletes
// them along with it. From left to right the row holds the picture, the text column, the fix
// button and the remove button.
void Ui::VTOLiveInfoTorvuShoppingLIVEProductItemView::setupUi(QFrame *row)
{
	row->setObjectName(QStringLiteral("VTOLiveInfoTorvuShoppingLIVEProductItemView"));
	row->setWindowTitle(QStringLiteral("Form"));
	horizontalLayout = new QHBoxLayout(row);
	horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
	horizontalLayout->setSpacing(10);
	horizontalLayout->setContentsMargins(0, 0, 20, 0);

	iconLabel = new VTOTorvuShoppingLIVEProductImageView(row);
	iconLabel->setScaledContents(true);
	horizontalLayout->addWidget(iconLabel);

	verticalLayout = new QVBoxLayout();
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(5);
	verticalLayout->setContentsMargins(5, 3, 5, 3);
	// This spacer and its twin at the end of the column share the spare height, which keeps the
	// texts vertically centred.
	verticalLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
	introducingLabel = newLabel(row, "introducingLabel", "");
	verticalLayout->addWidget(introducingLabel);

	titleWidget = new QWidget(row);
	titleWidget->setObjectName(QStringLiteral("titleWidget"));
	auto *titleLayout = new QHBoxLayout(titleWidget);
	titleLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
	titleLayout->setSpacing(0);
	titleLayout->setContentsMargins(0, 0, 0, 0);
	titleLabel = new QPushButton(titleWidget);
	titleLabel->setObjectName(QStringLiteral("titleLabel"));
	titleLabel->setText(QStringLiteral("title"));
	titleLayout->addWidget(titleLabel);
	titleSpacer = new QWidget(titleWidget);
	titleSpacer->setObjectName(QStringLiteral("titleSpacer"));
	// The spacer takes the width the title leaves over. A width of 0 therefore means that the name
	// has used up the line, which is the sign eventFilter waits for.
	titleLayout->addWidget(titleSpacer, 1);
	verticalLayout->addWidget(titleWidget);

	widget = new QWidget(row);
	widget->setObjectName(QStringLiteral("widget"));
	auto *priceLayout = new QHBoxLayout(widget);
	priceLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
	priceLayout->setSpacing(5);
	priceLayout->setContentsMargins(0, 0, 0, 0);
	discountLabel = newLabel(widget, "discountLabel", "30%");
	statusLabel = newLabel(widget, "statusLabel", "status");
	priceLabel = newLabel(widget, "priceLabel", "price");
	priceLayout->addWidget(discountLabel);
	priceLayout->addWidget(statusLabel);
	priceLayout->addWidget(priceLabel);
	priceLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
	verticalLayout->addWidget(widget);

	discountPriceLabel = newLabel(row, "discountPriceLabel", "TextLabel");
	verticalLayout->addWidget(discountPriceLabel);
	storeLabel = newLabel(row, "storeLabel", "store");
	verticalLayout->addWidget(storeLabel);
	verticalLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
	// The stretch gives spare width to the text column and so keeps the two buttons at the right
	// edge.
	horizontalLayout->addLayout(verticalLayout, 1);

	fixButton = new QPushButton(row);
	fixButton->setObjectName(QStringLiteral("fixButton"));
	horizontalLayout->addWidget(fixButton);
	removeButton = new QPushButton(row);
	removeButton->setObjectName(QStringLiteral("removeButton"));
	horizontalLayout->addWidget(removeButton);
}

// The title's clicked signal is not used: owner sees its events as an event filter and has to pass
// them to productTitleMouseEvent for the link to open.
void setupProductTitle(QWidget *owner, QWidget *title)
{
	title->setAttribute(Qt::WA_MouseTracking, owner != nullptr);
	title->installEventFilter(owner);
}

// The row calls this when the pointer enters the row, not the title; Qt shows the hand cursor just
// while the pointer is over the title itself.
void productTitleHoverEnter(QWidget *title)
{
	title->setCursor(Qt::PointingHandCursor);
	vto_flush_style(title);
}

void productTitleHoverLeave(QWidget *title)
{
	title->setCursor(Qt::ArrowCursor);
	vto_flush_style(title);
}

// Opens the product page when the left button is released. The event type is tested first because
// the cast to QMouseEvent is valid for mouse events alone. liveInfo merely picks the module name
// for the journal. Nothing is consumed here, so the button still gets its event.
void productTitleMouseEvent(QEvent *event, const QString &url, bool liveInfo)
{
	if (event->type() != QEvent::MouseButtonRelease ||
	    static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
		return;
	const char *module = liveInfo ? "TorvuShoppingLIVE/LiveInfo" : "VTOTorvuShoppingLIVE/ProductManager";
	vto_ui_step(false, module, "Product Title", "Click", __FILE__, __LINE__);
	torvu_shopping_views::openWebLink(url);
}

VTOLiveInfoTorvuShoppingLIVEProductItemView::VTOLiveInfoTorvuShoppingLIVEProductItemView(QWidget *parent)
	: QFrame(parent), ui(new Ui::VTOLiveInfoTorvuShoppingLIVEProductItemView)
{
	// Without WA_Hover Qt sends no HoverEnter or HoverLeave, and event() would have nothing to
	// react to.
	setAttribute(Qt::WA_Hover);
	setAttribute(Qt::WA_MouseTracking);
	ui->setupUi(this);
	setupProductTitle(this, ui->titleLabel);
	ui->titleSpacer->installEventFilter(this);
	ui->fixButton->setToolTip(tr("TorvuShoppingLive.LiveInfo.FixButton.Tooltip"));
	ui->removeButton->setToolTip(tr("Delete"));
	// The button's click is sent on with the row itself, so a receiver knows which product is
	// meant. These two connections last as long as the row, unlike m_fixConnection and
	// m_removeConnection, which end with each use.
	connect(ui->fixButton, &QPushButton::clicked, this, [this] { emit fixButtonClicked(this); });
	connect(ui->removeButton, &QPushButton::clicked, this, [this] { emit removeButtonClicked(this); });
}

// Deleting ui frees just the struct of pointers; the widgets go afterwards, in the QWidget base
// destructor. Disconnecting a connection that was never made does no harm, so a row that was never
// in use can be destroyed too.
VTOLiveInfoTorvuShoppingLIVEProductItemView::~VTOLiveInfoTorvuShoppingLIVEProductItemView()
{
	VTOLoadingView::deleteLoadingView(m_loadingView);
	disconnect(m_fixConnection);
	disconnect(m_removeConnection);
	delete ui;
}

// The third argument is ignored. The full name is set on each call, so a title shortened for the
// previous product does not carry over. The fix button shows for products of type VTOProductMain
// alone.
void VTOLiveInfoTorvuShoppingLIVEProductItemView::setInfo(const VTOPlatformTorvuShoppingLIVE *platform,
							  const ProductInfo &info, bool, bool readOnly)
{
	m_info = info;
	setFixed(info.represent);
	ui->titleLabel->setText(info.productName);
	ui->storeLabel->setText(info.mallName);
	showPrices();
	ui->introducingLabel->setVisible(info.introducing);
	ui->fixButton->setVisible(info.productType == VTOProductMain);
	setReadOnly(readOnly);
	setVisible(true);
	loadPicture(platform);
}

// Picks one of five cases, tested in order: closed, otherwise not on sale, special price, live
// discount, plain price. A product that is not on sale gets a status text and no amounts.
void VTOLiveInfoTorvuShoppingLIVEProductItemView::showPrices()
{
	using namespace torvu_shopping_views;
	const ProductInfo &p = m_info;
	const auto price = [](double amount) { return tr("TorvuShoppingLive.ProductPrice").arg(priceText(amount)); };
	QString discount;
	QString status;
	QString priceShown;
	QString special;
	if (p.productStatus == QLatin1String("CLOSE")) {
		status = tr("TorvuShoppingLive.LiveInfo.Product.Status.Close");
	} else if (p.productStatus != QLatin1String("SALE")) {
		status = tr("TorvuShoppingLive.LiveInfo.Product.Status.Other");
	} else if (p.hasSpecialPrice()) {
		if (p.hasDiscountRate())
			discount = rateText(p.discountRate);
		priceShown = price(p.discountedSalePrice);
		special = tr("TorvuShoppingLive.ProductDiscountPrice").arg(priceText(p.specialPrice));
	} else if (p.hasLiveDiscount()) {
		if (p.liveDiscountRate > 0)
			discount = rateText(p.liveDiscountRate);
		// While the live discount is active, discountedSalePrice is shown as it stands. Before
		// that the price is worked out: a salePrice of 10000 and a liveDiscountPrice of 1500 give
		// 8500.
		priceShown = price(p.activeLiveDiscount ? p.discountedSalePrice : p.salePrice - p.liveDiscountPrice);
	} else {
		if (p.hasDiscountRate())
			discount = rateText(p.discountRate);
		priceShown = price(p.discountedSalePrice);
	}
	// Each of the four labels is set on every call, and one without text is hidden, so nothing of
	// the row's previous product stays visible.
	const auto put = [](QLabel *label, const QString &text) {
		label->setText(text);
		label->setVisible(!text.isEmpty());
	};
	put(ui->discountLabel, discount);
	put(ui->statusLabel, status);
	put(ui->priceLabel, priceShown);
	put(ui->discountPriceLabel, special);
}

void VTOLiveInfoTorvuShoppingLIVEProductItemView::loadPicture(const VTOPlatformTorvuShoppingLIVE *platform)
{
	// A row filled again keeps its place in the list, not its use: an
	// answer for what it showed before is dropped.
	if (m_itemId != -1)
		m_itemId = generateItemId();
	// The callbacks keep copies, since m_info may hold another product by the time they run. If
	// the download starts under id 7 and a refill makes the id 8, the answer for 7 no longer
	// matches and is dropped.
	const qint64 id = m_itemId;
	const bool badge = m_info.hasLiveDiscount();
	const QString link = m_info.productEndUrl;
	const QString url = m_info.image;
	torvu_shopping_views::downloadImage(
		platform, url,
		[this, id] {
			if (m_itemId == id)
				VTOLoadingView::newLoadingView(m_loadingView, ui->iconLabel, -1, nullptr);
		},
		[this, id, badge, link, url](bool ok, const QString &path) {
			// The row has since shown another product or gone back to its pool.
			if (m_itemId != id)
				return;
			VTOLoadingView::deleteLoadingView(m_loadingView);
			// A failed download still sets the link and the badge, with empty pixmaps in place of
			// the picture.
			if (ok)
				ui->iconLabel->setImageInfo(link, url, path, badge, true, 1.0);
			else
				ui->iconLabel->setImagePixmap(link, QPixmap(), QPixmap(), badge, true, 1.0);
		},
		this, [](const QObject *receiver) { return vto_object_is_valid(const_cast<QObject *>(receiver)); }, -1);
}

// Keeps m_fixed, the stored product's represent flag and the button's style property equal. The
// product list copies info() after this call and relies on it.
void VTOLiveInfoTorvuShoppingLIVEProductItemView::setFixed(bool fixed)
{
	m_fixed = fixed;
	m_info.represent = fixed;
	vto_flush_style(ui->fixButton, "fixed", fixed);
}

// A read-only row hides the remove button but leaves the fix button's visibility as setInfo chose
// it, merely disabled.
void VTOLiveInfoTorvuShoppingLIVEProductItemView::setReadOnly(bool readOnly)
{
	ui->fixButton->setEnabled(!readOnly);
	ui->removeButton->setEnabled(!readOnly);
	ui->removeButton->setVisible(!readOnly);
}

// A row from the pool starts out editable. The picture is held at 1 by 1 pixel, and no layout can
// enlarge it until another size is set on it.
void VTOLiveInfoTorvuShoppingLIVEProductItemView::handOut(const VTOPlatformTorvuShoppingLIVE *platform,
							  const ProductInfo &info, bool flag)
{
	setInfo(platform, info, flag, false);
	ui->iconLabel->setFixedSize(1, 1);
}

// Does the same clean-up as recycle, but without handing the row to the cache.
void VTOLiveInfoTorvuShoppingLIVEProductItemView::releaseUse()
{
	ui->iconLabel->dropPendingImage();
	// A spinner of a download the row no longer waits for would stay over its next product.
	VTOLoadingView::deleteLoadingView(m_loadingView);
	disconnect(m_fixConnection);
	disconnect(m_removeConnection);
	ui->iconLabel->setFixedSize(1, 1);
}

void VTOLiveInfoTorvuShoppingLIVEProductItemView::recycle()
{
	ui->iconLabel->dropPendingImage();
	VTOLoadingView::deleteLoadingView(m_loadingView);
	// Whoever used the row stored these connections in it. If they stayed, clicks in the row's
	// next use would also reach the earlier receiver.
	disconnect(m_fixConnection);
	disconnect(m_removeConnection);
	VTOLiveInfoTorvuShoppingLIVEItemViewCache::instance().recycleItemView(this);
	ui->iconLabel->setFixedSize(1, 1);
}

// The base class handles the event first and its answer is returned unchanged; hover is merely
// observed.
bool VTOLiveInfoTorvuShoppingLIVEProductItemView::event(QEvent *event)
{
	const bool handled = QFrame::event(event);
	if (event->type() == QEvent::HoverEnter) {
		setProperty("state", QStringLiteral("hover"));
		productTitleHoverEnter(ui->titleLabel);
		ui->iconLabel->hoverEnter();
	} else if (event->type() == QEvent::HoverLeave) {
		setProperty("state", QStringLiteral("none"));
		productTitleHoverLeave(ui->titleLabel);
		ui->iconLabel->hoverLeave();
	}
	return handled;
}

bool VTOLiveInfoTorvuShoppingLIVEProductItemView::eventFilter(QObject *watched, QEvent *event)
{
	// Shortens from the stored name, not from the label's text, so repeated resizes never cut a
	// name that is already cut. With a titleWidget 120 pixels wide and a name needing 200, the
	// spacer drops to 0 and the name is elided to fit 120.
	if (watched == ui->titleSpacer && event->type() == QEvent::Resize &&
	    static_cast<QResizeEvent *>(event)->size().width() == 0) {
		const QFontMetrics metrics(ui->titleLabel->font());
		ui->titleLabel->setText(
			metrics.elidedText(m_info.productName, Qt::ElideRight, ui->titleWidget->width()));
	} else if (watched == ui->titleLabel) {
		productTitleMouseEvent(event, m_info.productEndUrl, true);
	}
	return QFrame::eventFilter(watched, event);
}

// A pool for a further row type needs its own line here, as nothing in this function finds pools
// by itself.
void registerTorvuShoppingItemViewCaches()
{
	VTOLiveInfoTorvuShoppingLIVEItemViewCache::instance().cleaupCache();
	VTOTorvuShoppingLIVEProductItemViewCache::instance().cleaupCache();
	VTOTorvuShoppingLIVESearchKeywordItemViewCache::instance().cleaupCache();
}
