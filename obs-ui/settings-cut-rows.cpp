/*
 * Masks a scroll area's viewport so that form rows and group box titles crossed by an edge
 * disappear whole. A filter object owned by the area recomputes the mask directly when the scroll
 * bar moves, and through the event queue after size, layout or visibility events. Each pass
 * measures the rows in the content widget's coordinates, keeps the deepest cut at either edge and
 * leaves the strip between the two bands visible.
 */
#include "settings-cut-rows.hpp"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLayout>
#include <QPointer>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>

namespace {

// The rectangle of item within contents, or an empty one while it shows nothing.
QRect item_in_contents(QLayoutItem *item, QWidget *owner, QWidget *contents)
{
	if (!item || item->isEmpty())
		return {};
	if (QWidget *widget = item->widget(); widget && !widget->isVisibleTo(contents))
		return {};
	// A layout item's geometry is relative to the widget that carries the layout, which may be
	// nested deep in the page, so it is mapped before rows are compared.
	const QRect area = item->geometry();
	return QRect(owner->mapTo(contents, area.topLeft()), area.size());
}

class CutRowsClip : public QObject {
public:
	CutRowsClip(QScrollArea *area_, QWidget *notice_) : QObject(area_), area(area_), notice(notice_)
	{
		area->viewport()->installEventFilter(this);
		if (notice)
			notice->installEventFilter(this);
		connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
		watchContents();
	}

protected:
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		switch (event->type()) {
		case QEvent::Resize:
		case QEvent::LayoutRequest:
		case QEvent::ChildAdded:
		case QEvent::Show:
		case QEvent::Hide:
			watchContents();
			// The filter runs before the watched widget has handled the event, so the geometry is
			// still the old one; the queued call measures after it.
			QMetaObject::invokeMethod(
				this, [this] { update(); }, Qt::QueuedConnection);
			break;
		default:
			break;
		}
		return QObject::eventFilter(watched, event);
	}

private:
	void watchContents()
	{
		if (QWidget *contents = area->widget(); contents && contents != watched) {
			watched = contents;
			contents->installEventFilter(this);
		}
	}

	struct Bands {
		int top = 0;
		int bottom = 0;
	};

	// Rows of the forms and the titles of the group boxes: what a user reads
	// as one line of the page. The bottom edge counts only while the notice
	// bar stands under it, where a cut row looks as if it went under the bar.
	Bands cutBands() const
	{
		QWidget *contents = area->widget();
		if (!contents)
			return {};
		// Scrolling moves the content up: at y -100 the first visible line is 100, and with a
		// viewport 400 high the first line below it is 500. A bottom of -1 switches that edge off.
		const int top = -contents->y();
		const int bottom = notice && notice->isVisible() ? top + area->viewport()->height() : -1;
		Bands bands;
		const auto cut = [&](const QRect &row) {
			if (row.isEmpty())
				return;
			if (row.top() < top && row.bottom() >= top)
				bands.top = std::max(bands.top, row.bottom() + 1 - top);
			if (bottom >= 0 && row.top() < bottom && row.bottom() >= bottom)
				bands.bottom = std::max(bands.bottom, bottom - row.top());
		};
		for (QFormLayout *form : contents->findChildren<QFormLayout *>()) {
			QWidget *owner = form->parentWidget();
			if (!owner || !owner->isVisibleTo(contents))
				continue;
			for (int row = 0; row < form->rowCount(); ++row) {
				QRect whole;
				// A role the row lacks yields an empty rectangle, which leaves the union
				// unchanged.
				for (QFormLayout::ItemRole role :
				     {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole})
					whole |= item_in_contents(form->itemAt(row, role), owner, contents);
				cut(whole);
			}
		}
		for (QGroupBox *box : contents->findChildren<QGroupBox *>()) {
			if (!box->isVisibleTo(contents) || box->title().isEmpty())
				continue;
			// The title is painted by the box and has no widget of its own, so the style is asked
			// where it lies.
			QStyleOptionGroupBox option;
			option.initFrom(box);
			option.text = box->title();
			option.subControls = QStyle::SC_GroupBoxLabel;
			const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
									 QStyle::SC_GroupBoxLabel, box);
			cut(QRect(box->mapTo(contents, label.topLeft()), label.size()));
		}
		return bands;
	}

	void update()
	{
		QWidget *viewport = area->viewport();
		const Bands bands = cutBands();
		if (bands.top <= 0 && bands.bottom <= 0) {
			viewport->clearMask();
			return;
		}
		// Bands of 20 and 10 in a viewport 400 high leave 370 lines, starting at 20.
		const int shown = std::max(0, viewport->height() - bands.top - bands.bottom);
		viewport->setMask(QRegion(0, bands.top, viewport->width(), shown));
	}

	QScrollArea *area;
	// Becomes null if the notice is destroyed first; the bottom edge then no longer counts.
	QPointer<QWidget> notice;
	QWidget *watched = nullptr;
};

} // namespace

// Call it once per area: a second clip would set the mask of the same viewport.
void settings_clip_cut_rows(QScrollArea *area, QWidget *notice)
{
	if (area && area->viewport())
		new CutRowsClip(area, notice);
}
