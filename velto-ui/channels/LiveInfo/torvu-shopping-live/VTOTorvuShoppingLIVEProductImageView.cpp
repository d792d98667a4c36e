/*
 * Shows a product thumbnail with hover feedback, an optional live badge and a click that opens the
 * product's link. A picture is either given directly by setImagePixmap or requested from the data
 * manager by setImageInfo and again on each resize. Replies come in through processFinished, move
 * to the view's thread if needed and are kept only if their URL is still the current one. The
 * setters, replies and hover calls just change members and call update; paintEvent chooses what to
 * draw from them.
 */
#include "VTOTorvuShoppingLIVEProductImageView.h"

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataManager.h"
#include "VTOTorvuShoppingLIVEViewsData.h"

#include <libjournal/journal.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOSvg.h>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QThread>

#include <cmath>

namespace {

const QString k_badge = QStringLiteral(":/resource/images/torvushopping/badge_tshoppinglive.svg");
constexpr double k_badge_width = 27;
constexpr double k_badge_height = 17;

} // namespace

VTOTorvuShoppingLIVEProductImageView::VTOTorvuShoppingLIVEProductImageView(QWidget *parent) : QLabel(parent)
{
	setObjectName(QStringLiteral("iconLabel"));
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	m_borderLabel = new QLabel(this);
	m_borderLabel->setObjectName(QStringLiteral("borderLabel"));
	layout->addWidget(m_borderLabel);
	// Drawn large once; painting scales it down to any pixel ratio.
	m_badge = vto_shared_paint_svg(
		k_badge, QSize(int(std::lround(k_badge_width * 4)), int(std::lround(k_badge_height * 4))));
	setMouseTracking(true);
}

void VTOTorvuShoppingLIVEProductImageView::setImageInfo(const QString &linkUrl, const QString &imageUrl,
							const QString &imagePath, bool liveBadge, bool liveInfo,
							double opacity)
{
	m_linkUrl = linkUrl;
	m_imageUrl = imageUrl;
	m_imagePath = imagePath;
	m_liveBadge = liveBadge;
	m_liveInfo = liveInfo;
	m_opacity = opacity;
	loadAtCurrentSize();
}

void VTOTorvuShoppingLIVEProductImageView::setImagePixmap(const QString &linkUrl, const QPixmap &image,
							  const QPixmap &imageHover, bool liveBadge, bool liveInfo,
							  double opacity)
{
	m_linkUrl = linkUrl;
	// With the URL cleared, a late reply to the former request no longer matches in applyImages
	// and cannot replace this picture.
	m_imageUrl.clear();
	m_imagePath.clear();
	m_image = image;
	m_imageHover = imageHover;
	m_liveBadge = liveBadge;
	m_liveInfo = liveInfo;
	m_opacity = opacity;
	update();
}

void VTOTorvuShoppingLIVEProductImageView::loadAtCurrentSize()
{
	// The test is on the minimum size, not the actual one: until both minimums are above 1,
	// nothing is requested. A later resize tries again.
	if (minimumWidth() <= 1 || minimumHeight() <= 1)
		return;
	VTOTorvuShoppingLIVEDataManager::instance()->loadImage(this, m_imageUrl, m_imagePath, size());
}

void VTOTorvuShoppingLIVEProductImageView::dropPendingImage()
{
	VTOTorvuShoppingLIVEDataManager::instance()->removeImageReceiver(this);
}

void VTOTorvuShoppingLIVEProductImageView::applyImages(const QString &url, const QPixmap &image,
						       const QPixmap &imageHover)
{
	// The answer of an earlier request: the view shows something else by now.
	if (url != m_imageUrl)
		return;
	m_image = image;
	m_imageHover = imageHover;
	update();
}

void VTOTorvuShoppingLIVEProductImageView::processFinished(bool, QThread *thread, const QString &url,
							   const QPixmap &image, const QPixmap &imageSelected,
							   const QPixmap &, const QPixmap &)
{
	// Widgets may only be changed in their own thread. A reply already there is applied at once;
	// any other waits in the view's event queue and is dropped if the view is destroyed first.
	if (thread == this->thread()) {
		applyImages(url, image, imageSelected);
		return;
	}
	// The URL is compared where it is written, so that no answer crosses a newer request.
	QMetaObject::invokeMethod(
		this, [this, url, image, imageSelected] { applyImages(url, image, imageSelected); },
		Qt::QueuedConnection);
}

void VTOTorvuShoppingLIVEProductImageView::hoverEnter()
{
	m_hovered = true;
	setCursor(Qt::PointingHandCursor);
	update();
	// The border label reacts to hovering only on a view with the live badge; the others show it
	// through the hover picture or the yellow frame in paintEvent.
	vto_flush_style(m_borderLabel, "enter", m_liveBadge);
}

void VTOTorvuShoppingLIVEProductImageView::hoverLeave()
{
	m_hovered = false;
	setCursor(Qt::ArrowCursor);
	update();
	vto_flush_style(m_borderLabel, "enter", false);
}

void VTOTorvuShoppingLIVEProductImageView::resizeEvent(QResizeEvent *event)
{
	QLabel::resizeEvent(event);
	// The picture is requested for a given size, so a new size needs a new request.
	loadAtCurrentSize();
}

void VTOTorvuShoppingLIVEProductImageView::paintEvent(QPaintEvent *)
{
	QPainter painter(this);
	painter.setRenderHint(QPainter::Antialiasing);
	painter.setRenderHint(QPainter::SmoothPixmapTransform);
	painter.fillRect(rect(), Qt::transparent);
	painter.setOpacity(m_opacity);
	// Three cases, in this order: a badge view with a picture, a plain view with both pictures,
	// and the placeholder for everything else. A plain view whose hover picture is null therefore
	// gets the placeholder even if its normal picture is there.
	if (m_liveBadge && !m_image.isNull()) {
		painter.drawPixmap(rect(), m_image);
		const qreal ratio = devicePixelRatioF();
		// Scaled to device pixels and then tagged with the ratio, so the badge stays sharp at its
		// logical 27 by 17. At a ratio of 2 it becomes 54 by 34 pixels, at 1.5 it is rounded to 41
		// by 26.
		QPixmap badge = m_badge.scaled(int(std::lround(k_badge_width * ratio)),
					       int(std::lround(k_badge_height * ratio)), Qt::IgnoreAspectRatio,
					       Qt::SmoothTransformation);
		badge.setDevicePixelRatio(ratio);
		painter.drawPixmap(QRectF(0, 0, k_badge_width, k_badge_height), badge, QRectF(badge.rect()));
		return;
	}
	if (!m_liveBadge && !m_image.isNull() && !m_imageHover.isNull()) {
		painter.drawPixmap(rect(), m_hovered ? m_imageHover : m_image);
		return;
	}
	QRect area = rect();
	if (m_hovered) {
		painter.setPen(Qt::NoPen);
		painter.setBrush(QBrush(Qt::yellow, Qt::SolidPattern));
		painter.drawRoundedRect(area, 3, 3, Qt::AbsoluteSize);
		// Leaves a 2-pixel yellow ring around the dark fill. The inset is equal on all sides, so
		// the icon's centre does not move.
		area.adjust(2, 2, -2, -2);
		painter.setBrush(QBrush(QColor(30, 30, 30, 255), Qt::SolidPattern));
		painter.drawRoundedRect(area, 3, 3, Qt::AbsoluteSize);
	}
	QRect icon(0, 0, 24, 24);
	icon.moveCenter(area.center());
	torvu_shopping_views::loadingRenderer()->render(&painter, QRectF(icon));
}

bool VTOTorvuShoppingLIVEProductImageView::event(QEvent *event)
{
	// Acts on the release of the left button; the event still goes on to QLabel below, so normal
	// handling is kept.
	if (event->type() == QEvent::MouseButtonRelease &&
	    static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
		const char *module = m_liveInfo ? "TorvuShoppingLIVE/LiveInfo" : "VTOTorvuShoppingLIVE/ProductManager";
		vto_ui_step(false, module, "Product Thumbnail", "Click", __FILE__, __LINE__);
		// A link of the service's data: only an http or https page opens.
		torvu_shopping_views::openWebLink(m_linkUrl);
	}
	return QLabel::event(event);
}
