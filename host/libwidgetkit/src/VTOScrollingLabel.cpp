#include "libwidgetkit/VTOScrollingLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

// Room between the end of the text and its next copy while it runs.
constexpr int k_scroll_gap = 40;
// About a second and a half at its start before each round.
constexpr int k_scroll_pause_steps = 50;

} // namespace

VTOScrollingLabel::VTOScrollingLabel(QWidget *parent) : QLabel(parent)
{
	scrollTimer.setTimerType(Qt::PreciseTimer);
	connect(&scrollTimer, &QTimer::timeout, this, &VTOScrollingLabel::Step);
}

VTOScrollingLabel::~VTOScrollingLabel() = default;

void VTOScrollingLabel::SetText(const QString &text)
{
	// One line only: a line break would be drawn as nothing by the painter.
	QString line = text;
	line.replace(QLatin1Char('\n'), QLatin1Char(' '));
	if (line == fullText)
		return;
	fullText = line;
	offset = 0;
	pauseSteps = k_scroll_pause_steps;
	UpdateScrolling();
	updateGeometry();
	update();
}

void VTOScrollingLabel::SetStepInterval(int ms)
{
	stepInterval = ms > 0 ? ms : 1;
	if (scrollTimer.isActive())
		scrollTimer.start(stepInterval);
}

QSize VTOScrollingLabel::minimumSizeHint() const
{
	// Never asks for the width of its text: a long one scrolls instead.
	const QMargins m = contentsMargins();
	return {m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
}

int VTOScrollingLabel::TextWidth() const
{
	return fontMetrics().horizontalAdvance(fullText);
}

void VTOScrollingLabel::UpdateScrolling()
{
	const bool fits = TextWidth() <= contentsRect().width();
	if (fits || !isVisible()) {
		scrollTimer.stop();
		if (fits)
			offset = 0;
		return;
	}
	if (!scrollTimer.isActive())
		scrollTimer.start(stepInterval);
}

void VTOScrollingLabel::Step()
{
	if (pauseSteps > 0) {
		--pauseSteps;
		return;
	}
	++offset;
	if (offset >= TextWidth() + k_scroll_gap) {
		offset = 0;
		pauseSteps = k_scroll_pause_steps;
	}
	update();
}

void VTOScrollingLabel::paintEvent(QPaintEvent *)
{
	QPainter painter(this);
	// The style sheet's background and border, without the label's own text.
	QStyleOptionFrame frame;
	frame.initFrom(this);
	frame.frameShape = frameShape();
	frame.rect = rect();
	frame.lineWidth = lineWidth();
	frame.midLineWidth = midLineWidth();
	style()->drawControl(QStyle::CE_ShapedFrame, &frame, &painter, this);
	if (fullText.isEmpty())
		return;
	const QRect area = contentsRect();
	painter.setClipRect(area);
	painter.setFont(font());
	painter.setPen(palette().color(foregroundRole()));
	const int width = TextWidth();
	if (width <= area.width()) {
		painter.drawText(area, int(alignment()) | Qt::TextSingleLine, fullText);
		return;
	}
	const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
	QRect first(area.left() - offset, area.top(), width, area.height());
	painter.drawText(first, int(Qt::AlignLeft | vertical) | Qt::TextSingleLine, fullText);
	painter.drawText(first.translated(width + k_scroll_gap, 0), int(Qt::AlignLeft | vertical) | Qt::TextSingleLine,
			 fullText);
}

void VTOScrollingLabel::resizeEvent(QResizeEvent *event)
{
	QLabel::resizeEvent(event);
	UpdateScrolling();
}

void VTOScrollingLabel::showEvent(QShowEvent *event)
{
	QLabel::showEvent(event);
	UpdateScrolling();
}

void VTOScrollingLabel::hideEvent(QHideEvent *event)
{
	QLabel::hideEvent(event);
	// Nothing to move while nobody sees it.
	scrollTimer.stop();
}

void VTOScrollingLabel::changeEvent(QEvent *event)
{
	QLabel::changeEvent(event);
	if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
		UpdateScrolling();
}
