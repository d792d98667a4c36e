/*
 * Builds the background picker, a row of tab buttons above a stack of pages, and carries the
 * user's choice to the rest of the program. A tab's button id is also its page index: 0 is the
 * recent list, the last one the user's own items, and the resource groups lie between. A choice
 * runs through clickItem(), which records it in current_, informs the background source, marks the
 * tile in the lists, adds it to the recent list and emits the paths. Removals clear the selection
 * when the item was in use. The mode, fixed at construction, decides which use counts.
 */
#include "VTOMotionImageListView.h"

#include "CategoryVirtualTemplate.h"
#include "VTOImageListView.h"
#include "VTOMotionFileManager.h"
#include "VTOMyMotionListView.h"
#include "VTORecentListView.h"
#include "VTOVeltoListView.h"

#include "locale.hpp"
#include "main/VTOBasic.h"
#include "main/object-validity.hpp"

#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>

namespace {

// Each mode records its choices under its own key, so the two recent lists are stored apart.
QString pickerRecentListKey(int mode)
{
	return mode == 1 ? QStringLiteral("propertyRecentList") : QStringLiteral("virtualRecentList");
}

QPushButton *pickerTabButton(const char *name, QWidget *parent)
{
	auto *button = new QPushButton(parent);
	button->setObjectName(QLatin1String(name));
	button->setCursor(Qt::ArrowCursor);
	button->setCheckable(true);
	button->setAutoExclusive(true);
	return button;
}

} // namespace

// The order matters: buildForm() makes the widgets that all later steps use, mode_ must be set
// before buildTabs(), and the filter buttons can be switched only once the group lists exist.
VTOMotionImageListView::VTOMotionImageListView(QWidget *parent, int mode, const std::function<void(QWidget *)> &init)
	: QFrame(parent), tabGroup_(new QButtonGroup(this)),
	  categoryLists_(QSharedPointer<QMap<int, VTOVeltoListView *>>::create())
{
	// Queued connections copy their arguments through the meta type system, so MotionData has to
	// be registered before the connections below can deliver it.
	vto_register_motion_data_type();
	// The owner connects before the picker emits anything.
	if (init)
		init(this);
	setProperty("showHandCursor", true);
	// The style sheet sizes tiles and tabs by mode.
	setProperty("propertyMode", mode == 1);
	setCursor(Qt::ArrowCursor);
	buildForm();
	// Nothing is chosen yet; clickItem() enables the box when an item of a suitable type is
	// picked.
	checkBoxMotionOff_->setEnabled(false);
	mode_ = mode;

	// Queued, so the slot runs from this view's event loop and not inside the code that emits the
	// signal.
	connect(VTOMotionFileManager::instance(), &VTOMotionFileManager::checkedRemoved, this,
		&VTOMotionImageListView::onCheckedRemoved, Qt::QueuedConnection);
	CategoryVirtualTemplate *category = CategoryVirtualTemplate::instance();
	connect(category, &CategoryVirtualTemplate::allDownloadFinished, this,
		&VTOMotionImageListView::onAllDownloadFinished, Qt::QueuedConnection);
	connect(category, &CategoryVirtualTemplate::resourceDownloadFinished, this,
		&VTOMotionImageListView::onResourceDownloadFinished, Qt::QueuedConnection);

	// With this the box takes no room in the tab row when mode 0 hides it.
	QSizePolicy policy = checkBoxMotionOff_->sizePolicy();
	policy.setRetainSizeWhenHidden(false);
	checkBoxMotionOff_->setSizePolicy(policy);
	connect(checkBoxMotionOff_, &VTOCheckBox::clicked, this, &VTOMotionImageListView::checkState);

	buildTabs();

	tabRow_->setAlignment(Qt::AlignTop);
	topScrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	if (mode_ == 0) {
		tabRow_->setSpacing(2);
		checkBoxMotionOff_->hide();
		setFilterButtonVisible(false);
	} else {
		tabRow_->setSpacing(15);
		setFilterButtonVisible(true);
	}

	recentView_->setItems(category->getItems(QStringLiteral("RECENT")));
	myView_->setItems(category->getItems(QStringLiteral("MY")));
	// Tab 1 is the first group's page. It exists even without a server list, since buildTabs()
	// then adds a group of its own.
	showTab(1);

	vto_add_css(this, {QStringLiteral("VTOMotionImageListView"), QStringLiteral("VTOLoadingBtn"),
			   QStringLiteral("VTOMotionErrorLayer")});
	// Direct, unlike the connections above: the slot is done before the emit returns and so reads
	// the "MY" records as they stand at that moment.
	connect(VTOMotionFileManager::instance(), &VTOMotionFileManager::deleteMyResources, this,
		&VTOMotionImageListView::deleteAllResources, Qt::DirectConnection);

	// Failures of the background source are followed only in mode 1. In mode 0 the two fixed lists
	// get the bottom margin here; the group lists received theirs in buildTabs().
	if (mode_ == 1) {
		if (VTOBasic *main = VTOBasic::instance())
			connect(main, &VTOBasic::backgroundTemplateSourceError, this,
				&VTOMotionImageListView::onBackgroundTemplateSourceError, Qt::QueuedConnection);
	} else {
		recentView_->imageListView()->setListBottomMargin();
		myView_->imageListView()->setListBottomMargin();
	}

	if (QWidget *top = vto_get_toplevel_view(this, vto_get_main_view()))
		top->installEventFilter(this);
}

VTOMotionImageListView::~VTOMotionImageListView()
{
	// A method still waiting in a dialog, such as showDownloadFailedAlert(), tests this mark when
	// it comes back and then leaves the dying view alone.
	vto_mark_object_invalid(this);
}

// Lays out the fixed parts only. The stack ends up with two pages, recent at 0 and the user's
// items at 1, and buildTabs() later pushes the group pages in between.
void VTOMotionImageListView::buildForm()
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOMotionImageListView"));
	resize(618, 395);
	setFrameShadow(QFrame::Plain);
	setWindowTitle(lookup_text("Frame"));
	auto *grid = new QGridLayout(this);
	grid->setObjectName(QStringLiteral("gridLayout_2"));
	grid->setSpacing(0);
	grid->setContentsMargins(0, 0, 0, 0);

	topScrollArea_ = new QScrollArea(this);
	topScrollArea_->setObjectName(QStringLiteral("topScrollArea"));
	topScrollArea_->viewport()->setProperty("cursor", QVariant(QCursor(Qt::ArrowCursor)));
	topScrollArea_->setAutoFillBackground(true);
	topScrollArea_->setFrameShape(QFrame::NoFrame);
	topScrollArea_->setFrameShadow(QFrame::Plain);
	topScrollArea_->setWidgetResizable(true);
	topScrollArea_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	// Created without a parent because setWidget() below passes ownership to the scroll area.
	auto *tabs = new QWidget();
	tabs->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
	tabs->setGeometry(0, 0, 618, 198);
	tabRow_ = new QHBoxLayout(tabs);
	tabRow_->setObjectName(QStringLiteral("horizontalLayout_scrollarea"));
	tabRow_->setContentsMargins(0, 0, 0, 0);
	btnRecent_ = pickerTabButton("btn_recent", tabs);
	btnRecent_->setChecked(true);
	btnRecent_->setToolTip(lookup_text("virtual.tab.recent"));
	btnMy_ = pickerTabButton("btn_my", tabs);
	btnMy_->setToolTip(lookup_text("virtual.tab.my"));
	tabRow_->addWidget(btnRecent_);
	tabRow_->addWidget(btnMy_);
	tabRow_->addItem(new QSpacerItem(239, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));
	checkBoxMotionOff_ = new VTOCheckBox(lookup_text("virtual.view.image.close.motion"), tabs);
	checkBoxMotionOff_->setObjectName(QStringLiteral("checkBoxMotionOff"));
	checkBoxMotionOff_->setCursor(Qt::ArrowCursor);
	tabRow_->addWidget(checkBoxMotionOff_);
	topScrollArea_->setWidget(tabs);
	grid->addWidget(topScrollArea_, 0, 0);

	stackedWidget_ = new QStackedWidget(this);
	stackedWidget_->setObjectName(QStringLiteral("stackedWidget"));
	stackedWidget_->setLineWidth(0);
	// Wraps a list in a page with a borderless layout and appends it to the stack. The list
	// arrives without a parent and belongs to the page from then on.
	auto page = [this](const char *name, const char *layoutName, QFrame *list) {
		auto *widget = new QWidget(stackedWidget_);
		widget->setObjectName(QLatin1String(name));
		auto *layout = new QHBoxLayout(widget);
		layout->setObjectName(QLatin1String(layoutName));
		layout->setSpacing(0);
		layout->setContentsMargins(0, 0, 0, 0);
		list->setParent(widget);
		list->setFrameShape(QFrame::NoFrame);
		list->setFrameShadow(QFrame::Raised);
		list->setLineWidth(0);
		layout->addWidget(list);
		stackedWidget_->addWidget(widget);
	};
	recentView_ = new VTORecentListView();
	recentView_->setObjectName(QStringLiteral("recentView"));
	myView_ = new VTOMyMotionListView();
	myView_->setObjectName(QStringLiteral("myView"));
	page("page", "horizontalLayout", recentView_);
	page("page_4", "horizontalLayout_4", myView_);
	grid->addWidget(stackedWidget_, 1, 0);
}

// One counter gives each group its button id, its place in the tab row and its page index, and the
// three must stay equal. With two groups, recent is 0, the groups are 1 and 2, and the user's
// items are 3 of a tabCount() of 4.
void VTOMotionImageListView::buildTabs()
{
	tabGroup_->addButton(btnRecent_, 0);
	int i = 1;
	QList<vto::rsm::Group> groups;
	for (const vto::rsm::Group &group : CategoryVirtualTemplate::instance()->getGroups())
		if (group.isValid() && !group.isCustom)
			groups << group;
	// Without a list from the server the product's own group still has its
	// tab: its page says why it is empty, and fills once a list comes.
	if (groups.isEmpty()) {
		vto::rsm::Group own;
		own.groupId = QStringLiteral("VELTO");
		groups << own;
	}
	for (const vto::rsm::Group &group : groups) {
		auto *button = new QPushButton(this);
		button->setCheckable(true);
		button->setCursor(Qt::ArrowCursor);
		if (group.groupId == QLatin1String("VELTO")) {
			button->setObjectName(QStringLiteral("btn_velto"));
			button->setToolTip(group.groupId);
		} else if (group.groupId == QLatin1String("FREE")) {
			button->setObjectName(QStringLiteral("btn_free"));
			button->setToolTip(group.groupId);
		} else {
			button->setText(group.groupId);
			button->setObjectName(QStringLiteral("motionCategoryBtn"));
		}
		// tabRecords() reads this property to find the records of the tab, whatever text or tool
		// tip the button shows.
		button->setProperty("groupId", group.groupId);
		vto_flush_style(button);
		tabGroup_->addButton(button, i);
		tabRow_->insertWidget(i, button);
		auto *list = new VTOVeltoListView(group.groupId, this);
		if (mode_ == 0)
			list->imageListView()->setListBottomMargin();
		// Inserting at i moves the page of the user's items one place further back, so it stays
		// last.
		stackedWidget_->insertWidget(i, list);
		categoryLists_->insert(i, list);
		++i;
	}
	// After the loop i equals tabCount() - 1, the value by which the other methods recognise the
	// user's own tab.
	tabGroup_->addButton(btnMy_, i);
	// idClicked comes from clicks and not from setChecked(), so showTab() can check a button
	// without running the slot again.
	connect(tabGroup_, &QButtonGroup::idClicked, this, &VTOMotionImageListView::buttonGroupSlot);
	currentTab_ = 0;
}

int VTOMotionImageListView::tabCount() const
{
	return stackedWidget_->count();
}

// Only switches button and page; it neither reloads a list nor emits a signal. The tab is stored
// unchecked, so callers pass an index that exists.
void VTOMotionImageListView::showTab(int tab)
{
	currentTab_ = tab;
	if (QAbstractButton *button = tabGroup_->button(tab))
		button->setChecked(true);
	stackedWidget_->setCurrentIndex(tab);
}

// Reads the records from the category, not from the list widgets. An index without a button gives
// an empty list.
QList<MotionData> VTOMotionImageListView::tabRecords(int tab) const
{
	CategoryVirtualTemplate *category = CategoryVirtualTemplate::instance();
	if (tab == 0)
		return category->getItems(QStringLiteral("RECENT"));
	if (tab == tabCount() - 1)
		return category->getItems(QStringLiteral("MY"));
	QAbstractButton *button = tabGroup_->button(tab);
	return button ? category->getItems(button->property("groupId").toString()) : QList<MotionData>();
}

// A click on the tab already open is ignored, so it causes no reload and no signal. The recent
// list and the user's items are filled afresh on each visit; the group pages are shown as they
// are.
void VTOMotionImageListView::buttonGroupSlot(int buttonId)
{
	if (buttonId == currentTab_ || buttonId < 0 || buttonId >= tabCount())
		return;
	currentTab_ = buttonId;
	CategoryVirtualTemplate *category = CategoryVirtualTemplate::instance();
	if (buttonId == 0)
		recentView_->setItems(category->getItems(QStringLiteral("RECENT")));
	else if (buttonId == tabCount() - 1)
		myView_->setItems(category->getItems(QStringLiteral("MY")));
	showTab(buttonId);
	emit clickCategoryIndex(buttonId);
}

// A negative item index just opens the tab, and so does one past the end of the records. The index
// counts in the order of the category's records, and an item that is already the current one is
// not sent again.
void VTOMotionImageListView::clickItemWithSendSignal(int groupIndex, int itemIndex)
{
	if (groupIndex < 0 || groupIndex >= tabCount())
		return;
	showTab(groupIndex);
	if (itemIndex < 0)
		return;
	const QList<MotionData> records = tabRecords(groupIndex);
	if (itemIndex < records.size())
		clickItem(records.at(itemIndex), false);
}

// Choosing the current item again does nothing unless force is set. An item whose files are not
// usable is still selected and listed as recent, but currentResourceChanged is held back, as its
// paths could not be shown.
void VTOMotionImageListView::clickItem(const MotionData &md, bool force)
{
	if (!force && CategoryVirtualTemplate::isSameMotionData(current_, md))
		return;
	// The record may live in a list this choice reloads.
	const MotionData chosen = md;
	current_ = chosen;
	// Sent before the files are checked: the alert below may start a download, and
	// updateTemplateSource() hands over the finished files only if the source already knows this
	// id.
	setTemplateCurrentClickedId(chosen.itemId);
	VTOMotionFileManager *manager = VTOMotionFileManager::instance();
	const bool usable = manager->isValidMotionData(chosen, false);
	// Only items the user cannot delete lead to the download alert. The early return means that
	// the view is gone, so nothing after it may run.
	if (!usable && !chosen.canDelete && !showDownloadFailedAlert())
		return;
	selectItemInLists(chosen.itemId);
	manager->insertMotionData(chosen, pickerRecentListKey(mode_));
	setMotionOffEnabled(chosen.type == 1 && !chosen.canDelete);
	if (usable)
		emit currentResourceChanged(chosen.itemId, chosen.type, chosen.resourcePath, chosen.staticImgPath,
					    chosen.thumbnailPath, !chosen.canDelete, chosen.foregroundPath,
					    chosen.foregroundStaticImgPath);
}

// Marks the item without changing the tab. The search through the groups ends at the first list
// that has it, while the user's items and the recent list are asked in any case.
void VTOMotionImageListView::selectItemInLists(const QString &itemId)
{
	bool found = false;
	for (VTOVeltoListView *list : *categoryLists_) {
		if (list->selectItem(itemId)) {
			found = true;
			break;
		}
	}
	// selectItem() stands to the left of ||, since the other way round a match found earlier would
	// skip the call and leave the tile unmarked.
	found = myView_->selectItem(itemId) || found;
	found = recentView_->selectItem(itemId) || found;
	if (!found)
		emit setSelectedItemFailed(itemId);
}

// Marks the item and opens a tab that shows it, preferring a group, then the user's items, then
// the recent list. An item found in the last two with two groups present opens tab 3, not 0. It
// leaves current_ as it is and emits no choice.
void VTOMotionImageListView::setSelectedItem(const QString &itemId)
{
	int target = -1;
	for (auto it = categoryLists_->cbegin(); it != categoryLists_->cend(); ++it)
		if (it.value()->selectItem(itemId))
			target = it.key();
	// Both lists are asked before the target is decided, so the tile is marked in each of them and
	// not just on the page that opens.
	const bool inMine = myView_->selectItem(itemId);
	const bool inRecent = recentView_->selectItem(itemId);
	if (target < 0) {
		if (inMine) {
			target = tabCount() - 1;
		} else if (inRecent) {
			target = 0;
		} else {
			// Found nowhere: the owner is told, and the first group's page is opened.
			emit setSelectedItemFailed(itemId);
			target = 1;
		}
	}
	if (target != currentTab_)
		showTab(target);
}

// The group of the record decides which stored list it leaves; a record of another group passes an
// empty key. With silent set, the selection stays and deleteCurrentResource is not emitted.
void VTOMotionImageListView::deleteItem(const MotionData &md, bool isVbUsed, bool isSourceUsed, bool silent)
{
	QString key;
	if (md.groupId == QLatin1String("MY")) {
		key = QStringLiteral("myFileList");
	} else if (md.groupId == QLatin1String("RECENT")) {
		key = QStringLiteral("propertyRecentList");
		recentView_->removeItem(md.itemId);
	}
	VTOMotionFileManager::instance()->deleteResource(this, md, key, isVbUsed, isSourceUsed);
	if (silent)
		return;
	// Mode 0 looks at use as a virtual background and mode 1 at use by a source, so deleting an
	// item used only in the other place keeps this picker's selection.
	if ((mode_ == 0 && isVbUsed) || (mode_ == 1 && isSourceUsed))
		resetSelection();
	emit deleteCurrentResource(md.itemId);
}

// Here the signal goes out before the selection is cleared, the reverse of deleteItem(). The tile
// is taken away only when the item was in use in this picker's mode.
void VTOMotionImageListView::onCheckedRemoved(const MotionData &md, bool isVbUsed, bool isSourceUsed)
{
	emit deleteCurrentResource(md.itemId);
	if ((mode_ == 0 && isVbUsed) || (mode_ == 1 && isSourceUsed)) {
		myView_->removeItem(md.itemId);
		resetSelection();
	}
}

void VTOMotionImageListView::deleteAllResources()
{
	myView_->clearAll();
	QStringList ids;
	// The ids come from the category, so its "MY" records must still be there when this runs. They
	// are also needed to take the same items out of the recent view.
	for (const MotionData &md : CategoryVirtualTemplate::instance()->getItems(QStringLiteral("MY"))) {
		recentView_->removeItem(md.itemId);
		ids.append(md.itemId);
	}
	if (!ids.isEmpty())
		emit removeAllMyResource(ids);
}

void VTOMotionImageListView::resetSelection()
{
	// With current_ emptied, clickItem() no longer takes the former item for the current one, and
	// it can be chosen again.
	current_ = MotionData();
	for (VTOVeltoListView *list : *categoryLists_)
		list->clearSelection();
	recentView_->clearSelection();
	myView_->clearSelection();
}

void VTOMotionImageListView::setMotionOffChecked(bool checked)
{
	checkBoxMotionOff_->setChecked(checked);
}

void VTOMotionImageListView::setMotionOffEnabled(bool enabled)
{
	checkBoxMotionOff_->setEnabled(enabled);
}

// Reaches only the lists that exist at the time of the call, which is why the constructor calls it
// after buildTabs().
void VTOMotionImageListView::setFilterButtonVisible(bool visible)
{
	for (VTOVeltoListView *list : *categoryLists_)
		list->setFilterButtonVisible(visible);
	recentView_->setFilterButtonVisible(visible);
	myView_->setFilterButtonVisible(visible);
}

// Compares addresses only; a null grid gives false.
bool VTOMotionImageListView::isRecentImageList(const QObject *grid) const
{
	return grid && grid == recentView_->imageListView();
}
