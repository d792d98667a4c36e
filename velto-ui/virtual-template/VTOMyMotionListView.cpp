/*
 * Shows the user's own backgrounds as a grid or, when there are none, as a page with an add
 * button. Picked files go to the shared file manager, whose signals reach each list of this kind,
 * so the handlers compare sourceUi before selecting an item or showing an alert. items_ holds the
 * records and grid_ shows them, so a change has to be made to both. invalid_ keeps the items that
 * failed the last check, so that new failures can be told from known ones.
 */
#include "VTOMyMotionListView.h"

#include "VTOImageListView.h"
#include "VTOMotionFileManager.h"
#include "VTOMotionImageListView.h"
#include "motion-list-rows.hpp"

#include "locale.hpp"
#include "main/studio-window-calls.hpp"

#include <host-api/live-controls.h>
#include <libwidgetkit/HotKeyLocker.h>
#include <libwidgetkit/named-widget.hpp>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Walks up from the parent on each call, so it still works after the list has been moved to
// another parent. Null when no ancestor is a picker, which callers must check.
VTOMotionImageListView *myListPicker(const QWidget *list)
{
	for (QWidget *w = list->parentWidget(); w; w = w->parentWidget())
		if (auto *picker = qobject_cast<VTOMotionImageListView *>(w))
			return picker;
	return nullptr;
}

QSpacerItem *myListGap(int width, int height)
{
	return new QSpacerItem(width, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

} // namespace

VTOMyMotionListView::VTOMyMotionListView(QWidget *parent) : QFrame(parent)
{
	motion_list_frame(this, "VTOMyMotionListView", {533, 403});
	auto *layout = vto::ui::named_layout<QVBoxLayout>(this, "verticalLayout_2");

	QWidget *top = nullptr;
	emptyWidget_ = motion_empty_area(this, top);
	emptyLayout_ = vto::ui::named_layout<QVBoxLayout>(top, "verticalLayout");
	// All five gaps are created here, and setFilterButtonVisible later drops the ones that do not
	// suit its layout. The layout owns them once they are added.
	gapA_ = myListGap(10, 30);
	emptyLayout_->addItem(gapA_);
	emptyLayout_->addStretch(1);
	auto *addButton = new QPushButton(top);
	addButton->setObjectName(QStringLiteral("addButton"));
	addButton->setCursor(Qt::PointingHandCursor);
	addButton->setToolTip(lookup_text("Add"));
	emptyLayout_->addWidget(addButton, 0, Qt::AlignHCenter);
	gapB_ = myListGap(20, 15);
	gapC_ = myListGap(10, 12);
	emptyLayout_->addItem(gapB_);
	emptyLayout_->addItem(gapC_);
	QHBoxLayout *tipRow = motion_tip_row(top, lookup_text("virtual.mylist.no.data.tip"));
	tipRow->setObjectName(QStringLiteral("horizontalLayout_2"));
	emptyLayout_->addLayout(tipRow);
	emptyLayout_->addStretch(1);
	gapD_ = myListGap(10, 34);
	gapE_ = myListGap(10, 40);
	emptyLayout_->addItem(gapD_);
	emptyLayout_->addItem(gapE_);
	QPushButton *preview = nullptr;
	previewBtnWidget_ = motion_filters_row(top, 30, preview);
	emptyLayout_->addWidget(previewBtnWidget_);

	grid_ = motion_pages(this, layout, emptyWidget_, top, QFrame::StyledPanel, QFrame::Raised);
	QSizePolicy policy = grid_->sizePolicy();
	// A hidden grid must not keep its space, or the empty page would be squeezed beside it.
	policy.setRetainSizeWhenHidden(false);
	grid_->setSizePolicy(policy);
	grid_->createAddButton();
	grid_->hide();
	grid_->setDeleteAllVisible(true);

	VTOMotionFileManager *manager = VTOMotionFileManager::instance();
	connect(addButton, &QPushButton::clicked, this, &VTOMyMotionListView::addFiles);
	connect(grid_, &VTOImageListView::addFileButtonClicked, this, &VTOMyMotionListView::addFiles);
	// Queued because the adding is done on a worker thread, while these slots change widgets and
	// open alerts and must run on the list's own thread.
	connect(manager, &VTOMotionFileManager::addResourceFinished, this, &VTOMyMotionListView::onAddResourceFinished,
		Qt::QueuedConnection);
	connect(manager, &VTOMotionFileManager::addResourcesFinished, this,
		&VTOMyMotionListView::onAddResourcesFinished, Qt::QueuedConnection);
	connect(manager, &VTOMotionFileManager::deleteResourceFinished, this,
		&VTOMyMotionListView::onDeleteResourceFinished);
	// Forwarded to the grid's signal, so a listener of the grid hears the button on the empty page
	// as well.
	connect(preview, &QPushButton::clicked, grid_, &VTOImageListView::filterButtonClicked);
}

VTOMyMotionListView::~VTOMyMotionListView() = default;

void VTOMyMotionListView::showGrid(bool grid)
{
	emptyWidget_->setVisible(!grid);
	grid_->setVisible(grid);
}

void VTOMyMotionListView::addFiles()
{
	QStringList files;
	{
		// The inner block ends the locker as soon as the dialog closes, before the files are
		// queued.
		vto::HotKeyLocker locker;
		files = QFileDialog::getOpenFileNames(this, QString(), VTOMotionFileManager::instance()->lastOpenDir(),
						      QStringLiteral("Background Files(*.bmp *.tga *.png *.jpg *.gif "
								     "*.jfif *.psd *.mp4 *.ts *.mov *.flv *.mkv "
								     "*.avi *.webm)"));
	}
	// Empty when the dialog was cancelled. The list passes itself along and gets that pointer back
	// as sourceUi in the handlers below.
	if (!files.isEmpty())
		VTOMotionFileManager::instance()->addMyResources(this, files);
}

void VTOMyMotionListView::onAddResourceFinished(QObject *sourceUi, const MotionData &md, bool isLast)
{
	// The returned record, not md, goes into items_ and to the picker, so both work with what the
	// manager handed back.
	const MotionData stored = VTOMotionFileManager::instance()->insertMotionData(md, QStringLiteral("myFileList"));
	showGrid(true);
	// Newest first: files added as A, B, C appear as C, B, A.
	items_.prepend(stored);
	grid_->setItems(items_);
	// A list in another picker shows the new item too, but leaves its own selection alone.
	if (isLast && sourceUi == this)
		if (VTOMotionImageListView *picker = myListPicker(this))
			picker->clickItem(stored, false);
}

void VTOMyMotionListView::onAddResourcesFinished(QObject *sourceUi, int error)
{
	if (sourceUi != this || error == 0)
		return;
	// The first alert can run an event loop in which the window is destroyed; the guarded pointer
	// is then null for the second one instead of dangling.
	QPointer<QWidget> parent = studio_properties_window();
	// Bit 1 means too large, the others share one text: 1 shows the size alert, 8 the general one,
	// and 9 shows both in turn.
	if (error != 1)
		vto_alert_error_message(parent, lookup_text("Alert.Title"),
					lookup_text("virtual.resource.add.file.other.error.tip"), QDialogButtonBox::Ok,
					QDialogButtonBox::Ok);
	if (error & 1)
		vto_alert_error_message(parent, lookup_text("Alert.Title"),
					lookup_text("virtual.resource.add.file.exceed.tip"), QDialogButtonBox::Ok,
					QDialogButtonBox::Ok);
}

void VTOMyMotionListView::onDeleteResourceFinished(QObject *sourceUi, const QString &itemId, bool isVbUsed,
						   bool isSourceUsed)
{
	MotionData taken;
	// Moves the record out of items_, as the picker still needs it below. An id that is not here
	// ends the call, so a repeated signal has no effect.
	if (!VTOMotionFileManager::takeMotionData(taken, items_, itemId))
		return;
	grid_->removeItem(itemId, false);
	VTOMotionImageListView *picker = myListPicker(this);
	// A picker that started the deletion itself is not called back.
	if (picker && picker != sourceUi)
		picker->deleteItem(taken, isVbUsed, isSourceUsed, false);
}

void VTOMyMotionListView::setItems(const QList<MotionData> &items)
{
	VTOMotionFileManager *manager = VTOMotionFileManager::instance();
	QList<MotionData> valid, invalid;
	// On false the items, the grid and invalid_ stay as they are.
	if (!manager->filterValidItems(valid, items_, items, &invalid))
		return;
	QList<MotionData> newlyInvalid;
	if (VTOMotionFileManager::collectNewItems(newlyInvalid, invalid, invalid_))
		manager->notifyCheckedRemoved(newlyInvalid);
	// Replaced after the comparison, which needs the earlier set. With a remembered and a and b
	// invalid now, b alone is passed on as newly invalid.
	invalid_ = invalid;
	showGrid(!valid.isEmpty());
	items_ = valid;
	grid_->setItems(items_);
}

void VTOMyMotionListView::clearAll()
{
	items_.clear();
	grid_->clearItems();
	showGrid(false);
}

void VTOMyMotionListView::removeItem(const QString &itemId)
{
	VTOMotionFileManager::removeMotionData(items_, itemId);
	grid_->removeItem(itemId, false);
	// isVisibleTo gives the page's state even while the whole tab is hidden, when isVisible would
	// be false for both pages. The count is read after the removal, so the last item going brings
	// back the empty page.
	if (!emptyWidget_->isVisibleTo(this) && grid_->itemCount() == 0)
		showGrid(false);
}

bool VTOMyMotionListView::selectItem(const QString &itemId)
{
	return grid_->selectItem(itemId);
}

void VTOMyMotionListView::clearSelection()
{
	grid_->clearSelection();
}

void VTOMyMotionListView::setFilterButtonVisible(bool visible)
{
	grid_->setFilterButtonVisible(visible);
	previewBtnWidget_->setVisible(visible);
	// With the filter row the gaps of 30, 15 and 34 remain; without it those of 12 and 40 do.
	if (visible) {
		motion_drop_spacer(emptyLayout_, gapC_);
		motion_drop_spacer(emptyLayout_, gapE_);
	} else {
		motion_drop_spacer(emptyLayout_, gapB_);
		motion_drop_spacer(emptyLayout_, gapA_);
		motion_drop_spacer(emptyLayout_, gapD_);
	}
}
