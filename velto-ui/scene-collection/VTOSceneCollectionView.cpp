/*
 * Builds and runs the window where scene collections are listed, searched, created, imported and
 * put in order. The main list holds all records; the search list is filled with those whose name
 * contains the search text, and a stacked widget shows one of three pages. An edit goes to the
 * main list first and to the search list only while its page is shown. Adding, removing, renaming
 * or moving a record ends by writing the order file, which is read back when a whole new list is
 * set.
 */
#include "VTOSceneCollectionView.h"
#include "app-access.hpp"

#include "VTOClickButton.h"
#include "VTOSceneTemplateButton.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "obs-app.hpp"
#include "scene-collection-order.hpp"
#include "scene-collection/VTOSceneCollectionItem.h"
#include "scene-collection/VTOSceneCollectionListView.h"
#include "scene-collection/scene-collection-files.hpp"
#include "window-basic-main.hpp"

#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOHelpIcon.h>
#include <libwidgetkit/VTOSearchLineEdit.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

} // namespace

// The initializers run in the order in which the class declares its members: the stacked widget
// comes before the three pages it parents, and each page before its layout. Moving those members
// in the header would hand a pointer that is not set yet to a constructor here.
VTOSceneCollectionView::VTOSceneCollectionView(QWidget *parent)
	: OBSSceneCollectionView(parent), search(new VTOSearchLineEdit(content())),
	  pages(new QStackedWidget(content())), mainList(nullptr), searchList(nullptr), noData(nullptr),
	  itemPage(new QWidget(pages)), searchPage(new QWidget(pages)), noDataPage(new QWidget(pages)),
	  itemLayout(new QHBoxLayout(itemPage)), searchLayout(new QHBoxLayout(searchPage)),
	  newButton(new VTOClickButton(content())), importButton(new VTOClickButton(content())),
	  sceneTemplateButton(new VTOSceneTemplateButton(content())), tipLabel(nullptr), winHelpLabel(nullptr),
	  closeBtn(nullptr)
{
	setObjectName(QStringLiteral("VTOSceneCollectionView"));
	setWindowTitle(lookup_text("Scene.Collection.View.Management"));
	mainList = new VTOSceneCollectionListView(itemPage);
	searchList = new VTOSceneCollectionListView(searchPage);
	mainList->setObjectName(QStringLiteral("listView"));
	searchList->setObjectName(QStringLiteral("searchListView"));
	for (VTOSceneCollectionListView *list : {mainList, searchList}) {
		list->setFrameShape(QFrame::NoFrame);
		list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
	}
	// Dropping is on only in the full list. A search result shows part of the records, so a row's
	// position there does not say where it belongs in the saved order.
	searchList->SetDropEnabled(false);
	mainList->SetDropEnabled(true);
	itemPage->setObjectName(QStringLiteral("itemPage"));
	searchPage->setObjectName(QStringLiteral("searchPage"));
	noDataPage->setObjectName(QStringLiteral("noDataPage"));
	for (QHBoxLayout *layout : {itemLayout, searchLayout}) {
		layout->setSpacing(0);
		layout->setContentsMargins(12, 0, 12, 0);
	}
	itemLayout->addWidget(mainList);
	searchLayout->addWidget(searchList);

	auto *noDataLayout = new QVBoxLayout(noDataPage);
	noDataLayout->setSpacing(20);
	// This spacer and its equal below the label both expand, so the icon and the text stay in the
	// middle of the page's height.
	noDataLayout->addSpacerItem(new QSpacerItem(20, 154, QSizePolicy::Minimum, QSizePolicy::Expanding));
	auto *iconRow = new QHBoxLayout();
	auto *noDataIcon = new QLabel(noDataPage);
	noDataIcon->setObjectName(QStringLiteral("noDataIcon"));
	iconRow->addStretch();
	iconRow->addWidget(noDataIcon, 0, Qt::AlignCenter);
	iconRow->addStretch();
	noDataLayout->addLayout(iconRow);
	noData = new QLabel(noDataPage);
	noData->setObjectName(QStringLiteral("noDataLabel"));
	noData->setAlignment(Qt::AlignCenter);
	noData->setText(lookup_text("Scene.Collection.View.No.Data"));
	noDataLayout->addWidget(noData);
	noDataLayout->addSpacerItem(new QSpacerItem(20, 154, QSizePolicy::Minimum, QSizePolicy::Expanding));
	pages->addWidget(itemPage);
	pages->addWidget(noDataPage);
	pages->addWidget(searchPage);
	pages->setCurrentWidget(itemPage);

	search->setObjectName(QStringLiteral("searchLineEdit"));
	search->setFocusPolicy(Qt::ClickFocus);
	auto *searchRow = new QHBoxLayout();
	searchRow->setSpacing(0);
	searchRow->setContentsMargins(12, 12, 12, 12);
	searchRow->addWidget(search);
	auto *left = new QVBoxLayout();
	left->setSpacing(0);
	left->setContentsMargins(0, 0, 0, 0);
	left->addLayout(searchRow);
	left->addWidget(pages);

	newButton->setObjectName(QStringLiteral("newButton"));
	importButton->setObjectName(QStringLiteral("importButton"));
	sceneTemplateButton->setObjectName(QStringLiteral("sceneTemplateButton"));
	newButton->SetText(lookup_text("Scene.Collection.View.Add"));
	importButton->SetText(lookup_text("Scene.Collection.View.Import"));
	importButton->SetOverlayEnabled(true);
	auto *tiles = new QVBoxLayout();
	tiles->setSpacing(8);
	tiles->setContentsMargins(10, 12, 13, 12);
	tiles->addWidget(newButton);
	tiles->addWidget(importButton);
	tiles->addWidget(sceneTemplateButton);

	auto *body = new QHBoxLayout();
	body->setSpacing(0);
	body->addLayout(left);
	body->addLayout(tiles);

	auto *buttonFrame = new QFrame(content());
	buttonFrame->setObjectName(QStringLiteral("buttonFrame"));
	buttonFrame->setFrameShape(QFrame::NoFrame);
	buttonFrame->setFrameShadow(QFrame::Raised);
	tipLabel = new QLabel(buttonFrame);
	tipLabel->setObjectName(QStringLiteral("tipLabel"));
	tipLabel->setText(lookup_text("Scene.Collection.View.Management") + QStringLiteral(" Tip"));
	winHelpLabel = new VTOHelpIcon(buttonFrame);
	winHelpLabel->setObjectName(QStringLiteral("winHelpLabel"));
	// Hover events of the help icon reach eventFilter() through this; without it
	// HandleEnterEvent() would not see them and no tooltip would be shown.
	winHelpLabel->installEventFilter(this);
	closeBtn = new QPushButton(QStringLiteral("Close"), buttonFrame);
	closeBtn->setObjectName(QStringLiteral("closeBtn"));
	auto *footer = new QHBoxLayout(buttonFrame);
	footer->setSpacing(0);
	footer->setContentsMargins(30, 0, 30, 0);
	footer->addWidget(tipLabel);
	footer->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
	footer->addWidget(winHelpLabel);
	footer->addStretch();
	footer->addWidget(closeBtn);

	auto *layout = new QVBoxLayout(content());
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->addLayout(body);
	layout->addWidget(buttonFrame);
	setFixedSize(870, 670);

	vto_flush_style(search, "usedFor", QStringLiteral("collection"));
	vto_add_css(this, {QStringLiteral("VTOSceneCollectionView")});
	setAttribute(Qt::WA_AlwaysShowToolTips);

	// Both signals lead to one slot, so a search runs while typing as well as on request. Queued,
	// it runs after the line edit has finished its own handling, with the text as it was when the
	// signal was sent. Running twice for the same text gives the same page.
	connect(search, &VTOSearchLineEdit::SearchTrigger, this, &VTOSceneCollectionView::OnSearchTriggerd,
		Qt::QueuedConnection);
	connect(search, &QLineEdit::textChanged, this, &VTOSceneCollectionView::OnSearchTriggerd, Qt::QueuedConnection);
	connect(mainList, &VTOSceneCollectionListView::TriggerEventEvent, this,
		&VTOSceneCollectionView::OnTriggerEnterEvent);
	connect(mainList, &VTOSceneCollectionListView::RowChanged, this,
		&VTOSceneCollectionView::OnSceneCollectionItemRowChanged);
	connect(mainList, &VTOSceneCollectionListView::ScrollBarShow, this, &VTOSceneCollectionView::OnScrollBarShow);
	connect(newButton, &VTOClickButton::newBtnClicked, this, &VTOSceneCollectionView::newButtonClicked);
	// The tile's click is passed on as this window's own signal, which this handler also listens
	// to. Being queued, it calls the main window only after the click has been fully delivered.
	connect(
		this, &VTOSceneCollectionView::newButtonClicked, this,
		[this] {
			if (OBSBasic *main = main_window())
				main->on_actionNewSceneCollection_triggered_with_parent(this);
		},
		Qt::QueuedConnection);
	connect(importButton, &VTOClickButton::importFromLocalBtnClicked, this,
		&VTOSceneCollectionView::OnImportFromLocalButtonClicked);
	connect(importButton, &VTOClickButton::importFromOtherBtnClicked, this,
		&VTOSceneCollectionView::OnImportFromOtherButtonClicked);
	connect(sceneTemplateButton, &QPushButton::clicked, this, &VTOSceneCollectionView::OnShowSceneTemplateView);
	connect(closeBtn, &QPushButton::clicked, this, &VTOSceneCollectionView::OnCloseButtonClicked);
	SaveSceneCollectionOrder();
}

void VTOSceneCollectionView::OnImportFromLocalButtonClicked()
{
	if (OBSBasic *main = main_window())
		main->on_actionImportSceneCollection_triggered_with_parent(this);
}

void VTOSceneCollectionView::OnImportFromOtherButtonClicked()
{
	if (OBSBasic *main = main_window())
		main->on_actionImportFromOtherSceneCollection_triggered();
}

// The template view belongs to VTOBasic alone. The cast gives null both for a missing main window
// and for one of another class, and the click then does nothing.
void VTOSceneCollectionView::OnShowSceneTemplateView()
{
	if (auto *studio = qobject_cast<VTOBasic *>(main_window()))
		studio->OnSceneTemplateClicked(0);
}

void VTOSceneCollectionView::OnCloseButtonClicked()
{
	close();
}

void VTOSceneCollectionView::OnScrollBarShow(bool show)
{
	if (vto_get_app_exiting())
		return;
	// The rows keep their distance from the edge whether or not the bar takes room.
	const int right = show ? 2 : 12;
	itemLayout->setContentsMargins(12, 0, right, 0);
	searchLayout->setContentsMargins(12, 0, right, 0);
}

// Shows the tip only for the help icon. Its height is taken from the window's bottom edge and not
// from the icon: with the last pixel row at screen y 900, the point passed on has y 868.
void VTOSceneCollectionView::HandleEnterEvent(QObject *watched, QEvent *event)
{
	if (watched != winHelpLabel || event->type() != QEvent::Enter)
		return;
	// The view is a top-level window, so its parent's coordinates are the screen's.
	const QPoint at(mapToParent(winHelpLabel->pos()).x() + 3, mapToGlobal(rect().bottomLeft()).y() - 32);
	QToolTip::showText(at, lookup_text("Scene.Collection.View.Help.Tooltip"), this, QRect());
}

bool VTOSceneCollectionView::eventFilter(QObject *watched, QEvent *event)
{
	// The tooltip is a side effect: the event is not consumed here, and the base class still
	// decides what the filter returns.
	if (event->type() == QEvent::Enter)
		HandleEnterEvent(watched, event);
	return VTODialogView::eventFilter(watched, event);
}

// Since the event is ignored, close() reports false although the window disappears, so its result
// does not tell whether the view is still on screen.
void VTOSceneCollectionView::closeEvent(QCloseEvent *event)
{
	// The view lives as long as the main window: closing only hides it.
	event->ignore();
	hide();
}

// Each opening starts on the full list. The page is switched at once, as the slot connected to the
// search field runs queued: clearing a leftover text brings an empty search later, which also
// hides the delete button.
void VTOSceneCollectionView::showEvent(QShowEvent *event)
{
	showPage(Page::Items);
	search->clear();
	VTODialogView::showEvent(event);
}

// Gives an empty string when there is no user folder; both the reader and the writer test for that
// and then do nothing.
QString VTOSceneCollectionView::orderFilePath()
{
	const QString folder = vto_get_user_path(QStringLiteral("VeltoCast/basic/scenes/"));
	return folder.isEmpty() ? QString() : folder + QStringLiteral("sceneCollection.config");
}

// Without a path, or with a file that cannot be opened, as on a first run, the list keeps the
// order it came in. The callback is there to supply a collection's creation time on demand.
void VTOSceneCollectionView::ApplySceneCollectionOrder(VTOSceneCollectionList &list)
{
	const QString path = orderFilePath();
	QFile file(path);
	if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
		return;
	apply_scene_collection_order(list, file.readAll(), [](const QString &collection) {
		return collection_file_times(collection).created;
	});
}

// Writes one object under "order" with the name, path and local path of each record, from the top
// row down. An empty list writes nothing, so the order from the last run survives the call in the
// constructor, where no record has been set yet.
void VTOSceneCollectionView::SaveSceneCollectionOrder() const
{
	const VTOSceneCollectionList records = mainList->GetDatas();
	if (records.isEmpty())
		return;
	QJsonArray order;
	for (const VTOSceneCollectionData &record : records)
		order.append(QJsonObject{{QStringLiteral("name"), record.name},
					 {QStringLiteral("path"), record.path},
					 {QStringLiteral("userLocalPath"), record.userLocalPath}});
	const QString file = orderFilePath();
	// A failed write leaves the list as it is; the next change writes again.
	if (!file.isEmpty())
		vto_write_json(file, QJsonObject{{QStringLiteral("order"), order}});
}

// The order is applied to a copy before the list sees it. Saving at the end brings the file in
// line with the collections that now exist, including those it did not know.
void VTOSceneCollectionView::SetSceneCollectionList(const VTOSceneCollectionList &list)
{
	VTOSceneCollectionList ordered = list;
	ApplySceneCollectionOrder(ordered);
	mainList->SetDatas(ordered);
	UpdateDelBtnStatus();
	SaveSceneCollectionOrder();
}

VTOSceneCollectionList VTOSceneCollectionView::GetSceneCollectionList() const
{
	return mainList->GetDatas();
}

VTOSceneCollectionView::Page VTOSceneCollectionView::shownPage() const
{
	QWidget *page = pages->currentWidget();
	return page == searchPage ? Page::Search : page == noDataPage ? Page::NoData : Page::Items;
}

void VTOSceneCollectionView::showPage(Page page)
{
	pages->setCurrentWidget(page == Page::Search ? searchPage : page == Page::NoData ? noDataPage : itemPage);
}

// A new collection goes to the top of the list. With "liv" in the search field, adding "Live show"
// also puts it on top of the results, while adding "Studio" changes only the main list.
void VTOSceneCollectionView::AddSceneCollectionItem(const QString &name, const QString &path,
						    const QString &userLocalPath)
{
	VTOSceneCollectionData record;
	record.name = name;
	record.path = path;
	record.userLocalPath = userLocalPath;
	mainList->InsertFront(record);
	const bool matches = name.contains(search->text(), Qt::CaseInsensitive);
	if (shownPage() == Page::Search && matches)
		searchList->InsertFront(record);
	// The no-data page was shown because nothing matched. Now something does, so the search is run
	// again, which fills the search list and switches to its page.
	if (shownPage() == Page::NoData && matches)
		OnSearchTriggerd(search->text());
	UpdateDelBtnStatus();
	SaveSceneCollectionOrder();
}

void VTOSceneCollectionView::RemoveSceneCollectionItem(const QString &name, const QString &path)
{
	mainList->RemoveData(name, path);
	if (shownPage() == Page::Search) {
		searchList->RemoveData(name, path);
		// When the last hit is gone, the empty search list gives way to the no-data page, although
		// the main list may still have records.
		if (searchList->model()->rowCount() == 0)
			showPage(Page::NoData);
	}
	UpdateDelBtnStatus();
	SaveSceneCollectionOrder();
}

// An empty new name or path is refused before anything changes, so neither a list nor the order
// file gets a record without them.
void VTOSceneCollectionView::RenameSceneCollectionItem(const QString &oldName, const QString &oldPath,
						       const QString &newName, const QString &newPath)
{
	if (newName.isEmpty() || newPath.isEmpty())
		return;
	mainList->RenameData(oldName, oldPath, newName, newPath);
	if (shownPage() == Page::Search) {
		searchList->RenameData(oldName, oldPath, newName, newPath);
		// The new name may no longer fit the search. With "cam" typed, renaming "Camera" to
		// "Studio" drops the row, and if it was the only hit the no-data page follows.
		OnSearchTriggerd(search->text());
	}
	SaveSceneCollectionOrder();
}

void VTOSceneCollectionView::SetCurrentSceneCollectionItem(const QString &name, const QString &path)
{
	mainList->SetCurrentData(name, path);
	if (shownPage() == Page::Search)
		searchList->SetCurrentData(name, path);
	update();
}

// Matches by name alone and stops at the first hit. The record is changed in place in the main
// model; an unknown name changes nothing, but the file is still written.
void VTOSceneCollectionView::SetUserLocalPath(const QString &name, const QString &userLocalPath)
{
	VTOSceneCollectionModel *model = mainList->model();
	for (int row = 0; row < model->rowCount(); ++row) {
		if (model->at(row).name == name) {
			model->at(row).userLocalPath = userLocalPath;
			break;
		}
	}
	SaveSceneCollectionOrder();
}

void VTOSceneCollectionView::RefreshSaveTime()
{
	for (VTOSceneCollectionListView *list : {mainList, searchList}) {
		// Off its page the search list may hold rows of an earlier search. They are replaced by
		// the next search that finds something, so they need no new times.
		if (list == searchList && shownPage() != Page::Search)
			continue;
		for (int row = 0; row < list->model()->rowCount(); ++row) {
			// A row may have no widget, so the pointer is tested before use.
			if (VTOSceneCollectionItem *item = list->itemWidget(row))
				item->UpdateSaveTime();
		}
	}
}

// Both lists are judged by the full set of records. With three collections and one search hit,
// that hit can still be deleted.
void VTOSceneCollectionView::UpdateDelBtnStatus()
{
	const VTOSceneCollectionList records = mainList->GetDatas();
	UpdateListViewDelBtnStatus(mainList, records);
	if (shownPage() == Page::Search)
		UpdateListViewDelBtnStatus(searchList, records);
}

// Keeps the rule that the last collection cannot be deleted: with one record in total the button
// of the first row is disabled, with two or more all rows are enabled, and with none the flags
// stay as they are. The row widgets follow later, in a call queued on the view, so the flags are
// ahead of the screen for a moment.
void VTOSceneCollectionView::UpdateListViewDelBtnStatus(VTOSceneCollectionListView *list,
							const VTOSceneCollectionList &records)
{
	VTOSceneCollectionModel *model = list->model();
	if (records.size() == 1 && model->rowCount() > 0) {
		model->at(0).delBtnDisable = true;
	} else if (records.size() > 1) {
		for (int row = 0; row < model->rowCount(); ++row)
			model->at(row).delBtnDisable = false;
	}
	vto_async_call(this, [list] { list->UpdateItemWidgets(); });
}

int VTOSceneCollectionView::GetSceneCollectionIndex(const QString &name, const QString &path) const
{
	return mainList->model()->findRow(name, path);
}

void VTOSceneCollectionView::OnSearchTriggerd(const QString &text)
{
	// Changing the delete button below could make the field signal again; with its signals blocked
	// for the length of this call, the search cannot start itself anew.
	const QSignalBlocker blocker(search);
	if (text.isEmpty()) {
		search->SetDeleteBtnVisible(false);
		showPage(Page::Items);
		return;
	}
	search->SetDeleteBtnVisible(true);
	VTOSceneCollectionList found;
	for (const VTOSceneCollectionData &record : mainList->GetDatas()) {
		if (record.name.contains(text, Qt::CaseInsensitive))
			found.append(record);
	}
	if (found.isEmpty()) {
		showPage(Page::NoData);
		return;
	}
	searchList->SetDatas(found);
	// The page has to be switched before the buttons are updated, because UpdateDelBtnStatus()
	// looks at the search list only while its page is shown.
	showPage(Page::Search);
	UpdateDelBtnStatus();
}

void VTOSceneCollectionView::OnTriggerEnterEvent(const QString &name, const QString &path)
{
	const int entered = GetSceneCollectionIndex(name, path);
	VTOSceneCollectionModel *model = mainList->model();
	// Rewriting the flag on every row clears the row that was entered before, so at most one row
	// is marked.
	for (int row = 0; row < model->rowCount(); ++row)
		model->at(row).enter = row == entered;
	mainList->UpdateItemWidgets();
}

// The two row numbers are not needed: the save reads the whole list again in its new order, after
// the main window has been told to reorder its own view.
void VTOSceneCollectionView::OnSceneCollectionItemRowChanged(int, int)
{
	if (OBSBasic *main = main_window())
		main->ReorderSceneCollectionManageView();
	SaveSceneCollectionOrder();
}
