/*
 * Builds and runs one row of the sources list, tied to a scene item and, with dual output on, to
 * that item's vertical twin as well. Clicks on the row's boxes change the engine's items, while
 * the handlers for visibility and lock changes put the resulting state back on the boxes.
 * SetStatus decides which buttons show, and the look follows from dynamic properties that the
 * style sheet reads after a repolish. A rename swaps the name label for a line editor and ends
 * through a queued ExitEditMode, which also completes a new group's pending undo entry. Undo
 * entries hold uuids and item ids instead of pointers, and look their targets up again when run.
 */
#include "source-tree-item.hpp"

#include "engine-helpers.hpp"
#include "locale.hpp"
#include "message-boxes.hpp"
#include "picture-guard.hpp"
#include "qt-wrappers.hpp"
#include "source-item-styles.hpp"
#include "source-label.hpp"
#include "source-problems.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"
#include "window-basic-main.hpp"
#include "window-basic-preview.hpp"

#include "scene-item-pairs.hpp"

#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>
#include <obs-compat/obs-compat.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOption>

// Looks up the item paired with this one. The result can be empty, so callers test it before use.
OBSSceneItem twin_of(obs_sceneitem_t *item)
{
	return SceneItemPairs::instance()->getMappedSceneItem(item);
}

namespace {

// A widget not yet polished reads its properties when it first is: a row
// being built is styled once, not once more for every property it sets.
void repolish(QWidget *widget)
{
	if (!widget->testAttribute(Qt::WA_WState_Polished))
		return;
	// Style sheet rules that select on a dynamic property are matched when a widget is polished.
	// Setting the property alone would leave the old look, so the widget is unpolished and
	// polished again.
	widget->style()->unpolish(widget);
	widget->style()->polish(widget);
}

// An empty list clears the hover highlight, and a missing preview is skipped, so callers need not
// test for one.
void set_hovered(OBSBasicPreview *preview, std::vector<OBSSceneItem> items)
{
	if (preview)
		preview->SetHoveredItems(std::move(items));
}

} // namespace

// Made on the viewport, the row is styled once, under the list's sheet, and
// not again when the view adopts it.
SourceTreeItem::SourceTreeItem(SourceTree *tree_, OBSSceneItem item)
	: QWidget(tree_->viewport()), tree(tree_), sceneitem(std::move(item))
{
	// The signal connected below tells only of later changes, so the bar's present state is read
	// here.
	scrollBarShown = tree->sourceScrollBar && tree->sourceScrollBar->isVisible();
	setAttribute(Qt::WA_TranslucentBackground);
	setAttribute(Qt::WA_MouseTracking);
	setMouseTracking(true);
	setProperty("showHandCursor", true);
	connect(tree->sourceScrollBar, &QSourceScrollBar::SourceScrollShow, this, &SourceTreeItem::OnSourceScrollShow);

	obs_source_t *source = obs_sceneitem_get_source(sceneitem);
	const QString name = QString::fromUtf8(obs_source_get_name(source));
	bool visible = obs_sceneitem_visible(sceneitem);
	bool twinVisible = false;
	if (vto_is_dual_output_on()) {
		OBSSceneItem twin = twin_of(sceneitem);
		twinVisible = twin && vto_sceneitem_visible(twin);
		// The overall box is on when either canvas shows the item. An item hidden horizontally but
		// shown vertically gives visible true, with horVisibleBox unchecked and verVisibleBox
		// checked.
		visible = visible || twinVisible;
	}

	horVisibleBox = new QCheckBox(this);
	horVisibleBox->setObjectName("horVisBtnViewCheckbox");
	horVisibleBox->setChecked(obs_sceneitem_visible(sceneitem));
	horVisibleBox->hide();
	verVisibleBox = new QCheckBox(this);
	verVisibleBox->setObjectName("verVisBtnViewCheckbox");
	verVisibleBox->setChecked(twinVisible);
	verVisibleBox->hide();

	topLine = new QLabel(this);
	topLine->setFixedHeight(1);
	bottomLine = new QLabel(this);
	bottomLine->setFixedHeight(1);
	ShowDropLine(0);

	// Each child is made in the row, in the order the layout would have
	// adopted it: one adopted later is styled again under its new parent.
	if (tree->sourceIconsVisible) {
		// Without source icons iconLabel stays null, which SetIconType and the layout code below
		// test for.
		iconLabel = new QLabel(this);
		iconLabel->setObjectName("sourceIconLabel");
		iconLabel->setEnabled(visible);
		iconLabel->setStyleSheet("background: none");
		iconLabel->setProperty("TH_Source_Icon", true);
	}

	nameLabel = new OBSSourceLabel(source, this);
	OBSDataAutoRelease privateSettings = obs_source_get_private_settings(source);
	// The suffix is read once and copied into the lambda, so later renames build their tooltip
	// with the same suffix.
	const QString suffix = QString::fromUtf8(obs_data_get_default_string(privateSettings, "deviceName"));
	connect(nameLabel, &OBSSourceLabel::Renamed, this,
		[this, suffix](const char *renamed) { set_source_name_tooltip(nameLabel, renamed, suffix); });
	set_source_name_tooltip(nameLabel, name, suffix);
	nameLabel->setObjectName("sourceNameLabel");
	nameLabel->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
	nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	nameLabel->setAttribute(Qt::WA_TranslucentBackground);
	nameLabel->setEnabled(visible);

	visibleBox = new QCheckBox(this);
	visibleBox->setProperty("visibilityCheckBox", true);
	visibleBox->setObjectName("sourceIconViewCheckbox");
	visibleBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	visibleBox->setChecked(visible);
	visibleBox->setStyleSheet("background: none");
	visibleBox->setAccessibleName(lookup_text("Basic.Main.Sources.Visibility"));
	visibleBox->setAccessibleDescription(lookup_text("Basic.Main.Sources.VisibilityDescription").arg(name));

	lockBox = new QCheckBox(this);
	lockBox->setProperty("lockCheckBox", true);
	lockBox->setObjectName("sourceLockCheckbox");
	lockBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	lockBox->setChecked(obs_sceneitem_locked(sceneitem));
	lockBox->setStyleSheet("background: none");
	lockBox->setAccessibleName(lookup_text("Basic.Main.Sources.Lock"));
	lockBox->setAccessibleDescription(lookup_text("Basic.Main.Sources.LockDescription").arg(name));

	// The layout owns these gaps once they are added. The pointers are kept because AdjustSpacers
	// resizes them whenever the row's buttons or the scroll bar come and go.
	nameGap = new QSpacerItem(5, 1, QSizePolicy::Minimum, QSizePolicy::Minimum);
	visibleGap = new QSpacerItem(10, 1, QSizePolicy::Minimum, QSizePolicy::Minimum);
	rightGap = new QSpacerItem(20, 1, QSizePolicy::Minimum, QSizePolicy::Minimum);
	horGap = new QSpacerItem(10, 1, QSizePolicy::Minimum, QSizePolicy::Minimum);
	verGap = new QSpacerItem(10, 1, QSizePolicy::Minimum, QSizePolicy::Minimum);

	rowLayout = new QHBoxLayout();
	rowLayout->setContentsMargins(18, 0, 0, 0);
	rowLayout->setSpacing(0);
	if (iconLabel)
		rowLayout->addWidget(iconLabel);
	rowLayout->addWidget(nameLabel);
	rowLayout->addItem(nameGap);
	rowLayout->addWidget(horVisibleBox);
	rowLayout->addItem(horGap);
	rowLayout->addWidget(verVisibleBox);
	rowLayout->addItem(verGap);
	rowLayout->addWidget(visibleBox);
	rowLayout->addItem(visibleGap);
	rowLayout->addWidget(lockBox);
	rowLayout->addSpacing(10);
	// The delete button comes with the first hover, before rightGap.
	rowLayout->addItem(rightGap);

	auto *column = new QVBoxLayout(this);
	column->setContentsMargins(0, 0, 0, 0);
	column->setSpacing(0);
	column->addWidget(topLine);
	column->addLayout(rowLayout);
	column->addWidget(bottomLine);

	OBSDataAutoRelease itemSettings = obs_sceneitem_get_private_settings(sceneitem);
	int style = 0;
	QString colour;
	item_color_choice(static_cast<int>(obs_data_get_int(itemSettings, "color-preset")),
			  QString::fromUtf8(obs_data_get_string(itemSettings, "color")), style, colour);
	// This must come after the layout is built: it ends in SetStatus, which resizes the gaps and
	// invalidates rowLayout.
	ApplyItemColorStyle(style, colour);

	UpdateIcon(visible);
	RefreshRowKind(false);
	RefreshProblem();
	// The updated source arrives as a number and is only compared with this row's source, never
	// turned back into a pointer. With the row as context object, the connection ends when the row
	// is destroyed.
	connect(PictureGuard::instance(), &PictureGuard::sourceUpdated, this, [this](quintptr updated) {
		if (sceneitem && quintptr(obs_sceneitem_get_source(sceneitem)) == updated)
			RefreshProblem();
	});

	// The boxes are connected by clicked, which setChecked does not emit. The visibility and lock
	// handlers can therefore set a box from the engine's state without running these slots and
	// adding another undo entry.
	connect(visibleBox, &QCheckBox::clicked, this, &SourceTreeItem::OverallVisibilityClicked, Qt::DirectConnection);
	connect(horVisibleBox, &QCheckBox::clicked, this, &SourceTreeItem::HorizontalVisibilityClicked,
		Qt::DirectConnection);
	connect(verVisibleBox, &QCheckBox::clicked, this, &SourceTreeItem::VerticalVisibilityClicked,
		Qt::DirectConnection);
	connect(lockBox, &QCheckBox::clicked, this, &SourceTreeItem::LockClicked, Qt::DirectConnection);

	// Selection is marked after visibleBox has its state, because MarkSelected reads that box to
	// choose the icon and the name colour.
	MarkSelected(ResolveSelected(obs_sceneitem_selected(sceneitem)), sceneitem, true);
	SetStatus("normal");
}

SourceTreeItem::~SourceTreeItem()
{
	// An editor still open is deleted while the row is whole. After a finished rename the pointer
	// is null and this does nothing.
	delete editor;
}

// Sorts the row into group, item of the shown scene, or item inside a group, and rebuilds what
// stands at its left edge. With force set, the lead is rebuilt even when the kind has not changed.
void SourceTreeItem::RefreshRowKind(bool force)
{
	if (!sceneitem)
		return;
	int newKind = KindSubItem;
	if (obs_sceneitem_is_group(sceneitem)) {
		newKind = KindGroup;
	} else {
		OBSSceneAutoRelease current = tree->CurrentSceneRef();
		// An item inside a group belongs to the group's inner scene, not to the scene on show, so
		// comparing the two scenes tells the kinds apart. When no scene is current, an item that
		// is no group stays a sub item.
		if (obs_sceneitem_get_scene(sceneitem) == current.Get())
			newKind = KindItem;
	}
	if (!force && newKind == kind)
		return;

	if (leadSpacer) {
		// removeItem only takes the spacer out of the layout and hands ownership back, so it has
		// to be deleted here.
		rowLayout->removeItem(leadSpacer);
		delete leadSpacer;
		leadSpacer = nullptr;
	}
	if (kind == KindGroup && expandBox) {
		rowLayout->removeWidget(expandBox);
		// removeWidget leaves the box a child of the row, so it must be deleted too. deleteLater
		// lets a signal the box may still be delivering finish first.
		expandBox->deleteLater();
		expandBox = nullptr;
		rowLayout->setContentsMargins(18, 0, 0, 0);
	}

	kind = newKind;
	if (kind == KindItem || kind == KindSubItem) {
		// With the left margin of 18, an item's content starts at 18 + 3 = 21 and a sub item's at
		// 18 + 16 = 34, which indents a group's children by 13 pixels.
		leadSpacer = new QSpacerItem(kind == KindItem ? 3 : 16, 1, QSizePolicy::Minimum, QSizePolicy::Minimum);
		rowLayout->insertItem(0, leadSpacer);
	} else {
		expandBox = new QCheckBox();
		expandBox->setProperty("sourceTreeSubItem", true);
		expandBox->setObjectName("expandSubItem");
		expandBox->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
		rowLayout->insertWidget(0, expandBox);
		// A group row takes a margin of 7 instead of 18 to make room for the expand box. The
		// branch above restores 18 when the row stops being a group.
		rowLayout->setContentsMargins(7, 0, 0, 0);
		OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(sceneitem);
		const bool blocked = expandBox->blockSignals(true);
		// Checked means collapsed. The stored state is set before toggled is connected, so
		// building the row does not run ExpandClicked and change the list's rows.
		expandBox->setChecked(obs_data_get_bool(settings, "collapsed"));
		expandBox->blockSignals(blocked);
		// This box uses toggled, not clicked, so that the toggle() call made by a double click
		// also reaches ExpandClicked.
		connect(expandBox, &QCheckBox::toggled, this, &SourceTreeItem::ExpandClicked);
	}
}

// The label is made when a source first has a problem and is only hidden once the problem is gone,
// so rows that never have one carry no extra widget. A row without an item counts as having no
// problem.
void SourceTreeItem::RefreshProblem()
{
	const QString problem = sceneitem ? source_problem(obs_sceneitem_get_source(sceneitem)) : QString();
	if (problem.isEmpty() && !problemLabel)
		return;
	if (!problemLabel) {
		problemLabel = new QLabel(this);
		problemLabel->setObjectName(QStringLiteral("sourceProblemLabel"));
		rowLayout->insertWidget(rowLayout->indexOf(nameLabel) + 1, problemLabel);
	}
	problemLabel->setToolTip(problem);
	problemLabel->setAccessibleName(problem);
	problemLabel->setVisible(!problem.isEmpty());
}

// Drops the row's hold on its scene item while the widget may live on. The visibility and lock
// click handlers test for the empty item and then do nothing.
void SourceTreeItem::Clear()
{
	sceneitem = nullptr;
}

// "normal" hides the row's buttons, and any other status shows them. The horizontal and vertical
// boxes also need dual output, which is asked for on each call, so a switch of mode shows at the
// next status change.
void SourceTreeItem::SetStatus(const char *status)
{
	const bool normal = qstrcmp(status, "normal") == 0;
	buttonsHidden = normal;
	const bool dual = vto_is_dual_output_on();
	if (!normal)
		MakeDeleteButton();
	horVisibleBox->setVisible(!normal && dual);
	verVisibleBox->setVisible(!normal && dual);
	if (deleteButton)
		deleteButton->setVisible(!normal);
	visibleBox->setVisible(!normal);
	lockBox->setVisible(!normal);
	// buttonsHidden must already be set, since AdjustSpacers picks its sizes by it.
	AdjustSpacers();
	setProperty("status", status);
	repolish(this);
}

// Made when the row first shows its buttons: its sheet's four pictures are
// loaded when it is styled, and a loaded collection's rows mostly never are
// hovered.
void SourceTreeItem::MakeDeleteButton()
{
	if (deleteButton)
		return;
	deleteButton = new QPushButton(this);
	deleteButton->setObjectName("sourceIconDeleteBtn");
	deleteButton->hide();
	rowLayout->insertWidget(rowLayout->indexOf(rightGap), deleteButton);
	// Tab reaches it right after the lock, where it stands.
	setTabOrder(lockBox, deleteButton);
	connect(deleteButton, &QPushButton::clicked, this, &SourceTreeItem::DeleteClicked, Qt::DirectConnection);
}

// Sizes the gaps for three cases: buttons hidden, buttons shown with dual output, and buttons
// shown without it. In the dual case a row 240 wide gets a right gap of 15 even without a scroll
// bar, while one 260 wide gets 30.
void SourceTreeItem::AdjustSpacers()
{
	const auto size = [](QSpacerItem *gap, int w, int h) {
		gap->changeSize(w, h, QSizePolicy::Minimum, QSizePolicy::Minimum);
	};
	if (buttonsHidden) {
		size(nameGap, 0, 0);
		size(visibleGap, 0, 0);
		size(rightGap, scrollBarShown ? 10 : 20, 1);
	} else if (vto_is_dual_output_on()) {
		size(nameGap, 0, 0);
		size(visibleGap, 10, 1);
		size(horGap, 10, 1);
		size(verGap, 10, 1);
		size(rightGap, (scrollBarShown || width() < 250) ? 15 : 30, 1);
	} else {
		size(nameGap, 5, 1);
		size(visibleGap, 10, 1);
		size(horGap, 0, 0);
		size(verGap, 0, 0);
		size(rightGap, scrollBarShown ? 15 : 30, 1);
	}
	// changeSize does not tell the layout about the new size, so without this the row would keep
	// its old arrangement.
	rowLayout->invalidate();
}

void SourceTreeItem::OnSourceScrollShow(bool isShow)
{
	scrollBarShown = isShow;
	AdjustSpacers();
}

QSize SourceTreeItem::NameGapSize() const
{
	return nameGap->sizeHint();
}

QSize SourceTreeItem::RightGapSize() const
{
	return rightGap->sizeHint();
}

QSize SourceTreeItem::LeadGapSize() const
{
	// Group rows have an expand box instead of a lead spacer and return an invalid QSize of -1 by
	// -1, not a zero size.
	return leadSpacer ? leadSpacer->sizeHint() : QSize();
}

int SourceTreeItem::LeftMargin() const
{
	return rowLayout->contentsMargins().left();
}

// Replaces the row's whole style sheet, then goes back to the normal status, so the buttons are
// hidden as well.
void SourceTreeItem::ApplyItemColorStyle(int style, const QString &colour)
{
	setStyleSheet(item_color_style_sheet(style, colour));
	SetStatus("normal");
}

void SourceTreeItem::SetIconType(const QString &type)
{
	if (!iconLabel)
		return;
	iconLabel->setProperty("type", type);
	repolish(iconLabel);
}

// Visibility comes from the caller but selection from the selected member, so that member must be
// up to date before this is called. A row without an item or a source id keeps its icon.
void SourceTreeItem::UpdateIcon(bool visible)
{
	obs_source_t *source = sceneitem ? obs_sceneitem_get_source(sceneitem) : nullptr;
	const char *id = source ? obs_source_get_id(source) : nullptr;
	if (!id)
		return;
	SetIconType(source_icon_type_value(visible, selected, id, obs_source_get_icon_type(id)));
}

void SourceTreeItem::UpdateNameColor(bool selected_, bool visible)
{
	nameLabel->setProperty("status", source_name_status_value(visible, selected_));
	repolish(nameLabel);
}

// Answers how the row should look, not what the engine has selected. With dual output on, the
// stored group flag wins outright; otherwise the row counts as selected when either it or its twin
// is. An unselected item with a selected twin gives true, and with dual output off select comes
// back unchanged.
bool SourceTreeItem::ResolveSelectedFor(obs_sceneitem_t *item, bool select)
{
	if (!vto_is_dual_output_on() || !item)
		return select;
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	if (obs_data_get_bool(settings, "groupSelectedWithDualOutput"))
		return true;
	OBSSceneItem twin = twin_of(item);
	return select || (twin && obs_sceneitem_selected(twin));
}

// Changes only the row's look and, with notify, tells listeners; it does not select anything in
// the engine. The item passed on need not be the row's own: verItemSelect hands in the vertical
// one.
void SourceTreeItem::MarkSelected(bool select, OBSSceneItem item, bool notify)
{
	// Set first, because UpdateIcon reads it.
	selected = select;
	const bool v = visibleBox->isChecked();
	UpdateIcon(v);
	UpdateNameColor(select, v);
	if (notify)
		emit SelectItemChanged(item, select);
}

void SourceTreeItem::DeferMainWindowRefresh()
{
	// The lambda takes the view instead of the row, and asks for the main window only when it
	// runs, as there may be none by then.
	SourceTree *view = tree;
	vto_async_call(this, [view] {
		if (OBSBasic *main = view->MainWindow()) {
			main->UpdateContextBarDeferred(false);
			main->RefreshEditMenu();
		}
	});
}

void SourceTreeItem::Select()
{
	tree->SelectItem(sceneitem, true);
	DeferMainWindowRefresh();
}

void SourceTreeItem::Deselect()
{
	tree->SelectItem(sceneitem, false);
	DeferMainWindowRefresh();
}

// Selects an item of the vertical canvas, which has its own place in the scene but shares the row
// of its horizontal partner. That row is found by comparing item pointers, and without a partner
// no row is marked.
void SourceTreeItem::verItemSelect(OBSSceneItem verItem, bool select)
{
	tree->SelectItem(verItem, select);
	OBSSceneItem hor = SceneItemPairs::instance()->getHorizontalSceneItem(verItem);
	SourceTreeModel *model = tree->GetStm();
	for (int i = 0; hor && i < model->items.size(); ++i) {
		if (model->items[i].Get() != hor.Get())
			continue;
		if (auto *row = qobject_cast<SourceTreeItem *>(tree->indexWidget(model->index(i, 0))))
			row->MarkSelected(select || obs_sceneitem_selected(row->sceneitem), verItem, true);
		break;
	}
	DeferMainWindowRefresh();
}

void SourceTreeItem::SetGroupSelectedWithDualOutput(bool select)
{
	SourceTreeModel *model = tree->GetStm();
	for (int i = 0; i < model->items.size(); ++i) {
		auto *row = qobject_cast<SourceTreeItem *>(tree->indexWidget(model->index(i, 0)));
		if (!row || row->sceneitem.Get() != sceneitem.Get())
			continue;
		OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(sceneitem);
		// The flag is stored with the item, where ResolveSelectedFor reads it, so a row built
		// later for this group is marked as selected too.
		obs_data_set_bool(settings, "groupSelectedWithDualOutput", select);
		row->MarkSelected(select, sceneitem, true);
		tree->SetRowSelected(i, select);
	}
}

// Adds the undo entry for a visibility change the caller has already made, so nothing is applied
// here. For an item inside a group, the scene recorded is the group's inner one.
void record_item_visibility_undo(OBSBasic *main, obs_sceneitem_t *item, bool visible, bool withTwin)
{
	if (!main || !item)
		return;
	obs_source_t *sceneSource = obs_scene_get_source(obs_sceneitem_get_scene(item));
	const int64_t id = obs_sceneitem_get_id(item);
	const std::string uuid = obs_source_get_uuid(sceneSource);
	// Names kept in the item's private settings win over those of the engine's sources. They serve
	// only the entry's text; the lookup on undo goes by uuid and id.
	QString sourceName = private_string(item, "referenceGroupName");
	if (sourceName.isEmpty())
		sourceName = QString::fromUtf8(obs_source_get_name(obs_sceneitem_get_source(item)));
	QString sceneName = private_string(item, "sceneName");
	if (sceneName.isEmpty())
		sceneName = QString::fromUtf8(obs_source_get_name(sceneSource));

	// Runs on undo and on redo. The captured id and the uuid given as data find the item afresh,
	// so an item or scene that has gone meanwhile turns the step into a no-op instead of leaving a
	// dangling pointer.
	auto apply = [id, withTwin](const std::string &data, bool value) {
		OBSSourceAutoRelease source = obs_get_source_by_uuid(data.c_str());
		obs_scene_t *scene = obs_scene_from_source(source);
		// The source of a group's inner scene is not a scene source, so the first lookup gives
		// null for items inside a group.
		if (!scene)
			scene = obs_group_from_source(source);
		obs_sceneitem_t *found = scene ? obs_scene_find_sceneitem_by_id(scene, id) : nullptr;
		if (!found)
			return;
		obs_sceneitem_set_visible(found, value);
		if (withTwin)
			if (OBSSceneItem twin = twin_of(found))
				vto_sceneitem_set_visible(twin, value);
	};
	const char *key = visible ? "Undo.ShowSceneItem" : "Undo.HideSceneItem";
	// Undo applies the opposite of the recorded value and redo the value itself. Hiding an item
	// records visible as false, so undo shows it and redo hides it again. Both get the same uuid
	// as data.
	main->UndoStack().add_action(
		lookup_text(key).arg(sourceName, sceneName),
		[apply, visible](const std::string &data) { apply(data, !visible); },
		[apply, visible](const std::string &data) { apply(data, visible); }, uuid, uuid, false);
}

// Sets both canvases to the same state and records them as one entry, so a single undo step covers
// the twin too.
void SourceTreeItem::OverallVisibilityClicked(bool visible)
{
	if (!sceneitem)
		return;
	{
		// Holds back only signals the row itself emits while the items change. The inner scope
		// ends the blocking before the undo entry is made.
		const QSignalBlocker blocker(this);
		obs_sceneitem_set_visible(sceneitem, visible);
		if (OBSSceneItem twin = twin_of(sceneitem))
			vto_sceneitem_set_visible(twin, visible);
	}
	record_item_visibility_undo(tree->MainWindow(), sceneitem, visible, true);
}

void SourceTreeItem::HorizontalVisibilityClicked(bool visible)
{
	if (!sceneitem)
		return;
	{
		const QSignalBlocker blocker(this);
		obs_sceneitem_set_visible(sceneitem, visible);
	}
	record_item_visibility_undo(tree->MainWindow(), sceneitem, visible, false);
}

// Without a twin there is nothing to change. The entry is made for the twin itself, with withTwin
// false, so undoing it leaves the horizontal item alone.
void SourceTreeItem::VerticalVisibilityClicked(bool visible)
{
	OBSSceneItem twin = sceneitem ? twin_of(sceneitem) : OBSSceneItem();
	if (!twin)
		return;
	{
		const QSignalBlocker blocker(this);
		vto_sceneitem_set_visible(twin, visible);
	}
	record_item_visibility_undo(tree->MainWindow(), twin, visible, false);
}

// Brings the row in line with a changed horizontal item. The overall box shows either canvas:
// hiding horizontally while the twin is visible unchecks horVisibleBox but leaves visibleBox, the
// icon and the name looking visible.
void SourceTreeItem::HorVisibilityChanged(bool visible)
{
	tree->OnVisibleItemChanged(sceneitem, visible);
	horVisibleBox->setChecked(visible);
	bool combined = visible;
	if (vto_is_dual_output_on())
		if (OBSSceneItem twin = twin_of(sceneitem))
			combined = visible || vto_sceneitem_visible(twin);
	visibleBox->setChecked(combined);
	UpdateIcon(combined);
	UpdateNameColor(selected, combined);
}

// The mirror case for the vertical item, where the horizontal item's state is the one asked for.
void SourceTreeItem::VerVisibilityChanged(bool visible)
{
	verVisibleBox->setChecked(visible);
	bool combined = visible;
	if (vto_is_dual_output_on() && sceneitem)
		combined = visible || obs_sceneitem_visible(sceneitem);
	visibleBox->setChecked(combined);
	UpdateIcon(combined);
	UpdateNameColor(selected, combined);
}

// The twin follows the lock whether or not dual output is on. Unlike a visibility click, a lock
// click adds no undo entry.
void SourceTreeItem::LockClicked(bool locked)
{
	if (!sceneitem)
		return;
	const QSignalBlocker blocker(this);
	obs_sceneitem_set_locked(sceneitem, locked);
	if (OBSSceneItem twin = twin_of(sceneitem))
		obs_sceneitem_set_locked(twin, locked);
}

void SourceTreeItem::LockedChanged(bool locked)
{
	lockBox->setChecked(locked);
	if (OBSBasic *main = tree->MainWindow())
		main->RefreshEditMenu();
}

void SourceTreeItem::DeleteClicked()
{
	if (OBSBasic *main = tree->MainWindow())
		main->DeleteSceneItem(sceneitem);
}

void SourceTreeItem::EnterEditMode()
{
	// Set before anything else: while it holds, pressing, releasing or entering the row does not
	// bring the buttons back beside the editor.
	editing = true;
	SetStatus("normal");
	setFocusPolicy(Qt::StrongFocus);
	rowLayout->removeWidget(nameLabel);
	obs_source_t *source = obs_sceneitem_get_source(sceneitem);
	editor = new QLineEdit(QString::fromUtf8(obs_source_get_name(source)));
	editor->selectAll();
	editor->installEventFilter(this);
	editor->setObjectName("sourceRenameEditor");
	rowLayout->insertWidget(2, editor);
	// Focus given to the row goes on to the editor, so typing lands there.
	setFocusProxy(editor);
}

bool SourceTreeItem::eventFilter(QObject *object, QEvent *event)
{
	if (!editor || object != editor)
		return false;
	if (is_escape_key_press(event)) {
		// The exit is queued because it removes this filter and discards the editor, which is
		// still in the middle of handling the key. Returning true keeps the key from going any
		// further.
		QMetaObject::invokeMethod(this, "ExitEditMode", Qt::QueuedConnection, Q_ARG(bool, false));
		return true;
	}
	if (is_edit_commit_key(event)) {
		QMetaObject::invokeMethod(this, "ExitEditMode", Qt::QueuedConnection, Q_ARG(bool, true));
		return true;
	}
	return false;
}

// Ends the edit first, so that a new group's backup already holds its final name. A pending group
// naming is finished even after Escape or a refused name, since the undo stack stays suspended
// until that happens.
void SourceTreeItem::ExitEditMode(bool save)
{
	editing = false;
	ExitEditModeInternal(save);
	if (tree->IsGroupNamingPending())
		tree->FinishGroupNaming(QString::fromStdString(newName), sceneitem);
}

void SourceTreeItem::ExitEditModeInternal(bool save)
{
	// A second queued exit finds no editor and stops here.
	if (!editor)
		return;
	// simplified() trims the ends and folds runs of white space, so "  My   cam " becomes "My
	// cam". The text is kept even when it is not saved, because ExitEditMode passes it on for the
	// group's entry.
	newName = editor->text().simplified().toStdString();

	// The label is back and the editor gone before any message box opens, so the row is already
	// out of edit mode while the user reads it.
	setFocusProxy(nullptr);
	rowLayout->removeWidget(editor);
	editor->removeEventFilter(this);
	editor->deleteLater();
	editor = nullptr;
	setFocusPolicy(Qt::NoFocus);
	rowLayout->insertWidget(2, nameLabel);

	if (!save)
		return;
	OBSBasic *main = tree->MainWindow();
	if (newName.empty()) {
		message_box_information(main, lookup_text("Alert.Title"), lookup_text("NoNameEntered.Text"));
		return;
	}
	obs_source_t *source = sceneitem ? obs_sceneitem_get_source(sceneitem) : nullptr;
	const char *current = source ? obs_source_get_name(source) : nullptr;
	// An unchanged name ends here, before the check for existing names would find the source
	// itself and report a clash.
	if (!current || newName == current)
		return;
	if (OBSSourceAutoRelease existing = obs_get_source_by_name(newName.c_str())) {
		message_box_information(main, lookup_text("Alert.Title"), lookup_text("NameExists.Text"));
		return;
	}

	const QSignalBlocker blocker(this);
	// A copy is needed because current points at the source's own string, which does not outlive
	// the rename below.
	const std::string prevName = current;
	OBSSceneAutoRelease scene = tree->CurrentSceneRef();
	const std::string sceneUuid = scene ? obs_source_get_uuid(obs_scene_get_source(scene)) : "";
	// The undo stack may keep the closures for long, so the window is held by a pointer that turns
	// null when it is destroyed.
	const QPointer<OBSBasic> window = main;
	// Makes one step of the entry: it takes the name now and the source's uuid when run. For "Cam"
	// renamed to "Camera", undo is renameTo("Cam") and redo renameTo("Camera"). The uuid still
	// finds the source when its name has changed, and the step then returns to the scene that was
	// current during the rename.
	auto renameTo = [sceneUuid, window](const std::string &name) {
		return [name, sceneUuid, window](const std::string &uuid) {
			OBSSourceAutoRelease renamed = obs_get_source_by_uuid(uuid.c_str());
			if (renamed)
				obs_source_set_name(renamed, name.c_str());
			OBSSourceAutoRelease sceneSource = obs_get_source_by_uuid(sceneUuid.c_str());
			if (window && sceneSource)
				window->SetCurrentScene(OBSSource(sceneSource.Get()), true);
		};
	};
	const std::string uuid = obs_source_get_uuid(source);
	if (main)
		main->UndoStack().add_action(lookup_text("Undo.Rename").arg(QString::fromStdString(newName)),
					     renameTo(prevName), renameTo(newName), uuid, uuid, false);
	// The rename itself is done here, outside the undo entry, so it also takes place when there is
	// no main window.
	obs_source_set_name(source, newName.c_str());
}

// Marks where a dragged row would land: 1 draws the line above, 2 below, 0 neither, and any other
// value leaves both as they are. The lines keep their one pixel of height even when transparent,
// so rows do not shift.
void SourceTreeItem::ShowDropLine(int position)
{
	static const QString transparent = QStringLiteral("background: transparent;");
	static const QString yellow = QStringLiteral("background:") + "#effc35" + ";";
	switch (position) {
	case 0:
		topLine->setStyleSheet(transparent);
		bottomLine->setStyleSheet(transparent);
		break;
	case 1:
		bottomLine->setStyleSheet(transparent);
		topLine->setStyleSheet(yellow);
		break;
	case 2:
		topLine->setStyleSheet(transparent);
		bottomLine->setStyleSheet(yellow);
		break;
	default:
		break;
	}
}

void SourceTreeItem::mousePressEvent(QMouseEvent *event)
{
	QWidget::mousePressEvent(event);
	pressed = true;
	if (!editing)
		SetStatus("pressed");
}

void SourceTreeItem::mouseReleaseEvent(QMouseEvent *event)
{
	QWidget::mouseReleaseEvent(event);
	if (!editing)
		SetStatus("hover");
}

void SourceTreeItem::mouseDoubleClickEvent(QMouseEvent *event)
{
	QWidget::mouseDoubleClickEvent(event);
	// Only group rows have an expand box, so a double click folds or unfolds a group and opens the
	// properties of any other source that has some.
	if (expandBox) {
		expandBox->toggle();
		return;
	}
	obs_source_t *source = sceneitem ? obs_sceneitem_get_source(sceneitem) : nullptr;
	OBSBasic *main = tree->MainWindow();
	if (source && main && obs_source_configurable(source))
		main->OpenSourceProperties(source, false);
}

void SourceTreeItem::enterEvent(QEnterEvent *event)
{
	QWidget::enterEvent(event);
	if (!editing)
		SetStatus("hover");
	tree->HoverItem(sceneitem);
}

void SourceTreeItem::leaveEvent(QEvent *event)
{
	QWidget::leaveEvent(event);
	// No test for editing is needed here, since "normal" is also the status an edit runs in.
	SetStatus("normal");
	// Empty lists clear the highlight in both previews, the horizontal and the vertical one.
	set_hovered(OBSBasicPreview::Instance(), {});
	if (OBSBasic *main = tree->MainWindow())
		set_hovered(main->VerticalDisplay(), {});
}

void SourceTreeItem::paintEvent(QPaintEvent *event)
{
	QStyleOption option;
	option.initFrom(this);
	QPainter painter(this);
	// A QWidget subclass does not draw its style sheet's background and border by itself, so the
	// row's colours would not appear without this call.
	style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
	// The painter is closed before the base class handles the event, so that two painters are
	// never active on the row at once.
	painter.end();
	QWidget::paintEvent(event);
}

void SourceTreeItem::resizeEvent(QResizeEvent *event)
{
	QWidget::resizeEvent(event);
}
