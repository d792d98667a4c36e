/*
 * Lists a scene's items and keeps a row widget only for rows that were scrolled into view or asked
 * for. SourceTreeModel holds the items in row order, and widgets are attached to its indexes, so a
 * row number means the same in both. Scrolling, resizing and layout changes all end in
 * MakeRowsInView, which fills gaps. Around a model reset TakeRowWidgets must run first and
 * RebuildRowWidgets after it, with keptThroughReset telling the delegate which widgets to spare in
 * between. With dual output on, visibility and hover also cover an item's vertical twin.
 */
#include "source-tree.hpp"
#include "app-access.hpp"

#include "locale.hpp"
#include "obs-app.hpp"
#include "source-tree-item.hpp"
#include "source-tree-model.hpp"
#include "window-basic-main.hpp"
#include "window-basic-preview.hpp"

#include "scene-item-pairs.hpp"

#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>

#include <algorithm>

void QSourceScrollBar::showEvent(QShowEvent *event)
{
	QScrollBar::showEvent(event);
	emit SourceScrollShow(true);
}

void QSourceScrollBar::hideEvent(QHideEvent *event)
{
	QScrollBar::hideEvent(event);
	emit SourceScrollShow(false);
}

// A row without a widget reports RowHeight, so it takes up space in the layout and the scroll
// range before it is made. The delegate finds its view through its parent, so it has to be created
// with the SourceTree as parent.
QSize SourceTreeDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
	auto *view = qobject_cast<SourceTree *>(parent());
	if (!view)
		return {0, 0};
	QWidget *row = view->indexWidget(index);
	return {option.widget ? option.widget->minimumWidth() : 0, row ? row->height() : view->RowHeight()};
}

// A model reset makes the view release its index widgets through this call. Returning early for
// those in keptThroughReset is what lets RebuildRowWidgets attach them again.
void SourceTreeDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
	auto *view = qobject_cast<SourceTree *>(parent());
	if (view && view->keptThroughReset.contains(editor))
		return;
	QStyledItemDelegate::destroyEditor(editor, index);
}

void SourceTreeProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
					 const QWidget *widget) const
{
	if (element != PE_IndicatorItemViewItemDrop) {
		QProxyStyle::drawPrimitive(element, option, painter, widget);
		return;
	}
	// Only the pen is made transparent, so the indicator is still drawn but its line leaves no
	// mark. Save and restore keep that pen from reaching whatever is painted next.
	painter->save();
	QPen pen = painter->pen();
	pen.setColor(Qt::transparent);
	painter->setPen(pen);
	QProxyStyle::drawPrimitive(element, option, painter, widget);
	painter->restore();
}

SourceTree::SourceTree(QWidget *parent) : QListView(parent), stm(new SourceTreeModel(this))
{
	connect(stm, &SourceTreeModel::itemRemoves, this,
		[this](QList<OBSSceneItem> items) { emit itemsRemove(items); });
	connect(stm, &SourceTreeModel::itemReorder, this, &SourceTree::itemsReorder);
	setModel(stm);

	connect(SceneItemPairs::instance(), &SceneItemPairs::duplicateItemSuccess, this,
		&SourceTree::updateVerItemIconVisible);

	vto_add_css(this, {QStringLiteral("VTOSource")});

	sourceScrollBar = new QSourceScrollBar(this);
	setVerticalScrollBar(sourceScrollBar);
	connect(sourceScrollBar, &QScrollBar::valueChanged, this, &SourceTree::MakeRowsInView);
	setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
	// MakeRowsInView divides the scroll value by the row height, which is right only while the bar
	// counts pixels. Per-item scrolling would make it pick the wrong rows.
	setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
	// Without tracking, move events arrive only while a button is held, and hovering a row would
	// not reach HoverItem.
	setMouseTracking(true);

	noSourceTipsLabel = new QLabel(this);
	noSourceTipsLabel->setObjectName("noSourceTipsLabel");
	noSourceTipsLabel->hide();

	setItemDelegate(new SourceTreeDelegate(this));
	// A style without parent is not deleted with the view.
	auto *proxy = new SourceTreeProxyStyle();
	proxy->setParent(this);
	setStyle(proxy);

	setSelectionMode(QAbstractItemView::ExtendedSelection);
	// Any spacing would shift rows away from multiples of the row height, on which MakeRowsInView
	// relies.
	setSpacing(0);
}

SourceTree::~SourceTree()
{
	// A new group's rename open in a row that goes with the view.
	AbandonGroupNamingWith(OwningMainWindow());
	// Null is accepted here, so no check is needed when no group naming is pending.
	obs_data_release(pendingGroupUndoData);
}

OBSBasic *SourceTree::AnyMainWindow()
{
	return main_window();
}

OBSBasic *SourceTree::MainWindow() const
{
	for (QObject *up = parent(); up; up = up->parent())
		if (auto *main = qobject_cast<OBSBasic *>(up))
			return main;
	return AnyMainWindow();
}

void SourceTree::SetScene(obs_scene_t *scene)
{
	// obs_source_get_weak_source returns a new reference, which the auto-release wrapper drops
	// after fallbackScene has taken its own. Being weak, it does not keep the scene alive; a null
	// scene empties it.
	OBSWeakSourceAutoRelease weak = scene ? obs_source_get_weak_source(obs_scene_get_source(scene)) : nullptr;
	fallbackScene = weak.Get();
	RefreshItems();
}

// A main window takes precedence, even if it has no current scene; fallbackScene is read only
// without one. There the scene gets its own reference before the source's is released on return,
// and a scene destroyed meanwhile gives null.
OBSSceneAutoRelease SourceTree::CurrentSceneRef() const
{
	if (OBSBasic *main = MainWindow())
		return main->GetCurrentScene();
	OBSSourceAutoRelease source = obs_weak_source_get_source(fallbackScene);
	obs_scene_t *shown = obs_scene_from_source(source);
	return OBSSceneAutoRelease(shown ? obs_scene_get_ref(shown) : nullptr);
}

obs_scene_t *SourceTree::scene() const
{
	OBSSceneAutoRelease current = CurrentSceneRef();
	return current.Get();
}

SourceTreeItem *SourceTree::MadeRowWidget(int row) const
{
	return qobject_cast<SourceTreeItem *>(indexWidget(stm->index(row, 0)));
}

SourceTreeItem *SourceTree::RowWidget(int row) const
{
	if (SourceTreeItem *made = MadeRowWidget(row))
		return made;
	if (row < 0 || row >= stm->items.size())
		return nullptr;
	// MakeRow indexes the item list directly, so the range check has to come first. The cast
	// allows a const lookup to make the widget on demand.
	const_cast<SourceTree *>(this)->MakeRow(row);
	return MadeRowWidget(row);
}

int SourceTree::RowHeight() const
{
	return vto_calc_size(this, QSize(0, 40)).height();
}

void SourceTree::MakeRow(int row)
{
	obs_sceneitem_t *item = stm->items[row];
	CreateRowWidget(stm->index(row, 0), item);
	// A group row made after the rebuild takes the mark the rebuild gives.
	SourceTreeItem *made = MadeRowWidget(row);
	if (made && vto_is_dual_output_on() && obs_sceneitem_is_group(item))
		made->MarkSelected(stm->DualGroupSelected(item) || obs_sceneitem_selected(item), OBSSceneItem(item),
				   true);
}

void SourceTree::MakeRowsInView()
{
	const int count = static_cast<int>(stm->items.size());
	const int height = std::max(1, RowHeight());
	if (count == 0)
		return;
	// Rows of one height, scrolled by pixel.
	const int first = std::clamp(verticalScrollBar()->value() / height, 0, count - 1);
	// The extra row covers a partly visible one at the bottom. With 40-pixel rows, a 100-pixel
	// viewport and a scroll value of 79, first is 1 and last is 1 + 2 + 1 = 4; pixels 79 to 178 do
	// reach into row 4, which starts at 160.
	const int last = std::min(count - 1, first + viewport()->height() / height + 1);
	for (int i = first; i <= last; ++i)
		if (!MadeRowWidget(i))
			MakeRow(i);
}

void SourceTree::updateGeometries()
{
	QListView::updateGeometries();
	MakeRowsInView();
}

void SourceTree::resizeEvent(QResizeEvent *event)
{
	QListView::resizeEvent(event);
	MakeRowsInView();
}

void SourceTree::Add(obs_sceneitem_t *item)
{
	stm->Add(item);
}

// The fallback scene goes too, so without a main window a later CurrentSceneRef returns null.
void SourceTree::Clear()
{
	fallbackScene = nullptr;
	stm->Clear();
}

int SourceTree::Count() const
{
	return static_cast<int>(stm->items.size());
}

QList<OBSSceneItem> SourceTree::ItemList() const
{
	return stm->items;
}

bool SourceTree::OnlyGroupsSelected() const
{
	const QModelIndexList rows = selectionModel()->selectedIndexes();
	// std::all_of is true for an empty range, so an empty selection needs its own answer. With
	// dual output on the result is false whatever is selected.
	if (rows.isEmpty() || vto_is_dual_output_on())
		return false;
	return std::all_of(rows.begin(), rows.end(), [this](const QModelIndex &index) {
		return obs_sceneitem_is_group(stm->ItemAt(index.row()));
	});
}

bool SourceTree::OnlyTopLevelSourcesSelected() const
{
	const QModelIndexList rows = selectionModel()->selectedIndexes();
	if (rows.isEmpty())
		return false;
	OBSSceneAutoRelease current = CurrentSceneRef();
	// An item inside a group belongs to the group's own scene, so comparing its scene with the
	// current one rules out group children.
	return std::all_of(rows.begin(), rows.end(), [&](const QModelIndex &index) {
		OBSSceneItem item = stm->ItemAt(index.row());
		return item && !obs_sceneitem_is_group(item) && obs_sceneitem_get_scene(item) == current.Get();
	});
}

void SourceTree::SetSourceIconsVisible(bool visible)
{
	sourceIconsVisible = visible;
	stm->SceneChanged(false);
}

void SourceTree::RefreshIcons()
{
	stm->SceneChanged(false);
}

void SourceTree::CreateRowWidget(const QModelIndex &index, obs_sceneitem_t *item)
{
	auto *row = new SourceTreeItem(this, OBSSceneItem(item));
	++rowsMade;
	// The delegate sizes the row from the widget, which is never shown alone.
	row->setFixedHeight(vto_calc_size(row, QSize(0, 40)).height());
	// Queued delivery runs the slots from the event loop, after the row's emitting code has
	// returned. The OBSSceneItem argument holds a reference that keeps the item alive until then.
	connect(row, &SourceTreeItem::SelectItemChanged, this, &SourceTree::OnSelectItemChanged, Qt::QueuedConnection);
	connect(row, &SourceTreeItem::VisibleItemChanged, this, &SourceTree::OnVisibleItemChanged,
		Qt::QueuedConnection);
	// The view takes ownership of the widget and deletes the one it replaces at this index.
	setIndexWidget(index, row);
}

// Call this before the reset, while indexes still lead to their widgets. A row is skipped if its
// widget shows another item or the item was already taken; skipped widgets stay out of
// keptThroughReset, so the reset deletes them.
QHash<obs_sceneitem_t *, SourceTreeItem *> SourceTree::TakeRowWidgets()
{
	QHash<obs_sceneitem_t *, SourceTreeItem *> taken;
	for (int i = 0; i < stm->items.size(); ++i) {
		SourceTreeItem *row = MadeRowWidget(i);
		obs_sceneitem_t *item = stm->items[i];
		// A rename open in a row ends with the rebuild, as it always has.
		if (!row || row->IsRenaming() || row->GetSceneItem().Get() != item || taken.contains(item))
			continue;
		taken.insert(item, row);
		keptThroughReset.insert(row);
	}
	return taken;
}

// Matches widgets by item, not by row. If A, B, C had widgets and the model now holds C, B, then
// C's goes to row 0, B's to row 1, and A's is left in kept and deleted. The set is cleared first
// because an entry left in it would stop destroyEditor from deleting that widget later.
void SourceTree::RebuildRowWidgets(QHash<obs_sceneitem_t *, SourceTreeItem *> kept)
{
	keptThroughReset.clear();
	stm->RecheckHasGroups(false);
	for (int i = 0; i < stm->items.size(); ++i) {
		if (SourceTreeItem *row = kept.take(stm->items[i])) {
			setIndexWidget(stm->index(i, 0), row);
			row->RefreshRowKind(false);
		} else if (MadeRowWidget(i)) {
			// Called without a reset: the row the view holds is replaced.
			MakeRow(i);
		}
	}
	// The reset made the view let go of these widgets, so nothing else would delete them before
	// the view itself goes.
	for (SourceTreeItem *row : std::as_const(kept)) {
		row->hide();
		row->deleteLater();
	}
	MakeRowsInView();
}

void SourceTree::RefreshRowWidgets(bool force)
{
	for (int i = 0; i < stm->items.size(); ++i)
		if (SourceTreeItem *row = MadeRowWidget(i))
			row->RefreshRowKind(force);
	MakeRowsInView();
}

void SourceTree::ReorderItems()
{
	stm->ReorderItems();
}

void SourceTree::RefreshItems()
{
	stm->SceneChanged();
}

// The item is passed by value and holds a reference, so its source can still be read after the
// model has dropped the row. While saving is deferred, the steps after SaveProject are skipped.
void SourceTree::Remove(OBSSceneItem item, OBSScene scene)
{
	stm->Remove(item);
	OBSBasic *main = MainWindow();
	if (!main)
		return;
	main->SaveProject();
	if (main->IsSaveDeferred())
		return;
	obs_source_t *source = obs_sceneitem_get_source(item);
	main->ClosePropertiesForSource(source);
	main->CloseFiltersForSource(source);
	main->UpdateContextBarDeferred(false);
	blog(LOG_INFO, "User Removed source '%s' (%s) from scene '%s'", obs_source_get_name(source),
	     obs_source_get_id(source), obs_source_get_name(obs_scene_get_source(scene)));
}

// Drops the row only: unlike Remove, it neither saves the project nor closes the source's windows.
void SourceTree::OnSourceItemRemove(qulonglong sceneItemPtr)
{
	stm->Remove(reinterpret_cast<obs_sceneitem_t *>(sceneItemPtr));
}

void SourceTree::OnSelectItemChanged(OBSSceneItem item, bool selected)
{
	emit SelectItemChanged(item, selected);
}

void SourceTree::OnVisibleItemChanged(OBSSceneItem item, bool visible)
{
	emit VisibleItemChanged(item, visible);
}

void SourceTree::updateVerItemIconVisible(OBSSceneItem horItem, OBSSceneItem verItem)
{
	for (int i = 0; i < stm->items.size(); ++i) {
		if (stm->items[i].Get() == horItem.Get()) {
			updateVisibleIcon(i, horItem, verItem);
			return;
		}
	}
}

void SourceTree::updateVisIconVisibleWhenDualoutput()
{
	for (int i = 0; i < stm->items.size(); ++i) {
		OBSSceneItem item = stm->items[i];
		if (OBSSceneItem twin = SceneItemPairs::instance()->getMappedSceneItem(item))
			updateVisibleIcon(i, item, twin);
	}
}

// With dual output on, the row counts as visible if either item is: h false and v true give state
// true. With it off, state is h alone.
void SourceTree::updateVisibleIcon(int index, OBSSceneItem horItem, OBSSceneItem verItem)
{
	if (index < 0 || index >= stm->items.size())
		return;
	const bool h = obs_sceneitem_visible(horItem);
	bool v = verItem && vto_sceneitem_visible(verItem);
	bool state = h;
	if (vto_is_dual_output_on()) {
		state = h || v;
	} else if (!h && verItem) {
		// This changes the twin itself, not just its check box: hiding the horizontal item hides
		// the vertical one. It comes before the widget lookup, so it also applies to rows without
		// a widget.
		vto_sceneitem_set_visible(verItem, false);
		v = false;
	}
	// A row not made yet reads the same when it is.
	SourceTreeItem *row = MadeRowWidget(index);
	if (!row)
		return;
	row->horVisibleBox->setChecked(h);
	row->verVisibleBox->setChecked(v);
	row->visibleBox->setChecked(state);
	row->UpdateIcon(state);
	row->UpdateNameColor(row->selected, state);
}

// Makes the row's widget if needed, so a row out of view can be renamed. False means the index is
// out of range, no widget could be had or a rename is already open there.
bool SourceTree::Edit(int idx)
{
	if (idx < 0 || idx >= Count())
		return false;
	SourceTreeItem *row = RowWidget(idx);
	if (!row || row->IsRenaming())
		return false;
	row->EnterEditMode();
	edit(stm->index(idx, 0));
	return true;
}

// A null item, or a group with dual output on, leaves the current highlight as it was. The
// vertical preview is updated only if hasReferenceSceneName is false for the twin; a missing twin
// then clears its highlight.
void SourceTree::HoverItem(obs_sceneitem_t *item)
{
	OBSBasicPreview *preview = OBSBasicPreview::Instance();
	if (!item)
		return;
	if (!vto_is_dual_output_on()) {
		if (preview)
			preview->SetHoveredItems({OBSSceneItem(item)});
		return;
	}
	if (obs_sceneitem_is_group(item))
		return;
	if (preview)
		preview->SetHoveredItems({OBSSceneItem(item)});
	SceneItemPairs *pairs = SceneItemPairs::instance();
	OBSSceneItem twin = pairs->getMappedSceneItem(item);
	OBSBasic *main = MainWindow();
	OBSBasicPreview *vertical = main ? main->VerticalDisplay() : nullptr;
	if (vertical && !pairs->hasReferenceSceneName(twin)) {
		if (twin)
			vertical->SetHoveredItems({twin});
		else
			vertical->SetHoveredItems({});
	}
}

void SourceTree::mouseMoveEvent(QMouseEvent *event)
{
	auto *row = qobject_cast<SourceTreeItem *>(childAt(event->position().toPoint()));
	// childAt returns the innermost widget, such as a check box inside a row, so the search climbs
	// the parents until it meets a row or the view.
	for (QWidget *up = childAt(event->position().toPoint()); up && !row && up != this; up = up->parentWidget())
		row = qobject_cast<SourceTreeItem *>(up);
	QListView::mouseMoveEvent(event);
	if (row)
		HoverItem(row->GetSceneItem());
}

void SourceTree::leaveEvent(QEvent *event)
{
	QWidget::leaveEvent(event);
	if (OBSBasicPreview *preview = OBSBasicPreview::Instance())
		preview->SetHoveredItems({});
	if (vto_is_dual_output_on())
		if (OBSBasic *main = MainWindow(); main && main->VerticalDisplay())
			main->VerticalDisplay()->SetHoveredItems({});
}

void SourceTree::mouseDoubleClickEvent(QMouseEvent *event)
{
	// Double clicks with other buttons are dropped here, so they cannot trigger the view's own
	// double-click handling.
	if (event->button() == Qt::LeftButton)
		QAbstractItemView::mouseDoubleClickEvent(event);
}

// The bottom margin shrinks for a low list: a height of 200 leaves 150 for the text, a height of
// 90 leaves 70.
QRect SourceTree::NoSourcesTipRect() const
{
	const int h = height();
	const int available = h < 100 ? h - 20 : h - 50;
	return {20, 0, width() - 40, available};
}

QString SourceTree::NoSourcesTipText() const
{
	const QRect rect = NoSourcesTipRect();
	const QFontMetrics metrics(font());
	// Four pixels are added per line as spacing. A 260 by 150 rectangle with a font height of 16
	// gives 150 / 20 = 7 lines, so the text is elided at 7 * 260 = 1820 pixels, as if laid out on
	// one line.
	const int lines = rect.height() / (metrics.height() + 4);
	return metrics.elidedText(lookup_text("Velto.NoSources.Label"), Qt::ElideRight, rect.width() * lines);
}

void SourceTree::paintEvent(QPaintEvent *event)
{
	if (!model() || stm->rowCount() > 0) {
		QListView::paintEvent(event);
		return;
	}
	// The painter opens on the viewport, since a scroll area's paint events are for that widget
	// and not the view.
	QPainter painter(viewport());
	painter.setPen(QColor(102, 102, 102, 255));
	painter.setFont(font());
	QTextOption option(Qt::AlignCenter);
	option.setWrapMode(QTextOption::WordWrap);
	painter.drawText(NoSourcesTipRect(), NoSourcesTipText(), option);
}
