/*
 * Holds the picker's tabs and remembers the current tab and choice, while the tiles sit in
 * separate list views: one for recent items, one for the user's own, and category lists in a map
 * keyed by tab number. Requests come in through the public methods and slots, and results leave as
 * signals, so the picker needs no knowledge of its owner. The user's own list finds the picker by
 * walking up its parents, then calls clickItem or deleteItem on it, so that list has to stay a
 * descendant of the picker.
 */
#pragma once
// The virtual-background picker: tabs for the recent list, each downloaded
// group and the user's own backgrounds, and the motion-off check box. Its
// owner (a background source's property page, or a camera's dialog) applies
// what it reports.

#include "MotionData.h"

#include <QFrame>
#include <QMap>
#include <QSharedPointer>

#include <functional>

class QButtonGroup;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class VTOCheckBox;
class VTOMotionErrorLayer;
class VTOMyMotionListView;
class VTORecentListView;
class VTOVeltoListView;

class VTOMotionImageListView : public QFrame {
	Q_OBJECT

public:
	// mode: 0 for a camera's dialog, 1 for a background source's page.
	VTOMotionImageListView(QWidget *parent, int mode, const std::function<void(QWidget *)> &init = {});
	~VTOMotionImageListView() override;

	// The user's own list calls this with force false after the last file of an add request,
	// passing the record that the manager returned.
	void clickItem(const MotionData &md, bool force);
	// The user's own list calls this with silent false after taking the record out of its items,
	// so md can no longer be looked up there by its id.
	void deleteItem(const MotionData &md, bool isVbUsed, bool isSourceUsed, bool silent);
	void setSelectedItem(const QString &itemId);
	void resetSelection();
	void setMotionOffChecked(bool checked);
	void setMotionOffEnabled(bool enabled);
	void setFilterButtonVisible(bool visible);
	int mode() const { return mode_; }
	bool isRecentImageList(const QObject *grid) const;

	int currentTab() const { return currentTab_; }
	int tabCount() const;
	QButtonGroup *tabGroup() const { return tabGroup_; }
	VTOCheckBox *motionOffCheckBox() const { return checkBoxMotionOff_; }
	VTORecentListView *recentList() const { return recentView_; }
	VTOMyMotionListView *myList() const { return myView_; }
	// Gives null for a tab number that has no category list, and adds no entry to the map.
	VTOVeltoListView *categoryList(int tab) const { return categoryLists_->value(tab); }
	// A reference into the picker: copy it to keep a choice beyond the next change.
	const MotionData &currentChoice() const { return current_; }
	VTOMotionErrorLayer *errorLayer() const { return errorLayer_; }
	bool downloadRequested() const { return downloadRequested_; }

	// The background source's side (its clicked id, its settings, the
	// download of the category and the error tip).
	void clearTemplateTexture();
	void setTemplateCurrentClickedId(const QString &itemId);
	bool showDownloadFailedAlert();
	void downloadAllBackgrounds();
	void onResourceDownloadFinished(const MotionData &data, bool update);
	static QString templateFilePath(bool veltoResource, const QString &path);
	void onBackgroundTemplateSourceError(int msg, int code);
	void showResourceErrorTip();
	void placeErrorLayer(QSize size);

signals:
	void clickCategoryIndex(int index);
	void checkState(bool checked);
	// For an item as addMyResource fills it, staticImgPath and thumbnailPath name the same PNG,
	// and resourcePath is the user's file where it was picked.
	void currentResourceChanged(const QString &itemId, int type, const QString &resourcePath,
				    const QString &staticImgPath, const QString &thumbnailPath, bool veltoResource,
				    const QString &foregroundPath, const QString &foregroundStaticImgPath);
	void setSelectedItemFailed(const QString &itemId);
	void deleteCurrentResource(const QString &itemId);
	void filterButtonClicked();
	void removeAllMyResource(const QStringList &list);

public slots:
	void clickItemWithSendSignal(int groupIndex, int itemIndex);
	void deleteAllResources();
	void buttonGroupSlot(int buttonId);
	void onAllDownloadFinished(bool ok);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void buildForm();
	void buildTabs();
	void showTab(int tab);
	void selectItemInLists(const QString &itemId);
	void onCheckedRemoved(const MotionData &md, bool isVbUsed, bool isSourceUsed);
	QList<MotionData> tabRecords(int tab) const;

	QButtonGroup *tabGroup_ = nullptr;
	int currentTab_ = 0;
	int mode_ = 0;
	VTOMotionErrorLayer *errorLayer_ = nullptr;
	bool downloadRequested_ = false;
	MotionData current_;
	// categoryList dereferences this without a check, so it must be set before that call. The map
	// holds plain pointers and deletes no view when it goes.
	QSharedPointer<QMap<int, VTOVeltoListView *>> categoryLists_;

	QScrollArea *topScrollArea_ = nullptr;
	QHBoxLayout *tabRow_ = nullptr;
	QPushButton *btnRecent_ = nullptr;
	QPushButton *btnMy_ = nullptr;
	VTOCheckBox *checkBoxMotionOff_ = nullptr;
	QStackedWidget *stackedWidget_ = nullptr;
	VTORecentListView *recentView_ = nullptr;
	VTOMyMotionListView *myView_ = nullptr;
};
