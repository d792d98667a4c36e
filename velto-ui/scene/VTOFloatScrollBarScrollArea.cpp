/*
 * Keeps two vertical bars in step: the scroll area's own, which stays hidden but does the
 * scrolling, and a child bar the user sees and drags. Dragging sets the hidden bar directly, while
 * changes of the hidden bar come back through queued slots that block the child's signals, so no
 * update circles between them. Margin changes and resizes go through updateBar, which places the
 * child bar and copies range and steps to it.
 */
#include "VTOFloatScrollBarScrollArea.h"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOCommonScrollBar.h>

#include <QEvent>
#include <QScrollBar>
#include <QSignalBlocker>

VTOFloatScrollBarScrollArea::VTOFloatScrollBarScrollArea(QWidget *parent) : QScrollArea(parent)
{
	setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	floatBar = new QScrollBar(Qt::Vertical, this);
	floatBar->setObjectName(QStringLiteral("flatScrollBar"));
	floatBar->installEventFilter(this);
	vto_scroll_area_clips_to_bounds(this);

	QScrollBar *hidden = verticalScrollBar();
	connect(hidden, &QScrollBar::valueChanged, this, &VTOFloatScrollBarScrollArea::OnVerticalScrollBarValueChanged,
		Qt::QueuedConnection);
	connect(hidden, &QScrollBar::rangeChanged, this, &VTOFloatScrollBarScrollArea::OnRangeChanged,
		Qt::QueuedConnection);
	connect(floatBar, &QScrollBar::valueChanged, hidden, &QScrollBar::setValue);
	connect(floatBar, &QScrollBar::rangeChanged, this, [this](int min, int max) {
		QScrollBar *bar = verticalScrollBar();
		// Without the blocker this range change would queue another OnRangeChanged.
		const QSignalBlocker blocker(bar);
		bar->setRange(min, max);
	});
}

VTOFloatScrollBarScrollArea::~VTOFloatScrollBarScrollArea() = default;

void VTOFloatScrollBarScrollArea::setScrollBarRightMargin(int margin)
{
	rightMargin = margin;
}

void VTOFloatScrollBarScrollArea::setTopMargin(int margin)
{
	topMargin = margin;
	updateBar();
	floatBar->update();
}

void VTOFloatScrollBarScrollArea::setBottomMargin(int margin)
{
	bottomMargin = margin;
	updateBar();
	floatBar->update();
}

void VTOFloatScrollBarScrollArea::placeBar()
{
	// The bottom margin is added, so a negative one shortens the bar: height 200, topMargin 10 and
	// bottomMargin -10 give 180.
	floatBar->move(width() - rightMargin - floatBar->width(), topMargin);
	floatBar->resize(floatBar->width(), height() + bottomMargin - topMargin);
}

void VTOFloatScrollBarScrollArea::updateBar()
{
	placeBar();
	const QScrollBar *hidden = verticalScrollBar();
	const bool visible = hidden->maximum() > 0;
	// The bar's own state: the area itself may not be shown yet.
	if (floatBar->isHidden() == visible)
		emit ScrollBarVisibleChanged(visible);
	floatBar->setVisible(visible);
	floatBar->setPageStep(hidden->pageStep());
	floatBar->setSingleStep(hidden->singleStep());
	floatBar->setRange(hidden->minimum(), hidden->maximum());
}

void VTOFloatScrollBarScrollArea::OnRangeChanged(int, int)
{
	const QSignalBlocker blocker(floatBar);
	updateBar();
	emit ScrollBarRangChanged();
}

void VTOFloatScrollBarScrollArea::OnVerticalScrollBarValueChanged(int value)
{
	const QScrollBar *hidden = verticalScrollBar();
	floatBar->setPageStep(hidden->pageStep());
	floatBar->setSingleStep(hidden->singleStep());
	{
		const QSignalBlocker blocker(floatBar);
		floatBar->setValue(value);
	}
	// When minimum and maximum are equal, the end is what gets reported.
	if (value == hidden->maximum())
		emit ScrolledToEnd();
	else if (value == hidden->minimum())
		emit ScrolledToTop();
}

bool VTOFloatScrollBarScrollArea::eventFilter(QObject *watched, QEvent *event)
{
	// Placed again from the event loop, once the show has been handled.
	if (watched == floatBar && event->type() == QEvent::Show)
		vto_async_call(this, [this] { placeBar(); });
	return QScrollArea::eventFilter(watched, event);
}

void VTOFloatScrollBarScrollArea::resizeEvent(QResizeEvent *event)
{
	updateBar();
	QScrollArea::resizeEvent(event);
}
