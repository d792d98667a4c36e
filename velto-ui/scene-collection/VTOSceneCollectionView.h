#pragma once
// The scene-collection side view: the main list, the search results and
// the no-data page, and the order file that keeps the user's order of
// collections between runs. Its window and commands come with their own work.

#include "VTOSceneCollectionData.h"

#include <QFrame>

class QLabel;
class QStackedWidget;
class VTOSceneCollectionListView;
class VTOSearchLineEdit;

class VTOSceneCollectionView : public QFrame {
	Q_OBJECT

public:
	enum class Page { Items, Search, NoData };

	explicit VTOSceneCollectionView(QWidget *parent = nullptr);

	void SetSceneCollectionList(const VTOSceneCollectionList &list);
	VTOSceneCollectionList GetSceneCollectionList() const;
	void AddSceneCollectionItem(const QString &name, const QString &path, const QString &userLocalPath = {});
	void RemoveSceneCollectionItem(const QString &name, const QString &path);
	void RenameSceneCollectionItem(const QString &oldName, const QString &oldPath, const QString &newName,
				       const QString &newPath);
	void SetCurrentSceneCollectionItem(const QString &name, const QString &path);
	void SetUserLocalPath(const QString &name, const QString &userLocalPath);
	void RefreshSaveTime();
	void UpdateDelBtnStatus();
	int GetSceneCollectionIndex(const QString &name, const QString &path) const;

	// "sceneCollection.config" in the scenes folder.
	static QString orderFilePath();
	// Orders the list by the order file in place; see the file's rules.
	static void ApplySceneCollectionOrder(VTOSceneCollectionList &list);
	void SaveSceneCollectionOrder() const;

	Page shownPage() const;
	VTOSceneCollectionListView *listView() const { return mainList; }
	VTOSceneCollectionListView *searchListView() const { return searchList; }
	VTOSearchLineEdit *searchEdit() const { return search; }

public slots:
	void OnSearchTriggerd(const QString &text);
	void OnTriggerEnterEvent(const QString &name, const QString &path);
	void OnSceneCollectionItemRowChanged(int srcIndex, int destIndex);

private:
	void UpdateListViewDelBtnStatus(VTOSceneCollectionListView *list, const VTOSceneCollectionList &records);
	void showPage(Page page);

	VTOSearchLineEdit *search;
	QStackedWidget *pages;
	VTOSceneCollectionListView *mainList;
	VTOSceneCollectionListView *searchList;
	QLabel *noData;
};
