#include "ResolutionTipFrame.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {
constexpr int k_bubble_width = 205;
constexpr int k_padding = 12;
constexpr int k_close_size = 12;
const QColor k_bubble_colour(0x1f, 0x8f, 0xff);
} // namespace

ResolutionTipFrame::ResolutionTipFrame(QWidget *parent) : QFrame(parent)
{
	text = new QLabel(this);
	text->setObjectName(QStringLiteral("tipText"));
	text->setWordWrap(true);
	text->setStyleSheet(QStringLiteral("color: #ffffff; background: transparent;"));
	closer = new QPushButton(this);
	closer->setObjectName(QStringLiteral("tipClose"));
	closer->setFixedSize(k_close_size, k_close_size);
	closer->setCursor(Qt::PointingHandCursor);
	closer->setFlat(true);
	closer->setStyleSheet(QStringLiteral("border: none; background: transparent; color: #ffffff;"));
	closer->setText(QStringLiteral("\u00d7"));
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(k_padding, k_padding, k_padding + k_arrow_width, k_padding);
	layout->setSpacing(6);
	layout->addWidget(text, 1, Qt::AlignTop);
	layout->addWidget(closer, 0, Qt::AlignTop);
	connect(closer, &QPushButton::clicked, this, &QWidget::close);
}

void ResolutionTipFrame::setAnchorWidget(QWidget *widget)
{
	anchor = widget;
}

void ResolutionTipFrame::setTipText(const QString &value)
{
	text->setText(value);
}

QString ResolutionTipFrame::tipText() const
{
	return text->text();
}

int ResolutionTipFrame::textWidth(const QFontMetrics &metrics)
{
	return k_bubble_width - metrics.leftBearing(QLatin1Char('c')) - metrics.rightBearing(QLatin1Char('c'));
}

void ResolutionTipFrame::adjustToContent()
{
	if (!parentWidget() || !anchor)
		return;
	const QFontMetrics metrics(text->font());
	const int width = textWidth(metrics);
	const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text->text());
	text->setFixedWidth(width);
	const int height = bounds.height() + metrics.leading() + 24;
	const QMargins margins = layout()->contentsMargins();
	resize(margins.left() + width + layout()->spacing() + k_close_size + margins.right(), height);
	const QPoint target = anchor->mapToGlobal(QPoint(0, anchor->height() / 2));
	const QPoint topLeft(target.x() - this->width(), target.y() - height / 2);
	move(isWindow() ? topLeft : parentWidget()->mapFromGlobal(topLeft));
}

void ResolutionTipFrame::paintEvent(QPaintEvent *)
{
	QPainter painter(this);
	painter.setRenderHint(QPainter::Antialiasing);
	const QRectF body(0, 0, width() - k_arrow_width, height());
	QPainterPath path;
	path.addRoundedRect(body, 4, 4);
	const qreal middle = height() / 2.0;
	QPainterPath arrow;
	arrow.moveTo(body.right(), middle - k_arrow_width);
	arrow.lineTo(width(), middle);
	arrow.lineTo(body.right(), middle + k_arrow_width);
	arrow.closeSubpath();
	painter.fillPath(path.united(arrow), k_bubble_colour);
}
