#include "flow-layout.hpp"

#include <libbasekit/basekit.h>

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(int margin, int hSpacing, int vSpacing) : hSpace(hSpacing), vSpace(vSpacing)
{
	setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::FlowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing)
	: QLayout(parent), hSpace(hSpacing), vSpace(vSpacing)
{
	setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
	// The items, not their widgets, which belong to the parent widget.
	while (QLayoutItem *item = takeAt(0))
		delete item;
}

void FlowLayout::ShowAllItems()
{
	for (QLayoutItem *item : items)
		if (QWidget *widget = item->widget())
			widget->show();
}

void FlowLayout::addItem(QLayoutItem *item)
{
	items.append(item);
	if (!hideNewItems)
		return;
	if (QWidget *widget = item->widget()) {
		QSizePolicy policy = widget->sizePolicy();
		policy.setRetainSizeWhenHidden(true);
		widget->setSizePolicy(policy);
		widget->hide();
	}
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
	return index >= 0 && index < items.size() ? items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
	return index >= 0 && index < items.size() ? items.takeAt(index) : nullptr;
}

int FlowLayout::count() const
{
	return static_cast<int>(items.size());
}

int FlowLayout::HorizontalSpacing() const
{
	return hSpace >= 0 ? hSpace : StyleSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::VerticalSpacing() const
{
	return vSpace >= 0 ? vSpace : StyleSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int FlowLayout::StyleSpacing(QStyle::PixelMetric metric) const
{
	QObject *owner = parent();
	if (!owner)
		return -1;
	if (owner->isWidgetType()) {
		auto *widget = static_cast<QWidget *>(owner);
		return widget->style()->pixelMetric(metric, nullptr, widget);
	}
	return static_cast<QLayout *>(owner)->spacing();
}

Qt::Orientations FlowLayout::expandingDirections() const
{
	return {};
}

bool FlowLayout::hasHeightForWidth() const
{
	return true;
}

int FlowLayout::heightForWidth(int width) const
{
	if (fixedWidth > 0)
		width = fixedWidth;

	if (QWidget *owner = parentWidget(); owner && width == owner->width()) {
		auto *self = const_cast<FlowLayout *>(this);
		vto_async_call(self, [self] { emit self->LayoutFinished(); });
	}
	return ArrangeItems(QRect(0, 0, width, 0), true);
}

QSize FlowLayout::minimumSize() const
{
	QSize size;
	for (const QLayoutItem *item : items)
		size = size.expandedTo(item->minimumSize());
	const QMargins margins = contentsMargins();
	return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
	return minimumSize();
}

void FlowLayout::setGeometry(const QRect &rect)
{
	QLayout::setGeometry(rect);
	ArrangeItems(rect, false);
}

int FlowLayout::ArrangeItems(const QRect &rect, bool measureOnly, int *rows) const
{
	int left, top, right, bottom;
	getContentsMargins(&left, &top, &right, &bottom);
	const QRect effective = rect.adjusted(left, top, -right, -bottom);
	// Asked once: the answer is the same for every item.
	const int hSpacing = HorizontalSpacing();
	const int vSpacing = VerticalSpacing();

	int x = effective.x();
	int y = effective.y();
	int rowHeight = 0;
	int wrapped = 0;
	for (QLayoutItem *item : items) {
		const QWidget *widget = item->widget();
		int spaceX = hSpacing;
		if (spaceX == -1 && widget)
			spaceX = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
								Qt::Horizontal);
		int spaceY = vSpacing;
		if (spaceY == -1 && widget)
			spaceY = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
								Qt::Vertical);

		const QSize hint = item->sizeHint();
		int nextX = x + hint.width() + spaceX;
		if (x + hint.width() > effective.right() && rowHeight > 0) {
			x = effective.x();
			y = y + rowHeight + spaceY;
			nextX = x + hint.width() + spaceX;
			++wrapped;
			rowHeight = 0;
		}
		if (!measureOnly)
			item->setGeometry(QRect(QPoint(x, y), hint));

		x = nextX;
		rowHeight = std::max(rowHeight, hint.height());
	}
	if (rows && !items.isEmpty())
		*rows = wrapped + 1;
	return y + rowHeight + bottom - rect.y();
}
