/*
 * Shows a list of records as tiles in a scrolling flow layout and passes what the user does with
 * them to the enclosing picker. setItems matches tiles to records by position, taking tiles from
 * the shared pool and returning surplus ones. The selection is kept as an item id apart from the
 * tiles, so it survives a reload. Clicks and deletions start at a tile's signal, go through checks
 * or a question here, and end in a call on the picker or the file manager, which is looked up
 * through the parent chain each time.
 */
#include "VTOImageListView.h"

#include "VTOMotionAddButton.h"
#include "VTOMotionFileManager.h"
#include "VTOMotionImageListView.h"
#include "VTOMotionItemView.h"
#include "VTOVirtualBgManager.h"

#include "flow-layout.hpp"
#include "locale.hpp"
#include "main/studio-window-calls.hpp"

#include <host-api/live-controls.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QWidget *imageListAlertParent()
{
	return studio_properties_window();
}

} // namespace

VTOImageListView::VTOImageListView(QWidget *parent) : QFrame(parent)
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOImageListView"));
	resize(506, 363);
	setCursor(Qt::ArrowCursor);
	setLineWidth(0);
	setWindowTitle(lookup_text("Frame"));
	verticalLayout_ = new QVBoxLayout(this);
	verticalLayout_->setSpacing(0);
	verticalLayout_->setContentsMargins(0, 0, 0, 0);

	scrollArea_ = new QScrollArea(this);
	scrollArea_->setObjectName(QStringLiteral("MotionScrollArea"));
	scrollArea_->setAttribute(Qt::WA_TabletTracking);
	scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Expanding);
	policy.setHeightForWidth(scrollArea_->sizePolicy().hasHeightForWidth());
	scrollArea_->setSizePolicy(policy);
	// Lets the content follow the viewport's width, so the flow layout can wrap its rows anew.
	scrollArea_->setWidgetResizable(true);
	verticalLayout_->addWidget(scrollArea_);

	content_ = new QWidget();
	content_->setObjectName(QStringLiteral("widgetContent"));
	content_->setMouseTracking(true);
	// Resizes of the content arrive in eventFilter, which updates the tiles' close buttons.
	content_->installEventFilter(this);
	auto *contentLayout = new QVBoxLayout(content_);
	contentLayout->setSpacing(0);
	contentLayout->setContentsMargins(0, 0, 0, 0);

	flowLayout_ = new FlowLayout(0, 0, 0);
	flowLayout_->SetHideNewItems(false);
	flowLayout_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	flowLayout_->setContentsMargins(0, 0, 0, 0);
	contentLayout->addLayout(flowLayout_);

	deleteAllBar_ = new QWidget(content_);
	deleteAllBar_->setObjectName(QStringLiteral("deleteAllWidget"));
	auto *deleteAllLayout = new QHBoxLayout(deleteAllBar_);
	deleteAllLayout->setContentsMargins(0, 0, 0, 0);
	deleteAllLayout->setSpacing(0);
	auto *deleteAll = new QPushButton(lookup_text("virtual.mylist.deleteAll.tip"), deleteAllBar_);
	deleteAll->setObjectName(QStringLiteral("deleteAllBtn"));
	deleteAll->setCursor(Qt::PointingHandCursor);
	deleteAllLayout->addWidget(deleteAll, 0, Qt::AlignLeft);
	connect(deleteAll, &QPushButton::clicked, this, &VTOImageListView::deleteAllButtonClicked);
	deleteAllBar_->hide();
	contentLayout->addWidget(deleteAllBar_);
	// The stretch takes the spare height and so keeps the filter row at the bottom when there are
	// few tiles.
	contentLayout->addStretch(10);

	filterRow_ = new QWidget(content_);
	auto *filterLayout = new QHBoxLayout(filterRow_);
	filterLayout->setContentsMargins(0, 30, 0, 30);
	filterLayout->setSpacing(0);
	auto *filter = new QPushButton(lookup_text("Filters"), filterRow_);
	filter->setObjectName(QStringLiteral("previewBtn"));
	filterLayout->addWidget(filter, 0, Qt::AlignLeft);
	connect(filter, &QPushButton::clicked, this, &VTOImageListView::filterButtonClicked);
	contentLayout->addWidget(filterRow_);

	scrollArea_->setWidget(content_);
}

VTOImageListView::~VTOImageListView()
{
	// Pooled tiles outlive every grid: hand them back before the widget
	// tree goes, which would destroy them with it.
	for (VTOMotionItemView *tile : tiles_) {
		flowLayout_->removeWidget(tile);
		VTOMotionItemView::release(tile);
	}
	tiles_.clear();
}

// Walks up the parents at each call, so it stays right if the grid is moved to another parent.
// Gives null outside a picker; callers must check for that.
VTOMotionImageListView *VTOImageListView::findMotionImageListView() const
{
	for (QWidget *w = parentWidget(); w; w = w->parentWidget())
		if (auto *picker = qobject_cast<VTOMotionImageListView *>(w))
			return picker;
	return nullptr;
}

// Needs at least one tile. The tile leaves the layout before it goes back to the pool, so this
// layout no longer arranges a tile that another grid may acquire.
void VTOImageListView::releaseLastTile()
{
	VTOMotionItemView *tile = tiles_.takeLast();
	flowLayout_->removeWidget(tile);
	VTOMotionItemView::release(tile);
}

// Makes tile i show record i. With 5 tiles and 3 records, three tiles are refilled and two
// released; with 3 tiles and 5 records, three are refilled and two acquired. Tiles already here
// keep their signal connections, so only new ones are connected and a click is not handled twice.
void VTOImageListView::setItems(const QList<MotionData> &records)
{
	records_ = records;
	VTOMotionImageListView *picker = findMotionImageListView();
	const bool style = picker && picker->mode() == 1;
	const int n = int(records_.size());
	const int reused = std::min(n, int(tiles_.size()));
	for (int i = 0; i < reused; ++i) {
		const MotionData &md = records_.at(i);
		VTOMotionItemView *tile = tiles_.at(i);
		tile->setItemData(md, style);
		tile->setMotionBadgeHidden(md.type != 1);
		// The mark follows the id, not the position, because a refilled tile may have shown
		// another item before.
		tile->setSelected(md.itemId == selectedId_);
	}
	while (int(tiles_.size()) > n)
		releaseLastTile();
	for (int i = int(tiles_.size()); i < n; ++i) {
		const MotionData &md = records_.at(i);
		VTOMotionItemView *tile = VTOMotionItemView::acquire(md, style);
		tile->clickConnection = connect(tile, &VTOMotionItemView::clicked, this,
						[this](VTOMotionItemView *view) { movieViewClicked(view); });
		tile->deleteConnection = connect(tile, &VTOMotionItemView::deleteFileButtonClicked, this,
						 &VTOImageListView::deleteFileButtonClicked);
		tile->setObjectName(QStringLiteral("movieView"));
		tile->setMotionBadgeHidden(md.type != 1);
		flowLayout_->addWidget(tile);
		// Done once the tile has its object name and its place in the widget tree, as style sheet
		// rules can depend on both.
		vto_flush_style_recursive(tile, -1);
		tile->setSelected(md.itemId == selectedId_);
		tiles_.append(tile);
		tile->show();
	}
	flowLayout_->invalidate();
}

// Drops the first record with this id and refills the grid, so later records move up one tile and
// the last tile is the one released. Unless silent, the picker is told when the id was the
// selected one.
void VTOImageListView::removeItem(const QString &itemId, bool silent)
{
	vto_debug(false, "ss", __FILE__, __LINE__, 1, "delete item: %s", itemId.toUtf8().constData());
	for (int i = 0; i < records_.size(); ++i) {
		if (records_.at(i).itemId == itemId) {
			QList<MotionData> rest = records_;
			rest.removeAt(i);
			setItems(rest);
			break;
		}
	}
	if (!silent && itemId == selectedId_)
		if (VTOMotionImageListView *picker = findMotionImageListView())
			emit picker->setSelectedItemFailed(itemId);
}

// The selected id stays, so a later setItems marks that item again if it is among the new records.
void VTOImageListView::clearItems()
{
	records_.clear();
	while (!tiles_.isEmpty())
		releaseLastTile();
}

VTOMotionItemView *VTOImageListView::findItemView(const QString &itemId) const
{
	for (VTOMotionItemView *tile : tiles_)
		if (tile->motionData().itemId == itemId)
			return tile;
	return nullptr;
}

// Remembers the id even when no tile shows it yet: the result is then false, and setItems marks
// the tile once its record arrives.
bool VTOImageListView::selectItem(const QString &itemId)
{
	if (VTOMotionItemView *marked = findItemView(selectedId_))
		marked->setSelected(false);
	selectedId_ = itemId;
	VTOMotionItemView *tile = findItemView(itemId);
	if (!tile)
		return false;
	tile->setSelected(true);
	scrollArea_->ensureWidgetVisible(tile);
	if (VTOMotionImageListView *picker = findMotionImageListView()) {
		const MotionData &md = tile->motionData();
		// Turning motion off is offered only for a type 1 item that cannot be deleted.
		picker->setMotionOffEnabled(md.type == 1 && !md.canDelete);
	}
	return true;
}

void VTOImageListView::clearSelection()
{
	if (VTOMotionItemView *marked = findItemView(selectedId_)) {
		marked->setSelected(false);
		if (VTOMotionImageListView *picker = findMotionImageListView())
			picker->setMotionOffEnabled(false);
	}
	selectedId_.clear();
}

// Sends the selected item to the picker again. A normal click cannot do this, since
// movieViewClicked ignores a tile that is already selected.
void VTOImageListView::reclickSelectedItem()
{
	if (selectedId_.isEmpty())
		return;
	VTOMotionItemView *tile = findItemView(selectedId_);
	if (!tile || !tile->isSelected())
		return;
	if (VTOMotionImageListView *picker = findMotionImageListView())
		picker->clickItem(tile->motionData(), false);
}

void VTOImageListView::movieViewClicked(const VTOMotionItemView *movieView)
{
	if (!movieView || movieView->isSelected())
		return;
	// A copy: the choice may reload this grid and reuse the tile.
	const MotionData md = movieView->motionData();
	// Items the user cannot delete go to the picker even when their files are not there. Deletable
	// ones must pass the file check, or the user gets an alert and the selection stays.
	if (VTOMotionFileManager::instance()->isValidMotionData(md, false) || !md.canDelete) {
		if (VTOMotionImageListView *picker = findMotionImageListView())
			picker->clickItem(md, false);
		return;
	}
	vto_alert_error_message(imageListAlertParent(), lookup_text("Alert.Title"),
				lookup_text("virtual.resource.localfile.disappear.tip"), QDialogButtonBox::Ok,
				QDialogButtonBox::Ok);
}

void VTOImageListView::filterButtonClicked()
{
	if (VTOMotionImageListView *picker = findMotionImageListView())
		emit picker->filterButtonClicked();
}

void VTOImageListView::deleteAllButtonClicked()
{
	const auto answer = VTOAlertView::question(
		imageListAlertParent(), lookup_text("Alert.Title"), lookup_text("virtual.mylist.deleteAll.popup"),
		QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::NoButton);
	if (answer != QDialogButtonBox::Ok)
		return;
	if (VTOMotionImageListView *picker = findMotionImageListView())
		VTOMotionFileManager::instance()->deleteAllMyResources(picker);
}

// Takes the record by value, because the tile it came from may be refilled while the question is
// open.
void VTOImageListView::deleteFileButtonClicked(MotionData data)
{
	// The dialog below runs its own event loop, in which the picker can be destroyed; the guarded
	// pointer then turns null and is tested again after the answer.
	QPointer<VTOMotionImageListView> picker = findMotionImageListView();
	if (!picker)
		return;
	bool isVbUsed = false;
	bool isSourceUsed = false;
	VTOVirtualBgManager::checkResourceUsed(data.itemId, isVbUsed, isSourceUsed);
	const bool fromRecent = picker->isRecentImageList(this);
	// Removing an entry from the recent list asks no question. Elsewhere the wording depends on
	// whether the item is in use.
	if (!fromRecent) {
		const char *text = isVbUsed || isSourceUsed ? "virtual.resource.file.using.delete.tip"
							    : "virtual.resource.file.delete.tip";
		const auto answer =
			VTOAlertView::warning(imageListAlertParent(), lookup_text("Alert.Title"), lookup_text(text),
					      QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Ok);
		if (answer != QDialogButtonBox::Yes || !picker)
			return;
	}
	picker->deleteItem(data, isVbUsed, isSourceUsed, fromRecent);
}

void VTOImageListView::setFilterButtonVisible(bool visible)
{
	filterRow_->setVisible(visible);
}

void VTOImageListView::setDeleteAllVisible(bool visible)
{
	deleteAllBar_->setVisible(visible);
}

// Layout order is the order of adding, so this must run before the first setItems for the button
// to stand ahead of the tiles. The button is not part of tiles_ and is neither counted nor pooled.
void VTOImageListView::createAddButton()
{
	auto *button = new VTOMotionAddButton(nullptr);
	addButton_ = button;
	button->setObjectName(QStringLiteral("addButtonView"));
	connect(button, &VTOMotionAddButton::pressed, this, &VTOImageListView::addFileButtonClicked);
	flowLayout_->addWidget(button);
}

void VTOImageListView::setListBottomMargin()
{
	content_->layout()->setContentsMargins(0, 0, 0, 20);
}

void VTOImageListView::setFlowLayoutHSpacing(int spacing)
{
	hSpacing_ = spacing;
	flowLayout_->SetHorizontalSpacing(spacing);
	flowLayout_->invalidate();
}

void VTOImageListView::setFlowLayoutVSpacing(int spacing)
{
	vSpacing_ = spacing;
	flowLayout_->SetVerticalSpacing(spacing);
	flowLayout_->invalidate();
}

// A resize can move tiles under a pointer that stands still, so each tile is checked against the
// cursor's present position. The event itself is passed on, not consumed.
bool VTOImageListView::eventFilter(QObject *object, QEvent *event)
{
	if (refreshCloseButtons_ && object == content_ && event->type() == QEvent::Resize) {
		const QPoint cursor = QCursor::pos();
		for (VTOMotionItemView *tile : tiles_)
			tile->updateCloseButtonByCursor(cursor);
	}
	return QFrame::eventFilter(object, event);
}
