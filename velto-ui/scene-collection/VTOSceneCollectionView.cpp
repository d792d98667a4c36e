#include "VTOSceneCollectionView.h"

#include "VTOSceneCollectionItem.h"
#include "VTOSceneCollectionListView.h"
#include "locale.hpp"
#include "obs-app.hpp"
#include "scene-collection-files.hpp"
#include "window-basic-main.hpp"

#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOSearchLineEdit.h>
#include <libwidgetkit/VTOStyle.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

VTOSceneCollectionView::VTOSceneCollectionView(QWidget *parent)
	: QFrame(parent), search(new VTOSearchLineEdit(this)), pages(new QStackedWidget(this)),
	  mainList(new VTOSceneCollectionListView(pages)), searchList(new VTOSceneCollectionListView(pages)),
	  noData(new QLabel(pages))
{
	setObjectName(QStringLiteral("VTOSceneCollectionView"));
	vto_add_css(this, {QStringLiteral("VTOSceneCollectionView")});
	mainList->setObjectName(QStringLiteral("listView"));
	searchList->setObjectName(QStringLiteral("searchListView"));
	searchList->SetDropEnabled(false);
	noData->setObjectName(QStringLiteral("noDataLabel"));
	noData->setAlignment(Qt::AlignCenter);
	noData->setText(lookup_text("Scene.Collection.Search.NoData"));
	pages->addWidget(mainList);
	pages->addWidget(searchList);
	pages->addWidget(noData);

	auto *layout = new QVBoxLayout(this);
	layout->addWidget(search);
	layout->addWidget(pages);

	connect(search, &VTOSearchLineEdit::SearchTrigger, this, &VTOSceneCollectionView::OnSearchTriggerd,
		Qt::QueuedConnection);
	connect(search, &QLineEdit::textChanged, this, &VTOSceneCollectionView::OnSearchTriggerd, Qt::QueuedConnection);
	connect(mainList, &VTOSceneCollectionListView::TriggerEventEvent, this,
		&VTOSceneCollectionView::OnTriggerEnterEvent);
	connect(mainList, &VTOSceneCollectionListView::RowChanged, this,
		&VTOSceneCollectionView::OnSceneCollectionItemRowChanged);
}

QString VTOSceneCollectionView::orderFilePath()
{
	const QString folder = vto_get_user_path(QStringLiteral("VeltoCast/basic/scenes/"));
	return folder.isEmpty() ? QString() : folder + QStringLiteral("sceneCollection.config");
}

void VTOSceneCollectionView::ApplySceneCollectionOrder(VTOSceneCollectionList &list)
{
	const QString file = orderFilePath();
	QJsonObject root;
	if (file.isEmpty() || !QFile::exists(file) || !vto_read_json(root, file))
		return;
	const QJsonArray order = root.value(QStringLiteral("order")).toArray();
	VTOSceneCollectionList result;
	for (const QJsonValue &value : order) {
		const QJsonObject entry = value.toObject();
		const QString name = entry.value(QStringLiteral("name")).toString();
		const QString path = entry.value(QStringLiteral("path")).toString();
		for (qsizetype i = 0; i < list.size(); ++i) {
			if (!list[i].sameCollection(name, path))
				continue;
			VTOSceneCollectionData record = list.takeAt(i);
			record.userLocalPath = entry.value(QStringLiteral("userLocalPath")).toString();
			result.append(record);
			break;
		}
	}
	if (result.isEmpty())
		return;
	// Collections the file does not know go in by their creation time.
	for (const VTOSceneCollectionData &record : list) {
		const qint64 created = collection_file_times(record.path).created;
		qsizetype at = 0;
		while (at < result.size() && collection_file_times(result[at].path).created >= created)
			++at;
		result.insert(at, record);
	}
	list = result;
}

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
	return page == searchList ? Page::Search : page == noData ? Page::NoData : Page::Items;
}

void VTOSceneCollectionView::showPage(Page page)
{
	pages->setCurrentWidget(page == Page::Search   ? static_cast<QWidget *>(searchList)
				: page == Page::NoData ? static_cast<QWidget *>(noData)
						       : static_cast<QWidget *>(mainList));
}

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
		if (searchList->model()->rowCount() == 0)
			showPage(Page::NoData);
	}
	UpdateDelBtnStatus();
	SaveSceneCollectionOrder();
}

void VTOSceneCollectionView::RenameSceneCollectionItem(const QString &oldName, const QString &oldPath,
						       const QString &newName, const QString &newPath)
{
	if (newName.isEmpty() || newPath.isEmpty())
		return;
	mainList->RenameData(oldName, oldPath, newName, newPath);
	if (shownPage() == Page::Search) {
		searchList->RenameData(oldName, oldPath, newName, newPath);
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
		if (list == searchList && shownPage() != Page::Search)
			continue;
		for (int row = 0; row < list->model()->rowCount(); ++row) {
			if (VTOSceneCollectionItem *item = list->itemWidget(row))
				item->UpdateSaveTime();
		}
	}
}

void VTOSceneCollectionView::UpdateDelBtnStatus()
{
	const VTOSceneCollectionList records = mainList->GetDatas();
	UpdateListViewDelBtnStatus(mainList, records);
	if (shownPage() == Page::Search)
		UpdateListViewDelBtnStatus(searchList, records);
}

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
	showPage(Page::Search);
	UpdateDelBtnStatus();
}

void VTOSceneCollectionView::OnTriggerEnterEvent(const QString &name, const QString &path)
{
	const int entered = GetSceneCollectionIndex(name, path);
	VTOSceneCollectionModel *model = mainList->model();
	for (int row = 0; row < model->rowCount(); ++row)
		model->at(row).enter = row == entered;
	mainList->UpdateItemWidgets();
}

void VTOSceneCollectionView::OnSceneCollectionItemRowChanged(int, int)
{
	auto *app = qobject_cast<OBSApp *>(QCoreApplication::instance());
	if (OBSBasic *main = app ? app->GetMainWindow() : nullptr)
		main->ReorderSceneCollectionManageView();
	SaveSceneCollectionOrder();
}
