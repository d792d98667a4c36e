/*
 * Draws a rounded tip with a downward arrow and places it above a point of its anchor. popTip
 * measures, moves and shows the tip, then arms its timeout; closing along with a widget needs a
 * separate setWatchedWidget call. A tip is deleted once it closes, so a pointer kept longer should
 * be a QPointer.
 */
#include "BubbleTips.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int k_bubble_arrow_width = 16;
constexpr int k_bubble_arrow_height = 9;

} // namespace

bubbletips::bubbletips(const QString &text, int arrowX_, QWidget *parent)
	: QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint), arrowX(arrowX_)
{
	setObjectName(QStringLiteral("bubbleTips"));
	setAttribute(Qt::WA_TranslucentBackground);
	setAttribute(Qt::WA_DeleteOnClose);
	auto *layout = new QVBoxLayout(this);
	// The extra 9 at the bottom keeps the text out of the strip where the arrow is drawn.
	layout->setContentsMargins(12, 8, 12, 8 + k_bubble_arrow_height);
	label = new QLabel(text, this);
	label->setObjectName(QStringLiteral("bubbleTipsText"));
	label->setWordWrap(true);
	label->setTextFormat(Qt::RichText);
	label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
	// Links are not opened here but passed on through clickTextLink.
	label->setOpenExternalLinks(false);
	label->setStyleSheet(QStringLiteral("color: white; font-size: 14px; background: transparent;"));
	layout->addWidget(label);
	connect(label, &QLabel::linkActivated, this, &bubbletips::clickTextLink);
}

QString bubbletips::text() const
{
	return label->text();
}

void bubbletips::setWatchedWidget(QWidget *widget)
{
	// One widget is watched at a time; passing null just ends the watch.
	if (watched)
		watched->removeEventFilter(this);
	watched = widget;
	if (widget)
		widget->installEventFilter(this);
}

bool bubbletips::eventFilter(QObject *object, QEvent *event)
{
	// A child widget gets Move when it shifts within its parent, not when the whole window is
	// dragged.
	if (object == watched && (event->type() == QEvent::Hide || event->type() == QEvent::Move))
		close();
	return QFrame::eventFilter(object, event);
}

void bubbletips::paintEvent(QPaintEvent *)
{
	QPainter painter(this);
	painter.setRenderHint(QPainter::Antialiasing);
	const QRectF body(0, 0, width(), height() - k_bubble_arrow_height);
	QPainterPath path;
	path.addRoundedRect(body, 4, 4);
	QPolygonF arrow;
	// With arrowX 20 the base runs from 20 to 36 and the point sits at 28, 9 below the body.
	arrow << QPointF(arrowX, body.bottom()) << QPointF(arrowX + k_bubble_arrow_width, body.bottom())
	      << QPointF(arrowX + k_bubble_arrow_width / 2.0, body.bottom() + k_bubble_arrow_height);
	path.addPolygon(arrow);
	// The theme's tips are grey under white text, whatever the palette says.
	painter.fillPath(path.simplified(), QColor(102, 102, 102, 242));
}

namespace BubbleTips {

bubbletips *popTip(QWidget *anchor, QPoint offset, const QString &text, int arrowX, int durationMs, TipsType)
{
	if (!anchor || !anchor->isVisible() || anchor->visibleRegion().isEmpty())
		return nullptr;
	auto *tip = new bubbletips(text, arrowX, anchor);
	tip->adjustSize();
	const QPoint bottomLeft = anchor->mapToGlobal(offset);
	// The height must be final by now, hence adjustSize first: a point at y 200 and a height of 50
	// put the top at 150.
	tip->move(bottomLeft.x(), bottomLeft.y() - tip->height());
	tip->show();
	// The tip is the timer's context, so a tip deleted earlier cancels the call.
	if (durationMs != k_no_timeout)
		QTimer::singleShot(durationMs, tip, &QWidget::close);
	return tip;
}

} // namespace BubbleTips
