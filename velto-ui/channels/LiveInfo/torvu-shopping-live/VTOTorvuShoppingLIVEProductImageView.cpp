#include "VTOTorvuShoppingLIVEProductImageView.h"

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataManager.h"
#include "VTOTorvuShoppingLIVEViewsData.h"

#include <libjournal/journal.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOSvg.h>

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QThread>

namespace {
const QString k_badge = QStringLiteral(":resource/images/torvushopping/badge_tshoppinglive.svg");
const QSize k_badge_size(27, 17);
} // namespace

VTOTorvuShoppingLIVEProductImageView::VTOTorvuShoppingLIVEProductImageView(QWidget *parent) : QLabel(parent)
{
	setObjectName(QStringLiteral("iconLabel"));
}

void VTOTorvuShoppingLIVEProductImageView::setImage(const QString &linkUrl, const QString &imageUrl,
						    const QString &imagePath, bool liveBadge, bool liveInfo,
						    double opacity)
{
	m_linkUrl = linkUrl;
	m_imageUrl = imageUrl;
	m_imagePath = imagePath;
	m_liveBadge = liveBadge;
	m_liveInfo = liveInfo;
	m_opacity = opacity;
	m_image = QPixmap();
	m_imageHover = QPixmap();
	m_badgeImage = QPixmap();
	m_badgeImageHover = QPixmap();
	dropPendingImage();
	loadAtCurrentSize();
	update();
}

void VTOTorvuShoppingLIVEProductImageView::setPixmaps(const QString &linkUrl, const QPixmap &image,
						      const QPixmap &imageHover, bool liveBadge, bool liveInfo,
						      double opacity)
{
	m_linkUrl = linkUrl;
	m_imageUrl.clear();
	m_imagePath.clear();
	dropPendingImage();
	m_image = image;
	m_imageHover = imageHover;
	m_badgeImage = QPixmap();
	m_badgeImageHover = QPixmap();
	m_liveBadge = liveBadge;
	m_liveInfo = liveInfo;
	m_opacity = opacity;
	update();
}

void VTOTorvuShoppingLIVEProductImageView::loadAtCurrentSize()
{
	if (m_imageUrl.isEmpty() || m_imagePath.isEmpty() || minimumWidth() <= 1 || minimumHeight() <= 1 ||
	    width() <= 1 || height() <= 1)
		return;
	m_waiting = true;
	VTOTorvuShoppingLIVEDataManager::instance()->loadImage(this, m_imageUrl, m_imagePath, size());
}

void VTOTorvuShoppingLIVEProductImageView::dropPendingImage()
{
	VTOTorvuShoppingLIVEDataManager::instance()->removeImageReceiver(this);
	m_waiting = false;
}

void VTOTorvuShoppingLIVEProductImageView::processFinished(bool ok, QThread *thread, const QString &url,
							   const QPixmap &image, const QPixmap &imageSelected,
							   const QPixmap &badgeImage, const QPixmap &badgeImageSelected)
{
	if (url != m_imageUrl)
		return;
	auto apply = [this, ok, image, imageSelected, badgeImage, badgeImageSelected] {
		m_waiting = false;
		m_image = ok ? image : QPixmap();
		m_imageHover = ok ? imageSelected : QPixmap();
		m_badgeImage = ok ? badgeImage : QPixmap();
		m_badgeImageHover = ok ? badgeImageSelected : QPixmap();
		update();
	};
	if (thread == this->thread())
		apply();
	else
		QMetaObject::invokeMethod(this, apply, Qt::QueuedConnection);
}

void VTOTorvuShoppingLIVEProductImageView::hoverEnter()
{
	m_hovered = true;
	setCursor(Qt::PointingHandCursor);
	update();
}

void VTOTorvuShoppingLIVEProductImageView::hoverLeave()
{
	m_hovered = false;
	setCursor(Qt::ArrowCursor);
	update();
}

void VTOTorvuShoppingLIVEProductImageView::resizeEvent(QResizeEvent *event)
{
	QLabel::resizeEvent(event);
	if (m_image.isNull() || m_image.size() != size())
		loadAtCurrentSize();
}

void VTOTorvuShoppingLIVEProductImageView::paintEvent(QPaintEvent *)
{
	QPainter painter(this);
	painter.setRenderHint(QPainter::Antialiasing);
	painter.setRenderHint(QPainter::SmoothPixmapTransform);
	painter.setOpacity(m_opacity);
	// The pipeline's badge pictures carry the badge already; pictures given
	// as they are get it drawn here.
	const bool piped = m_liveBadge && !m_badgeImage.isNull();
	const QPixmap &plain = piped ? m_badgeImage : m_image;
	const QPixmap &hover = piped ? m_badgeImageHover : m_imageHover;
	const QPixmap &shown = m_hovered && !hover.isNull() ? hover : plain;
	if (!shown.isNull())
		painter.drawPixmap(rect(), shown);
	else
		torvu_shopping_views::loadingRenderer()->render(&painter, QRectF(rect()));
	if (m_liveBadge && !piped)
		painter.drawPixmap(QPoint(0, 0), vto_shared_paint_svg(k_badge, k_badge_size));
}

void VTOTorvuShoppingLIVEProductImageView::mouseReleaseEvent(QMouseEvent *event)
{
	QLabel::mouseReleaseEvent(event);
	if (event->button() != Qt::LeftButton)
		return;
	const char *module = m_liveInfo ? "TorvuShoppingLIVE/LiveInfo" : "VTOTorvuShoppingLIVE/ProductManager";
	vto_ui_step(false, module, "Product Thumbnail", "Click", __FILE__, __LINE__);
	torvu_shopping_views::openWebLink(m_linkUrl);
}
