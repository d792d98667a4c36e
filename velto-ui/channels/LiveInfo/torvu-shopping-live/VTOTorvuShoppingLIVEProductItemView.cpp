/*
 * Fills, prices and hands back one product row that is used again for product after product. The
 * path in is handOut, which calls setInfo; that stores the product, writes the texts through
 * showPrices and starts the picture through loadThumbnail. Download answers come back later and
 * are matched by the item id they were started with, while releaseUse cuts what else still ties
 * the row to its old use. Hover events go from the row to its name and picture, and the event
 * filter shortens a name that doesn't fit.
 */
#include "VTOTorvuShoppingLIVEProductItemView.h"

#include "VTOLiveInfoTorvuShoppingLIVEProductItemView.h"
#include "VTOLoadingView.h"
#include "VTOTorvuShoppingLIVEProductImageView.h"
#include "VTOTorvuShoppingLIVEViewsData.h"

#include <libwidgetkit/VTOStyle.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The object name is what the selectors of k_row_style, such as #priceLabel, match, so a name
// changed here alone loses its looks. The placeholder lasts until setInfo fills the row.
QLabel *rowLabel(QWidget *parent, const char *name, const char *placeholder)
{
	auto *label = new QLabel(parent);
	label->setObjectName(QString::fromLatin1(name));
	label->setText(QString::fromLatin1(placeholder));
	return label;
}

QWidget *rowWidget(QWidget *parent, const char *name)
{
	auto *widget = new QWidget(parent);
	widget->setObjectName(QString::fromLatin1(name));
	return widget;
}

// The translated text has to hold a %1: without one QString::arg returns the text unchanged and
// the amount is missing. A field width of 0 means that the blank is never used for padding.
QString priceOf(const char *key, double amount)
{
	return VTOTorvuShoppingLIVEProductItemView::tr(key).arg(torvu_shopping_views::priceText(amount), 0,
								QLatin1Char(' '));
}

// The bracketed parts test dynamic properties that the code sets: state, attachable and added.
// Order matters for the button: #addRemoveButton[attachable="false"] weighs as much as :hover and
// :pressed, so it wins only by coming later, and a button that can't be used keeps its disabled
// picture under the mouse. The added="true" group repeats that order for the same reason.
const char k_row_style[] = R"(
VTOTorvuShoppingLIVEProductItemView { min-height: 90px; max-height: 90px; background: #1e1e1e; }
VTOTorvuShoppingLIVEProductItemView #infoWidget, VTOTorvuShoppingLIVEProductItemView #nameWidget, VTOTorvuShoppingLIVEProductItemView #nameSpacer { background: #1e1e1e; }
VTOTorvuShoppingLIVEProductItemView #iconLabel { min-width: 90px; max-width: 90px; min-height: 90px; max-height: 90px; background: transparent; }
VTOTorvuShoppingLIVEProductItemView #nameLabel { font-size: 14px; font-weight: normal; color: white; min-height: 19px; max-height: 19px; padding: 0px; border: none; background: transparent; text-align: left; }
VTOTorvuShoppingLIVEProductItemView[state="hover"] #nameLabel { text-decoration: underline; }
VTOTorvuShoppingLIVEProductItemView #discountLabel { font-size: 14px; font-weight: bold; color: #f24443; }
VTOTorvuShoppingLIVEProductItemView #priceLabel { font-size: 14px; font-weight: bold; color: white; }
VTOTorvuShoppingLIVEProductItemView #discountPriceLabel { font-size: 12px; font-weight: normal; color: #f24443; }
VTOTorvuShoppingLIVEProductItemView #storeLabel { font-size: 12px; font-weight: normal; color: #858585; }
VTOTorvuShoppingLIVEProductItemView #statusLabel { font-size: 14px; font-weight: bold; color: #999999; }
VTOTorvuShoppingLIVEProductItemView #nameLabel[attachable="false"], VTOTorvuShoppingLIVEProductItemView #discountLabel[attachable="false"], VTOTorvuShoppingLIVEProductItemView #priceLabel[attachable="false"], VTOTorvuShoppingLIVEProductItemView #discountPriceLabel[attachable="false"], VTOTorvuShoppingLIVEProductItemView #storeLabel[attachable="false"], VTOTorvuShoppingLIVEProductItemView #statusLabel[attachable="false"] { color: #666666; }
VTOTorvuShoppingLIVEProductItemView #addRemoveButton { min-width: 22px; max-width: 22px; min-height: 22px; max-height: 22px; margin: 0px; padding: 0px; border: none; background: transparent; image: url(:/resource/images/torvushopping/btn-product-add-normal.svg); }
VTOTorvuShoppingLIVEProductItemView #addRemoveButton:hover { image: url(:/resource/images/torvushopping/btn-product-add-over.svg); }
VTOTorvuShoppingLIVEProductItemView #addRemoveButton:pressed { image: url(:/resource/images/torvushopping/btn-product-add-click.svg); }
VTOTorvuShoppingLIVEProductItemView #addRemoveButton:disabled, VTOTorvuShoppingLIVEProductItemView #addRemoveButton[attachable="false"] { image: url(:/resource/images/torvushopping/btn-product-add-disable.svg); }
VTOTorvuShoppingLIVEProductItemView #addRemoveButton[added="true"] { image: url(:/resource/images/torvushopping/btn-product-done-normal.svg); }
VTOTorvuShoppingLIVEProductItemView #addRemoveButton[added="true"]:hover { image: url(:/resource/images/torvushopping/btn-product-done-over.svg); }
VTOTorvuShoppingLIVEProductItemView #addRemoveButton[added="true"]:pressed { image: url(:/resource/images/torvushopping/btn-product-done-click.svg); }
VTOTorvuShoppingLIVEProductItemView #addRemoveButton[added="true"]:disabled, VTOTorvuShoppingLIVEProductItemView #addRemoveButton[added="true"][attachable="false"] { image: url(:/resource/images/torvushopping/btn-product-done-disable.svg); }
VTOTorvuShoppingLIVEProductImageView #borderLabel { border: none; border-radius: 3px; background: transparent; }
VTOTorvuShoppingLIVEProductImageView #borderLabel[enter="true"] { border: 2px solid #effc35; }
)";

} // namespace

// Each widget gets a parent inside the row, so Qt's parent ownership frees them with the row; this
// struct only keeps pointers to them.
void Ui::VTOTorvuShoppingLIVEProductItemView::setupUi(QFrame *row)
{
	if (row->objectName().isEmpty())
		row->setObjectName(QStringLiteral("VTOTorvuShoppingLIVEProductItemView"));
	row->setWindowTitle(QStringLiteral("Form"));
	horizontalLayout = new QHBoxLayout(row);
	horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
	horizontalLayout->setSpacing(15);
	horizontalLayout->setContentsMargins(0, 0, 0, 0);

	iconLabel = new VTOTorvuShoppingLIVEProductImageView(row);
	iconLabel->setScaledContents(true);
	horizontalLayout->addWidget(iconLabel);

	infoWidget = rowWidget(row, "infoWidget");
	verticalLayout = new QVBoxLayout(infoWidget);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(5);
	verticalLayout->setContentsMargins(0, 3, 0, 3);
	// This expanding spacer and its twin at the end of the column share the spare height, so the
	// text lines stay centred when some of them are hidden.
	verticalLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

	nameWidget = rowWidget(infoWidget, "nameWidget");
	horizontalLayout_3 = new QHBoxLayout(nameWidget);
	horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
	horizontalLayout_3->setSpacing(0);
	horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
	nameLabel = new QPushButton(nameWidget);
	nameLabel->setObjectName(QStringLiteral("nameLabel"));
	nameLabel->setText(QStringLiteral("nameLabel"));
	horizontalLayout_3->addWidget(nameLabel);
	// With the only stretch factor in this layout, the spacer takes the width the name leaves
	// over. A width of 0 therefore tells eventFilter that the name has no room to spare.
	nameSpacer = rowWidget(nameWidget, "nameSpacer");
	horizontalLayout_3->addWidget(nameSpacer, 1);
	verticalLayout->addWidget(nameWidget);

	priceWidget = rowWidget(infoWidget, "priceWidget");
	horizontalLayout_2 = new QHBoxLayout(priceWidget);
	horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
	horizontalLayout_2->setSpacing(5);
	horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
	discountLabel = rowLabel(priceWidget, "discountLabel", "30%");
	statusLabel = rowLabel(priceWidget, "statusLabel", "status");
	priceLabel = rowLabel(priceWidget, "priceLabel", "price");
	horizontalLayout_2->addWidget(discountLabel);
	horizontalLayout_2->addWidget(statusLabel);
	horizontalLayout_2->addWidget(priceLabel);
	horizontalLayout_2->addItem(new QSpacerItem(0, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
	verticalLayout->addWidget(priceWidget);

	discountPriceLabel = rowLabel(infoWidget, "discountPriceLabel", "discount");
	verticalLayout->addWidget(discountPriceLabel);
	storeLabel = rowLabel(infoWidget, "storeLabel", "store");
	verticalLayout->addWidget(storeLabel);
	verticalLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
	horizontalLayout->addWidget(infoWidget, 1);

	addRemoveButton = new QPushButton(row);
	addRemoveButton->setObjectName(QStringLiteral("addRemoveButton"));
	horizontalLayout->addWidget(addRemoveButton);
}

VTOTorvuShoppingLIVEProductItemView::VTOTorvuShoppingLIVEProductItemView(QWidget *parent)
	: QFrame(parent), ui(new Ui::VTOTorvuShoppingLIVEProductItemView)
{
	// Without WA_Hover Qt sends the row no HoverEnter and HoverLeave, and event() would have
	// nothing to react to.
	setAttribute(Qt::WA_Hover);
	setAttribute(Qt::WA_MouseTracking);
	ui->setupUi(this);
	setupProductTitle(this, ui->nameLabel);
	ui->nameSpacer->installEventFilter(this);
	// Connected once for the life of the row. The product number is read at the click and not
	// captured, so the signal names the product shown at that moment, also after the row has been
	// filled again.
	connect(ui->addRemoveButton, &QPushButton::clicked, this,
		[this] { emit addRemoveButtonClicked(this, m_product.productNo); });
}

// The ui struct is plain memory and no QObject, hence the explicit delete. The widgets it points
// to are still alive here and go afterwards, in the base class destructor.
VTOTorvuShoppingLIVEProductItemView::~VTOTorvuShoppingLIVEProductItemView()
{
	VTOLoadingView::deleteLoadingView(m_loadingView);
	disconnect(m_connection);
	delete ui;
}

// Static, and it hides QWidget::styleSheet: called on a row it returns these shared rules, not a
// sheet set on that row.
QString VTOTorvuShoppingLIVEProductItemView::styleSheet()
{
	return QString::fromLatin1(k_row_style);
}

void VTOTorvuShoppingLIVEProductItemView::setInfo(const VTOPlatformTorvuShoppingLIVE *platform,
						  const ProductInfo &product)
{
	// Stored before anything else, because showPrices and loadThumbnail take no product of their
	// own and read this member.
	m_product = product;
	ui->nameLabel->setText(product.productName);
	ui->storeLabel->setText(product.mallName);
	showPrices();
	// A style sheet selector tests the properties of the very widget it names, so setting
	// attachable on the row alone would leave the labels and the button in their normal colours.
	for (QWidget *w : {static_cast<QWidget *>(ui->discountPriceLabel), static_cast<QWidget *>(ui->nameLabel),
			   static_cast<QWidget *>(ui->discountLabel), static_cast<QWidget *>(ui->priceLabel),
			   static_cast<QWidget *>(ui->statusLabel), static_cast<QWidget *>(ui->storeLabel),
			   static_cast<QWidget *>(ui->addRemoveButton), static_cast<QWidget *>(this)})
		vto_flush_style(w, "attachable", product.attachable);
	loadThumbnail(platform);
}

// Picks one of five cases, and the order of the tests is the priority: a closed product, another
// status than SALE, a special price, a live discount, then the plain price. The four texts start
// empty and each case fills only its own, so a closed product shows a status and no price.
void VTOTorvuShoppingLIVEProductItemView::showPrices()
{
	const ProductInfo &p = m_product;
	QString discount, status, price, special;
	if (p.productStatus == QLatin1String("CLOSE")) {
		status = tr("TorvuShoppingLive.LiveInfo.Product.Status.Outofstock");
	} else if (p.productStatus != QLatin1String("SALE")) {
		status = tr("TorvuShoppingLive.LiveInfo.Product.Status.Other");
	} else if (p.hasSpecialPrice()) {
		// Tested before the live discount, so a product with both shows its special price. With a
		// discounted price of 9000 and a special price of 8000, the price label shows 9000 and the
		// line below it 8000.
		if (p.hasDiscountRate())
			discount = torvu_shopping_views::rateText(p.discountRate);
		price = priceOf("TorvuShoppingLive.ProductPrice", p.discountedSalePrice);
		special = priceOf("TorvuShoppingLive.ProductDiscountPrice", p.specialPrice);
	} else if (p.hasLiveDiscount()) {
		if (p.liveDiscountRate > 0)
			discount = torvu_shopping_views::rateText(p.liveDiscountRate);
		// While the live discount is active, the discounted price is shown as delivered. Before
		// that it is worked out: a sale price of 10000 with a live discount of 1500 shows 8500.
		price = priceOf("TorvuShoppingLive.ProductPrice",
				p.activeLiveDiscount ? p.discountedSalePrice : p.salePrice - p.liveDiscountPrice);
	} else {
		if (p.hasDiscountRate())
			discount = torvu_shopping_views::rateText(p.discountRate);
		price = priceOf("TorvuShoppingLive.ProductPrice", p.discountedSalePrice);
	}
	// An empty text also hides its label, so it takes no room or spacing in the layout, and
	// nothing of the previous product stays visible.
	const auto put = [](QLabel *label, const QString &text) {
		label->setText(text);
		label->setVisible(!text.isEmpty());
	};
	put(ui->discountLabel, discount);
	put(ui->statusLabel, status);
	put(ui->priceLabel, price);
	put(ui->discountPriceLabel, special);
}

void VTOTorvuShoppingLIVEProductItemView::loadThumbnail(const VTOPlatformTorvuShoppingLIVE *platform)
{
	// A row filled again keeps its place in the list, not its use: an
	// answer for what it showed before is dropped.
	if (m_itemId != -1)
		m_itemId = generateItemId();
	// Captured by value together with the badge, link, address and opacity: the answer may come
	// after m_product has changed, and must be judged and shown with the values of its own
	// request.
	const qint64 id = m_itemId;
	// Follows the live discount alone, so a product whose labels show a special price can still
	// carry the badge.
	const bool badge = m_product.hasLiveDiscount();
	const QString link = m_product.productEndUrl;
	const QString url = m_product.image;
	const double opacity = m_product.attachable ? 1.0 : 0.3;
	torvu_shopping_views::downloadImage(
		platform, url,
		[this, id] {
			// The same id check as for the answer, so that a late start puts no spinner over
			// another product.
			if (m_itemId == id)
				VTOLoadingView::newLoadingView(m_loadingView, ui->iconLabel, -1, nullptr);
		},
		[this, id, badge, link, url, opacity](bool ok, const QString &path) {
			// The row has since been given back and taken for another use.
			if (m_itemId != id)
				return;
			VTOLoadingView::deleteLoadingView(m_loadingView);
			// A failed download still hands over this product's link, badge flag and opacity, with
			// null pixmaps in place of a picture.
			if (ok)
				ui->iconLabel->setImageInfo(link, url, path, badge, false, opacity);
			else
				ui->iconLabel->setImagePixmap(link, QPixmap(), QPixmap(), badge, false, opacity);
		},
		this, {}, -1);
}

// Neither setInfo nor releaseUse touches this property, so it has to be set again when the row
// gets another product.
void VTOTorvuShoppingLIVEProductItemView::setAdded(bool added)
{
	vto_flush_style(ui->addRemoveButton, "added", added);
}

// Separate from setInfo, which changes the store's text but not whether it is visible.
void VTOTorvuShoppingLIVEProductItemView::setStoreNameVisible(bool visible)
{
	ui->storeLabel->setVisible(visible);
}

void VTOTorvuShoppingLIVEProductItemView::handOut(const VTOPlatformTorvuShoppingLIVE *platform,
						  const ProductInfo &product)
{
	setInfo(platform, product);
	// At 1 x 1 the picture view asks the image pipeline for nothing. setFixedSize pins both
	// minimum and maximum, so the view stays that small until its limits are set anew.
	ui->iconLabel->setFixedSize(1, 1);
}

// Has to run before the row can be given to another user, as recycle does.
void VTOTorvuShoppingLIVEProductItemView::releaseUse()
{
	// Ends the connection kept in m_connection for this use. If none was made, the handle is
	// invalid and disconnect just returns false.
	disconnect(m_connection);
	// A spinner of a download this use no longer waits for would stay over the next product.
	VTOLoadingView::deleteLoadingView(m_loadingView);
	// The item id guards only the download; an image still being prepared for the picture view is
	// called off here.
	ui->iconLabel->dropPendingImage();
	ui->iconLabel->setFixedSize(1, 1);
}

VTOTorvuShoppingLIVEProductItemView *
VTOTorvuShoppingLIVEProductItemView::dequeue(QWidget *parent, const VTOPlatformTorvuShoppingLIVE *platform,
					     const ProductInfo &product)
{
	return VTOTorvuShoppingLIVEProductItemViewCache::instance().getItemView(parent, platform, product);
}

void VTOTorvuShoppingLIVEProductItemView::recycle()
{
	releaseUse();
	VTOTorvuShoppingLIVEProductItemViewCache::instance().recycleItemView(this);
}

void VTOTorvuShoppingLIVEProductItemView::recycleAll(QList<VTOTorvuShoppingLIVEProductItemView *> &views,
						     QLayout *layout)
{
	VTOTorvuShoppingLIVEProductItemViewCache::instance().recycleItemViews(views, layout);
}

void VTOTorvuShoppingLIVEProductItemView::prepareCache(int count, bool topUp)
{
	VTOTorvuShoppingLIVEProductItemViewCache::instance().prepareItemViews(count, topUp);
}

qsizetype VTOTorvuShoppingLIVEProductItemView::idleCount()
{
	return VTOTorvuShoppingLIVEProductItemViewCache::instance().freeCount();
}

// The base class handles the event first and its result is returned unchanged; the hover work is
// only added to it.
bool VTOTorvuShoppingLIVEProductItemView::event(QEvent *event)
{
	const bool handled = QFrame::event(event);
	if (event->type() == QEvent::HoverEnter) {
		// Set on the row and not on the label, because the underline rule matches a #nameLabel
		// inside a row whose state is hover.
		setProperty("state", QStringLiteral("hover"));
		productTitleHoverEnter(ui->nameLabel);
		ui->iconLabel->hoverEnter();
	} else if (event->type() == QEvent::HoverLeave) {
		setProperty("state", QStringLiteral("none"));
		productTitleHoverLeave(ui->nameLabel);
		ui->iconLabel->hoverLeave();
	}
	return handled;
}

// Only looks on: the result is that of the base class, so the watched widgets still get their
// events.
bool VTOTorvuShoppingLIVEProductItemView::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == ui->nameSpacer && event->type() == QEvent::Resize &&
	    static_cast<QResizeEvent *>(event)->size().width() == 0) {
		// Shortens from the stored full name, never from the label's text, so repeated resizes
		// can't cut a name that is already cut. With a nameWidget 200 pixels wide, a name of 260
		// is cut to at most 200, ellipsis included.
		const QFontMetrics metrics(ui->nameLabel->font());
		ui->nameLabel->setText(
			metrics.elidedText(m_product.productName, Qt::ElideRight, ui->nameWidget->width()));
	} else if (watched == ui->nameLabel) {
		// A link of the service's data: only an http or https page opens.
		productTitleMouseEvent(event, m_product.productEndUrl, false);
	}
	return QFrame::eventFilter(watched, event);
}
