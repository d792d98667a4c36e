/*
 * Fills a grid from one group of CategoryVirtualTemplate and swaps it for a page with a tip when
 * the group has nothing to show. updateItems runs as resources finish and passes the group's items
 * through the file manager's filter, while onGroupListFinished settles which page stays and writes
 * the reason into the tip. The loading overlay lies on retryWidget_, so it is seen only while the
 * empty page is visible. retryGroup_ carries a press of Retry over to the next empty finish, which
 * then raises an alert.
 */
#include "VTOVeltoListView.h"

#include "CategoryVirtualTemplate.h"
#include "VTOImageListView.h"
#include "VTOMotionFileManager.h"
#include "motion-list-rows.hpp"

#include "common/VTOLoadingEvent.h"
#include "common/VTOResourceFailureText.h"
#include "locale.hpp"
#include "main/studio-window-calls.hpp"

#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/named-widget.hpp>

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

QString list_text(const char *key)
{
	return vto_resource_text(key, "VTOVeltoListView");
}

} // namespace

VTOVeltoListView::VTOVeltoListView(const QString &groupId, QWidget *parent) : QFrame(parent), groupId_(groupId)
{
	motion_list_frame(this, "VTOVeltoListView", {482, 410});
	loading_ = new VTOLoadingEvent(this);
	auto *layout = vto::ui::named_layout<QVBoxLayout>(this, "verticalLayout_2");

	QWidget *top = nullptr;
	emptyWidget_ = motion_empty_area(this, top);
	top->setCursor(Qt::ArrowCursor);
	auto *topLayout = vto::ui::named_layout<QVBoxLayout>(top, "");

	retryWidget_ = new QWidget(top);
	retryWidget_->setObjectName(QStringLiteral("retryWidget"));
	retryWidget_->setMinimumSize(0, 100);
	retryLayout_ = new QVBoxLayout(retryWidget_);
	retryLayout_->setObjectName(QStringLiteral("verticalLayout_3"));
	retryLayout_->setSpacing(0);
	retryLayout_->setContentsMargins(0, 0, 0, 0);
	gapTop_ = new QSpacerItem(10, 30, QSizePolicy::Minimum, QSizePolicy::Fixed);
	retryLayout_->addItem(gapTop_);
	retryLayout_->addStretch();
	QLabel *tip = nullptr;
	retryLayout_->addLayout(motion_tip_row(retryWidget_, lookup_text("virtual.velto.no.data.tip"), &tip));
	tip_ = tip;
	retryLayout_->addItem(new QSpacerItem(20, 15, QSizePolicy::Minimum, QSizePolicy::Fixed));
	auto *retryRow = new QHBoxLayout();
	retryRow->setSpacing(0);
	retryRow->addStretch();
	auto *retryButton = new QPushButton(lookup_text("Retry"), retryWidget_);
	retryButton->setObjectName(QStringLiteral("retryButton"));
	retryButton->setCursor(Qt::PointingHandCursor);
	retryRow->addWidget(retryButton);
	retryRow->addStretch();
	retryLayout_->addLayout(retryRow);
	retryLayout_->addStretch();
	gapBottom_ = new QSpacerItem(10, 65, QSizePolicy::Minimum, QSizePolicy::Fixed);
	retryLayout_->addItem(gapBottom_);
	retryLayout_->addItem(new QSpacerItem(0, 15, QSizePolicy::Minimum, QSizePolicy::Fixed));
	topLayout->addWidget(retryWidget_);

	QPushButton *preview = nullptr;
	previewBtnWidget_ = motion_filters_row(top, 15, preview);
	previewBtnWidget_->layout()->setObjectName(QStringLiteral("horizontalLayout_2"));
	topLayout->addWidget(previewBtnWidget_);

	grid_ = motion_pages(this, layout, emptyWidget_, top, QFrame::NoFrame, QFrame::Plain);
	grid_->setLineWidth(0);
	grid_->setAutoFillBackground(false);

	// The overlay is in no layout, so eventFilter has to resize it along with this widget.
	retryWidget_->installEventFilter(this);
	for (QWidget *w : {static_cast<QWidget *>(emptyWidget_), static_cast<QWidget *>(grid_)}) {
		QSizePolicy policy = w->sizePolicy();
		policy.setRetainSizeWhenHidden(false);
		w->setSizePolicy(policy);
	}
	connect(preview, &QPushButton::clicked, grid_, &VTOImageListView::filterButtonClicked);
	emptyWidget_->hide();
	connect(retryButton, &QPushButton::clicked, this, &VTOVeltoListView::retry);
	CategoryVirtualTemplate *category = CategoryVirtualTemplate::instance();
	connect(category, &CategoryVirtualTemplate::resourceDownloadFinished, this, [this] { updateItems(); });
	// Runs before the checks below because they read the grid's item count. A group that finished
	// earlier may send no further signal, so its finish is handled directly.
	updateItems();
	connect(category, &CategoryVirtualTemplate::groupListFinishedSignal, this,
		&VTOVeltoListView::onGroupListFinished);
	if (category->isGroupDownloadFinished(groupId_))
		onGroupListFinished();
	else if (grid_->itemCount() == 0)
		showLoading();
}

VTOVeltoListView::~VTOVeltoListView() = default;

void VTOVeltoListView::showGrid(bool grid)
{
	emptyWidget_->setVisible(!grid);
	grid_->setVisible(grid);
}

void VTOVeltoListView::updateItems()
{
	const QList<MotionData> items = CategoryVirtualTemplate::instance()->getItems(groupId_);
	QList<MotionData> out;
	// A false return leaves the grid, shown_ and a running overlay as they were.
	if (!VTOMotionFileManager::instance()->filterShowItems(out, shown_, items))
		return;
	// hideLoading picks the page from shown_, which still holds the old list here, so showGrid has
	// to come after it to set the right page.
	if (!out.isEmpty())
		hideLoading();
	showGrid(!out.isEmpty());
	shown_ = out;
	grid_->setItems(shown_);
	grid_->reclickSelectedItem();
}

// Tries the causes from the widest to the narrowest: the category's list could not be read, its
// items failed to download, the group is empty, or the items came but are of no use. The first
// that applies gives the text.
QString VTOVeltoListView::emptyReason() const
{
	const QString categoryId = CategoryVirtualTemplate::id();
	if (vto::rsm::getResourceManager()->getJsonState(categoryId) == vto::rsm::Failed)
		return vto_resource_list_unreadable_text(categoryId);
	const vto::rsm::Group group = CategoryVirtualTemplate::instance()->getGroup(groupId_);
	const QString reason = vto_resource_failure_text(categoryId, group.items);
	if (!reason.isEmpty())
		return reason;
	if (group.items.isEmpty())
		return list_text("virtual.velto.no.items");
	// Every item came, yet none holds the pictures a background is made of.
	vto::rsm::DownloadResult lacking;
	lacking.failure = vto::rsm::Failure::Damaged;
	// first() needs a non-empty list, which the return above ensures.
	lacking.url = group.items.first().attrText(QStringLiteral("resourceUrl"));
	return vto_resource_download_failure_text(lacking);
}

void VTOVeltoListView::onGroupListFinished()
{
	const bool empty = grid_->itemCount() == 0;
	showGrid(!empty);
	hideLoading();
	if (!empty)
		return;
	const QString reason = emptyReason();
	tip_->setText(list_text("virtual.velto.no.data.tip") + QLatin1Char('\n') + reason);
	// Only a finish that follows Retry raises the alert; otherwise the tip alone tells the reason.
	// The mark is cleared before the alert opens, so one press gives at most one alert.
	if (retryGroup_ == groupId_) {
		retryGroup_.clear();
		VTOAlertView::warning(studio_properties_window(), lookup_text("Alert.Title"),
				      list_text("virtual.velto.retry.failed").arg(reason), QDialogButtonBox::Ok,
				      QDialogButtonBox::Ok);
	}
}

void VTOVeltoListView::retry()
{
	showGrid(true);
	// Set before download(), so that even a finish reported during that call would find it.
	retryGroup_ = groupId_;
	showLoading();
	CategoryVirtualTemplate::instance()->download();
}

QRect VTOVeltoListView::loadingRect() const
{
	// Ten pixels are left free on the right: a 400 by 300 widget gives an overlay of 390 by 300.
	return retryWidget_->rect().adjusted(0, 0, -10, 0);
}

void VTOVeltoListView::showLoading()
{
	// A live overlay means loading is already shown, and a second one would be stacked on it.
	if (overlay_)
		return;
	auto *overlay = new QWidget(retryWidget_);
	overlay->setObjectName(QStringLiteral("loadingBG"));
	overlay->setGeometry(loadingRect());
	overlay->show();
	overlay_ = overlay;
	// The overlay's parent is on the empty page, so that page must be the visible one.
	showGrid(false);
	auto *row = new QHBoxLayout(overlay);
	auto *button = new QPushButton(overlay);
	button->setObjectName(QStringLiteral("loadingBtn"));
	row->addWidget(button, 0, Qt::AlignCenter);
	button->show();
	loading_->startLoadingTimer(button, 100);
}

void VTOVeltoListView::hideLoading()
{
	if (!overlay_)
		return;
	showGrid(!shown_.isEmpty());
	// The timer was given the button inside the overlay, so it is stopped before the delete takes
	// that button away.
	loading_->stopLoadingTimer();
	delete overlay_.data();
	overlay_ = nullptr;
}

void VTOVeltoListView::setFilterButtonVisible(bool visible)
{
	grid_->setFilterButtonVisible(visible);
	previewBtnWidget_->setVisible(visible);
	// A reference to the member, so that setting it to null below makes a second call with the
	// same value do nothing. With the button the 65 pixel gap at the bottom goes, without it the
	// 30 pixel one at the top.
	QSpacerItem *&gap = visible ? gapBottom_ : gapTop_;
	if (gap) {
		retryLayout_->removeItem(gap);
		delete gap;
		gap = nullptr;
	}
}

void VTOVeltoListView::clearSelection()
{
	grid_->clearSelection();
}

bool VTOVeltoListView::selectItem(const QString &itemId)
{
	return grid_->selectItem(itemId);
}

bool VTOVeltoListView::eventFilter(QObject *object, QEvent *event)
{
	if (object == retryWidget_ && event->type() == QEvent::Resize && overlay_)
		overlay_->setGeometry(loadingRect());
	// The event is passed on in every case, so retryWidget_ still handles its own resize.
	return QFrame::eventFilter(object, event);
}
