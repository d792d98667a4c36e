/*
 * Paints each play-list row in layers, background first and drop marker last, from the record and
 * the per-row states the model returns by role. Mouse events arrive in editorEvent, which records
 * them in deleteState and deleteHovered and asks for a repaint; the next hovered paint picks the
 * delete image from them. That pair belongs to the whole list, not to a row. DeleteRect serves
 * both painting and hit testing, so the button is hit where it is drawn. The animation frame and
 * the fonts are static and so common to all instances.
 */
#include "VTOBgmItemDelegate.h"

#include "VTOBgmDragView.h"
#include "VTOBgmItemViewModel.h"
#include "music/VTOBgmSharedStore.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>

// Frames count from 1, as the numbers in the image names do; paint puts this value straight into
// the file name.
int VTOBgmItemDelegate::animationFrame = 1;
int VTOBgmItemDelegate::animationFrameCount = 8;
QFont VTOBgmItemDelegate::titleFont;
QFont VTOBgmItemDelegate::producerFont;

namespace {

const QColor k_background("#1e1e1e");
const QColor k_hovered_background("#272727");
const QColor k_title("#bababa");
const QColor k_active("#effc35");
const QColor k_dim("#666666");
const QColor k_active_producer("#7a7f34");

// These three states share one look: bold text in the active colours. They differ only in the
// state icon.
bool isActive(int status)
{
	return status == int(MediaStatus::Loading) || status == int(MediaStatus::Playing) ||
	       status == int(MediaStatus::Paused);
}

// The role may hold the enum itself or a plain number. An index outside the model yields an
// invalid variant, which fails the conversion and counts as 0.
int statusOf(const QModelIndex &index)
{
	const QVariant value = index.data(VTOBgmItemViewModel::MediaStatusRole);
	if (value.metaType() == QMetaType::fromType<MediaStatus>())
		return int(value.value<MediaStatus>());
	bool ok = false;
	const int status = value.toInt(&ok);
	return ok ? status : 0;
}

} // namespace

// The renderers are children of the delegate and go with it. Two of them get their image here
// once, because it never changes; iconRenderer and deleteRenderer load theirs during painting,
// since it depends on the row's state.
VTOBgmItemDelegate::VTOBgmItemDelegate(QWidget *view_, const QFont &font, QObject *parent)
	: QItemDelegate(parent), iconRenderer(new QSvgRenderer(this)), deleteRenderer(new QSvgRenderer(this)),
	  freeRenderer(new QSvgRenderer(this)), dotRenderer(new QSvgRenderer(this)), view(view_)
{
	// Static state: constructing another delegate restarts the animation and replaces the fonts
	// for those already in use.
	animationFrame = 1;
	titleFont = font;
	producerFont = font;
	freeRenderer->load(QStringLiteral(":/resource/images/bgm/img-free.svg"));
	dotRenderer->load(QStringLiteral(":/resource/images/bgm/img-music-dot.svg"));
}

QRect VTOBgmItemDelegate::DeleteRect(const QRect &r)
{
	// In a 300 by 70 row at the origin, right() is 299, so the button starts at x 260 and y 25 and
	// covers x 260 to 278.
	return QRect(r.right() - 39, r.top() + (r.height() - 19) / 2, 19, 19);
}

int VTOBgmItemDelegate::TitleWidth(int rowWidth, bool hovered, bool localFile)
{
	// Takes off 52 for the icon column, 20 for the right margin, 37 for the delete button when
	// hovered, and for a library song 27 for the badge plus the gap of 8 before it. A library row
	// 300 wide leaves 193, or 156 hovered; a local one leaves 228, or 191 hovered.
	return rowWidth - (hovered ? 37 : 0) - (localFile ? 52 + 20 : 52 + 20 + 27 + 8);
}

int VTOBgmItemDelegate::ProducerWidth(int rowWidth, bool hovered, int durationAdvance)
{
	// The 10 and 3 are the gaps around the dot and the dot itself. With a length text 30 wide, a
	// row of 300 leaves 185 for the producer, or 148 hovered. The length is never shortened; the
	// producer gives way.
	return rowWidth - (hovered ? 37 : 0) - 52 - 20 - 10 - 3 - durationAdvance;
}

void VTOBgmItemDelegate::SetFrameCount(int count)
{
	// The current frame stays as it is. If it now lies past the new count, the next AdvanceFrame
	// brings it back to 1.
	animationFrameCount = count;
}

void VTOBgmItemDelegate::SetFrame(int frame)
{
	if (frame <= animationFrameCount)
		animationFrame = frame;
}

void VTOBgmItemDelegate::AdvanceFrame()
{
	// With 8 frames, a step from 8 gives 9, which is past the count, so the cycle starts again at
	// 1.
	if (++animationFrame > animationFrameCount)
		animationFrame = 1;
}

QSize VTOBgmItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
	QSize size = QItemDelegate::sizeHint(option, index);
	// The width stays the base class's; only the height is fixed, so all rows are equally tall
	// whatever their text.
	size.setHeight(RowHeight);
	return size;
}

QWidget *VTOBgmItemDelegate::createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const
{
	// Without an editor widget the view cannot start in-place editing of a row.
	return nullptr;
}

void VTOBgmItemDelegate::repaintRow(const QModelIndex &index) const
{
	// The model emits no dataChanged, so a change of the button's look has to be requested here.
	// Only this row's area is repainted.
	if (view && index.isValid())
		if (auto *itemView = qobject_cast<QAbstractItemView *>(view))
			itemView->update(index);
}

void VTOBgmItemDelegate::paintBackground(QPainter *painter, const QStyleOptionViewItem &option,
					 const QModelIndex &index, bool hovered) const
{
	const QRect &r = option.rect;
	painter->save();
	// The delete image is drawn only on a hovered row, which is why a single deleteState can serve
	// the whole list.
	if (hovered) {
		painter->fillRect(r, k_hovered_background);
		const char *file = deleteState == 1   ? ":/resource/images/bgm/btn-playlist-delete-over.svg"
				   : deleteState == 2 ? ":/resource/images/bgm/btn-playlist-delete-click.svg"
						      : ":/resource/images/bgm/btn-playlist-delete-normal.svg";
		deleteRenderer->load(QString::fromLatin1(file));
		deleteRenderer->render(painter, DeleteRect(r));
		// A forced hover lasts for one paint.
		if (auto *dragView = qobject_cast<VTOBgmDragView *>(view))
			dragView->SetRowValue(index.row(), QVariant::fromValue(RowStatus::Normal),
					      VTOBgmItemViewModel::RowStatusRole);
	} else {
		painter->fillRect(r, k_background);
	}
	painter->restore();
}

void VTOBgmItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
	// The base class paints first, and the background fill then covers what it drew. Called later,
	// it would paint over the row.
	QItemDelegate::paint(painter, option, index);
	const VTOBgmItemData rec = index.data(VTOBgmItemViewModel::BgmItemDataRole).value<VTOBgmItemData>();
	const QRect &r = option.rect;
	const bool mouseOver = option.state.testFlag(QStyle::State_MouseOver);
	const QVariant rowStatus = index.data(VTOBgmItemViewModel::RowStatusRole);
	// The type is checked first because the model answers a plain false for a row out of range.
	const bool forced = rowStatus.metaType() == QMetaType::fromType<RowStatus>() &&
			    rowStatus.value<RowStatus>() == RowStatus::Hovered;
	// While a row carries a drop marker the mouse does not highlight it, so the marker stands on
	// the normal background. A forced hover wins over that.
	const bool hovered = (mouseOver && rec.dropIndicator == DropIndicator::NoIndicator) || forced;
	paintBackground(painter, option, index, hovered);

	const int status = statusOf(index);
	const bool active = isActive(status);
	const int weight = active ? QFont::Bold : QFont::Normal;
	const QColor titleColour = active ? k_active : status == int(MediaStatus::Invalid) ? k_dim : k_title;
	const QColor producerColour = active ? k_active_producer : k_dim;
	QTextOption textOption(Qt::AlignLeft | Qt::AlignVCenter);
	textOption.setWrapMode(QTextOption::NoWrap);

	// Title, with the library badge for a library song.
	painter->save();
	painter->setRenderHint(QPainter::Antialiasing);
	QFont font = titleFont;
	font.setPixelSize(14);
	font.setWeight(QFont::Weight(weight));
	painter->setFont(font);
	painter->setPen(titleColour);
	const QFontMetrics titleMetrics(font);
	const int titleRoom = TitleWidth(r.width(), mouseOver, rec.is_local_file);
	QString title = rec.title;
	// Only the painted copy is shortened; the record keeps the full title for the tool tip.
	if (titleMetrics.horizontalAdvance(title) >= titleRoom)
		title = titleMetrics.elidedText(title, Qt::ElideRight, titleRoom);
	// The rectangle is as wide as the text actually drawn, so the badge follows the title directly
	// instead of standing at a fixed column.
	const QRect titleRect(r.left() + 52, r.top() + 15, titleMetrics.horizontalAdvance(title),
			      titleMetrics.boundingRect(title).height());
	painter->drawText(titleRect, title, textOption);
	if (!rec.is_local_file)
		freeRenderer->render(painter, QRectF(titleRect.right() + 8, r.top() + 18, 27, 14));
	painter->restore();

	// Producer, dot and length.
	painter->save();
	painter->setRenderHint(QPainter::Antialiasing);
	font = producerFont;
	font.setPixelSize(12);
	font.setWeight(QFont::Weight(weight));
	painter->setFont(font);
	painter->setPen(producerColour);
	const QFontMetrics producerMetrics(font);
	// The length belongs to the cut the record has chosen. It is measured before the producer,
	// whose room depends on it.
	const QString duration = TimeText(rec.duration(rec.duration_type));
	const int durationAdvance = producerMetrics.horizontalAdvance(duration);
	const int producerRoom = ProducerWidth(r.width(), mouseOver, durationAdvance);
	QString producer = rec.producer;
	if (producerMetrics.horizontalAdvance(producer) >= producerRoom)
		producer = producerMetrics.elidedText(producer, Qt::ElideRight, producerRoom);
	const QRect producerRect(r.left() + 52, r.top() + 37, producerMetrics.horizontalAdvance(producer), 18);
	painter->drawText(producerRect, producer, textOption);
	// Dot and length hang on the producer's right edge: the dot starts 5 past it and is 3 wide,
	// the length starts 13 past it. A shorter producer pulls both to the left.
	dotRenderer->render(painter, QRectF(producerRect.right() + 5, r.top() + 45, 3, 3));
	painter->drawText(QRect(producerRect.right() + 13, r.top() + 37, durationAdvance, 18), duration, textOption);
	painter->restore();

	// State icon.
	painter->save();
	const QRect iconRect(r.left() + 20, r.top() + (r.height() - 18) / 2, 18, 18);
	// A status outside these cases leaves the icon column empty.
	switch (status) {
	case int(MediaStatus::Normal):
	case int(MediaStatus::Paused):
	case int(MediaStatus::Invalid):
		iconRenderer->load(QStringLiteral(":/resource/images/bgm/btn-template-musiclist-play.svg"));
		iconRenderer->render(painter, iconRect);
		break;
	case int(MediaStatus::Loading):
		// The file is chosen by the shared frame, so the icon moves only if the row is repainted
		// after AdvanceFrame.
		iconRenderer->load(QStringLiteral(":/resource/images/loading/loading-%1.svg").arg(animationFrame));
		iconRenderer->render(painter, iconRect);
		break;
	case int(MediaStatus::Playing): {
		const QPixmap frame(QStringLiteral(":/resource/images/bgm/BGM_equalizer-%1.png").arg(animationFrame));
		painter->drawPixmap(QRect(r.left() + 21, r.top() + (r.height() - 16) / 2, 16, 16),
				    frame.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
		break;
	}
	default:
		break;
	}
	painter->restore();

	// Drop marker.
	painter->save();
	// Read by role and checked for its type: for a row out of range the model returns a bool,
	// which counts as no marker.
	const QVariant indicator = index.data(VTOBgmItemViewModel::DropIndicatorRole);
	const DropIndicator drop = indicator.metaType() == QMetaType::fromType<DropIndicator>()
					   ? indicator.value<DropIndicator>()
					   : DropIndicator::NoIndicator;
	QPen pen;
	pen.setWidth(1);
	pen.setColor(k_active);
	painter->setPen(pen);
	if (drop == DropIndicator::AboveItem)
		painter->drawLine(r.topLeft(), r.topRight());
	else if (drop == DropIndicator::BelowItem)
		painter->drawLine(QPoint(r.left(), r.bottom() - 1), QPoint(r.right(), r.bottom() - 1));
	painter->restore();
}

bool VTOBgmItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
				     const QModelIndex &index)
{
	const QRect deleteRect = DeleteRect(option.rect);
	switch (event->type()) {
	case QEvent::MouseButtonPress: {
		QToolTip::hideText();
		const auto *mouse = static_cast<QMouseEvent *>(event);
		// Pressing only changes the image; the deletion is signalled on release.
		if (mouse->button() == Qt::LeftButton && deleteRect.contains(mouse->position().toPoint())) {
			deleteState = 2;
			repaintRow(index);
		}
		break;
	}
	case QEvent::MouseButtonRelease: {
		const auto *mouse = static_cast<QMouseEvent *>(event);
		if (mouse->button() != Qt::LeftButton)
			break;
		// The image falls back to what the last mouse move recorded, while the signal goes by
		// where the release lands.
		deleteState = deleteHovered ? 1 : 0;
		repaintRow(index);
		if (deleteRect.contains(mouse->position().toPoint()))
			emit delBtnClicked(index);
		break;
	}
	case QEvent::MouseButtonDblClick: {
		const auto *mouse = static_cast<QMouseEvent *>(event);
		// The button's area is left out so that two quick clicks on it are not also taken as a
		// double click on the song.
		if (mouse->button() == Qt::LeftButton && !deleteRect.contains(mouse->position().toPoint()))
			emit doubleClicked(index);
		break;
	}
	case QEvent::MouseMove: {
		const auto *mouse = static_cast<QMouseEvent *>(event);
		const QPoint position = mouse->position().toPoint();
		const QRect &r = option.rect;
		// Without a model the record is empty, and showText with an empty text hides the tool tip.
		const VTOBgmItemData rec =
			model ? model->data(index, VTOBgmItemViewModel::BgmItemDataRole).value<VTOBgmItemData>()
			      : VTOBgmItemData();
		// The two strips use the text positions of paint and end where the delete button begins: x
		// 52 to 260 in a row 300 wide. A change to the layout there has to be repeated here.
		if (QRect(r.left() + 52, r.top() + 15, r.width() - 91, 18).contains(position))
			QToolTip::showText(mouse->globalPosition().toPoint(), rec.title, view);
		else if (QRect(r.left() + 52, r.top() + 37, r.width() - 91, 18).contains(position))
			QToolTip::showText(mouse->globalPosition().toPoint(), rec.producer, view);
		else
			QToolTip::hideText();
		deleteHovered = deleteRect.contains(position);
		deleteState = deleteHovered ? 1 : 0;
		repaintRow(index);
		break;
	}
	default:
		break;
	}
	// The base class acts only on checkable items, and the model's flags make none, so it returns
	// false and the view goes on handling the event.
	return QItemDelegate::editorEvent(event, model, option, index);
}
