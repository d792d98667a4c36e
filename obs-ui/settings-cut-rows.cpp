#include "settings-cut-rows.hpp"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLayout>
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
	const QRect area = item->geometry();
	return QRect(owner->mapTo(contents, area.topLeft()), area.size());
}

class CutRowsClip : public QObject {
public:
	explicit CutRowsClip(QScrollArea *area_) : QObject(area_), area(area_)
	{
		area->viewport()->installEventFilter(this);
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
			watchContents();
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

	// Rows of the forms and the titles of the group boxes: what a user reads
	// as one line of the page.
	int cutBand() const
	{
		QWidget *contents = area->widget();
		if (!contents)
			return 0;
		const int top = -contents->y();
		int band = 0;
		const auto cut = [&](const QRect &row) {
			if (!row.isEmpty() && row.top() < top && row.bottom() >= top)
				band = std::max(band, row.bottom() + 1 - top);
		};
		for (QFormLayout *form : contents->findChildren<QFormLayout *>()) {
			QWidget *owner = form->parentWidget();
			if (!owner || !owner->isVisibleTo(contents))
				continue;
			for (int row = 0; row < form->rowCount(); ++row) {
				QRect whole;
				for (QFormLayout::ItemRole role :
				     {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole})
					whole |= item_in_contents(form->itemAt(row, role), owner, contents);
				cut(whole);
			}
		}
		for (QGroupBox *box : contents->findChildren<QGroupBox *>()) {
			if (!box->isVisibleTo(contents) || box->title().isEmpty())
				continue;
			QStyleOptionGroupBox option;
			option.initFrom(box);
			option.text = box->title();
			option.subControls = QStyle::SC_GroupBoxLabel;
			const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
									 QStyle::SC_GroupBoxLabel, box);
			cut(QRect(box->mapTo(contents, label.topLeft()), label.size()));
		}
		return band;
	}

	void update()
	{
		QWidget *viewport = area->viewport();
		const int band = std::min(cutBand(), viewport->height());
		if (band <= 0)
			viewport->clearMask();
		else
			viewport->setMask(QRegion(0, band, viewport->width(), viewport->height() - band));
	}

	QScrollArea *area;
	QWidget *watched = nullptr;
};

} // namespace

void settings_clip_cut_rows(QScrollArea *area)
{
	if (area && area->viewport())
		new CutRowsClip(area);
}
