/*
 * Gives callers a scene-collection window behind the OBSSceneCollectionView interface. The
 * overrides change the records, while the slots answer the lists, the tiles and the search field.
 * Which page is on top is read from the stacked widget, and that answer decides whether a change
 * also has to reach the search list.
 */
#pragma once
// The scene-collection side view: the main list, the search results and
// the no-data page, and the order file that keeps the user's order of
// collections between runs; the tiles for a new collection, an import and
// the scene templates. Closing only hides it.

#include "scene-collection/scene-collection-view.hpp"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class VTOClickButton;
class VTOHelpIcon;
class VTOSceneTemplateButton;
class VTOSceneCollectionListView;
class VTOSearchLineEdit;

class VTOSceneCollectionView : public OBSSceneCollectionView {
	Q_OBJECT

public:
	// Items is the full list, Search the hits of a non-empty search text, and NoData stands for a
	// search without hits, not for an empty list of collections.
	enum class Page { Items, Search, NoData };

	explicit VTOSceneCollectionView(QWidget *parent = nullptr);

	void SetSceneCollectionList(const VTOSceneCollectionList &list) override;
	VTOSceneCollectionList GetSceneCollectionList() const override;
	void AddSceneCollectionItem(const QString &name, const QString &path,
				    const QString &userLocalPath = {}) override;
	void RemoveSceneCollectionItem(const QString &name, const QString &path) override;
	void RenameSceneCollectionItem(const QString &oldName, const QString &oldPath, const QString &newName,
				       const QString &newPath) override;
	void SetCurrentSceneCollectionItem(const QString &name, const QString &path) override;
	void SetUserLocalPath(const QString &name, const QString &userLocalPath) override;
	void RefreshSaveTime();
	// To be called after the number of records changes, since the delete buttons depend on whether
	// exactly one is left.
	void UpdateDelBtnStatus();
	int GetSceneCollectionIndex(const QString &name, const QString &path) const override;

	// "sceneCollection.config" in the scenes folder.
	static QString orderFilePath();
	// Orders the list by the order file in place; see the file's rules.
	static void ApplySceneCollectionOrder(VTOSceneCollectionList &list);
	void SaveSceneCollectionOrder() const;

	Page shownPage() const;
	VTOSceneCollectionListView *listView() const { return mainList; }
	VTOSceneCollectionListView *searchListView() const { return searchList; }
	VTOSearchLineEdit *searchEdit() const { return search; }
	VTOClickButton *newTile() const { return newButton; }
	VTOClickButton *importTile() const { return importButton; }
	QHBoxLayout *itemPageLayout() const { return itemLayout; }
	QHBoxLayout *searchPageLayout() const { return searchLayout; }

signals:
	// Sent when the tile for a new collection is clicked; the view handles it itself, so a further
	// listener adds to that handling and does not replace it.
	void newButtonClicked();

public slots:
	// An empty text ends the search and brings the full list back.
	void OnSearchTriggerd(const QString &text);
	void OnTriggerEnterEvent(const QString &name, const QString &path);
	void OnSceneCollectionItemRowChanged(int srcIndex, int destIndex);
	void OnImportFromLocalButtonClicked();
	void OnImportFromOtherButtonClicked();
	void OnShowSceneTemplateView();
	void OnCloseButtonClicked();
	void OnScrollBarShow(bool show);
	void HandleEnterEvent(QObject *watched, QEvent *event);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void closeEvent(QCloseEvent *event) override;
	void showEvent(QShowEvent *event) override;

private:
	// `records` is the full set of collections, whichever list is updated.
	void UpdateListViewDelBtnStatus(VTOSceneCollectionListView *list, const VTOSceneCollectionList &records);
	void showPage(Page page);

	VTOSearchLineEdit *search;
	// Must stay ahead of the pages, and the pages ahead of their layouts: the constructor builds
	// each one from the one before.
	QStackedWidget *pages;
	// Holds all records, and the order file is written from it. The search list is current only
	// while its page is shown.
	VTOSceneCollectionListView *mainList;
	VTOSceneCollectionListView *searchList;
	QLabel *noData;
	QWidget *itemPage;
	QWidget *searchPage;
	QWidget *noDataPage;
	QHBoxLayout *itemLayout;
	QHBoxLayout *searchLayout;
	VTOClickButton *newButton;
	VTOClickButton *importButton;
	VTOSceneTemplateButton *sceneTemplateButton;
	QLabel *tipLabel;
	VTOHelpIcon *winHelpLabel;
	QPushButton *closeBtn;
};
