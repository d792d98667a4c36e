/*
 * Swaps between an image grid and an empty page, depending on whether any listed background is
 * still valid. setItems sorts the given list into shown_ and missing_ through the file manager and
 * fills the grid from shown_. The two ways of removing an item take it out of both shown_ and the
 * grid, which have to stay in step because the page is chosen from one or the other.
 */
#include "VTORecentListView.h"

#include "VTOImageListView.h"
#include "VTOMotionFileManager.h"
#include "motion-list-rows.hpp"

#include "locale.hpp"

#include <libwidgetkit/named-widget.hpp>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

VTORecentListView::VTORecentListView(QWidget *parent) : QFrame(parent)
{
	motion_list_frame(this, "VTORecentListView", {664, 612});
	auto *layout = vto::ui::named_layout<QVBoxLayout>(this, "");

	QWidget *top = nullptr;
	emptyWidget_ = motion_empty_area(this, top);
	emptyLayout_ = vto::ui::named_layout<QVBoxLayout>(top, "verticalLayout_2");
	gapTop_ = new QSpacerItem(20, 30, QSizePolicy::Minimum, QSizePolicy::Fixed);
	gapTop2_ = new QSpacerItem(20, 8, QSizePolicy::Minimum, QSizePolicy::Fixed);
	emptyLayout_->addItem(gapTop_);
	emptyLayout_->addItem(gapTop2_);
	emptyLayout_->addStretch();
	emptyLayout_->addLayout(motion_tip_row(top, lookup_text("virtual.recent.no.data.tip")));
	emptyLayout_->addStretch();
	gapBottom_ = new QSpacerItem(10, 35, QSizePolicy::Minimum, QSizePolicy::Fixed);
	emptyLayout_->addItem(gapBottom_);
	QPushButton *preview = nullptr;
	previewBtnWidget_ = motion_filters_row(top, 30, preview);
	emptyLayout_->addWidget(previewBtnWidget_);

	grid_ = motion_pages(this, layout, emptyWidget_, top, QFrame::StyledPanel, QFrame::Raised);

	grid_->setUpdateCloseButtonsOnResize(true);
	// Neither page may keep its place while hidden, or the visible one would share the frame with
	// a blank area.
	for (QWidget *w : {static_cast<QWidget *>(emptyWidget_), static_cast<QWidget *>(grid_)}) {
		QSizePolicy policy = w->sizePolicy();
		policy.setRetainSizeWhenHidden(false);
		w->setSizePolicy(policy);
	}
	grid_->hide();
	// Queued, so the handler runs from the event loop and not inside the manager's own emit.
	connect(VTOMotionFileManager::instance(), &VTOMotionFileManager::deleteResourceFinished, this,
		&VTORecentListView::onDeleteResourceFinished, Qt::QueuedConnection);
	connect(preview, &QPushButton::clicked, grid_, &VTOImageListView::filterButtonClicked);
}

VTORecentListView::~VTORecentListView() = default;

void VTORecentListView::showGrid(bool grid)
{
	emptyWidget_->setVisible(!grid);
	grid_->setVisible(grid);
}

void VTORecentListView::setItems(const QList<MotionData> &items)
{
	VTOMotionFileManager *manager = VTOMotionFileManager::instance();
	QList<MotionData> valid, missing;
	manager->filterValidItems(valid, shown_, items, &missing);
	// missing_ still holds the result of the previous call here. It may be overwritten only after
	// this comparison, which keeps a background that stays missing from being reported again each
	// time the list is set.
	QList<MotionData> newlyMissing;
	if (VTOMotionFileManager::collectNewItems(newlyMissing, missing, missing_))
		manager->notifyCheckedRemoved(newlyMissing);
	showGrid(!valid.isEmpty());
	shown_ = valid;
	missing_ = missing;
	grid_->setItems(shown_);
}

void VTORecentListView::removeItem(const QString &itemId)
{
	VTOMotionFileManager::removeMotionData(shown_, itemId);
	grid_->removeItem(itemId, true);
	// isVisibleTo asks whether the empty page is shown within this list, which also works while
	// the list itself is off screen.
	if (!emptyWidget_->isVisibleTo(this) && grid_->itemCount() == 0)
		showGrid(false);
}

void VTORecentListView::onDeleteResourceFinished(QObject *, const QString &itemId, bool, bool)
{
	VTOMotionFileManager::removeMotionData(shown_, itemId);
	grid_->removeItem(itemId, true);
	showGrid(!shown_.isEmpty());
}

void VTORecentListView::setFilterButtonVisible(bool visible)
{
	grid_->setFilterButtonVisible(visible);
	previewBtnWidget_->setVisible(visible);
	// The spacers go for good: the mode of a picker never changes.
	if (visible) {
		motion_drop_spacer(emptyLayout_, gapBottom_);
	} else {
		motion_drop_spacer(emptyLayout_, gapTop_);
		motion_drop_spacer(emptyLayout_, gapTop2_);
	}
}

void VTORecentListView::clearSelection()
{
	grid_->clearSelection();
}

bool VTORecentListView::selectItem(const QString &itemId)
{
	return grid_->selectItem(itemId);
}
