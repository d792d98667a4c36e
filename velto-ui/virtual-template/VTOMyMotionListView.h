/*
 * Declares a frame that holds a scroll area for its empty state, an image grid, and two MotionData
 * lists kept by value. Items are selected and removed by their id, and the finished handlers take
 * the outcome of adding and deleting resources.
 */
#pragma once
// The picker's page of the user's own backgrounds, with the add tile.

#include "MotionData.h"

#include <QFrame>

class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class VTOImageListView;

class VTOMyMotionListView : public QFrame {
	Q_OBJECT

public:
	explicit VTOMyMotionListView(QWidget *parent = nullptr);
	~VTOMyMotionListView() override;

	void setItems(const QList<MotionData> &items);
	void clearAll();
	void removeItem(const QString &itemId);
	bool selectItem(const QString &itemId);
	void clearSelection();
	void setFilterButtonVisible(bool visible);
	VTOImageListView *imageListView() const { return grid_; }
	QScrollArea *emptyWidget() const { return emptyWidget_; }
	// The reference is to the member itself, so a caller that needs the list past a later change
	// must copy it.
	const QList<MotionData> &items() const { return items_; }

	void addFiles();
	void onAddResourceFinished(QObject *sourceUi, const MotionData &md, bool isLast);
	void onAddResourcesFinished(QObject *sourceUi, int error);
	void onDeleteResourceFinished(QObject *sourceUi, const QString &itemId, bool isVbUsed, bool isSourceUsed);

private:
	void showGrid(bool grid);

	QScrollArea *emptyWidget_ = nullptr;
	QVBoxLayout *emptyLayout_ = nullptr;
	QSpacerItem *gapA_ = nullptr, *gapB_ = nullptr, *gapC_ = nullptr, *gapD_ = nullptr, *gapE_ = nullptr;
	QWidget *previewBtnWidget_ = nullptr;
	VTOImageListView *grid_ = nullptr;
	QList<MotionData> items_;
	QList<MotionData> invalid_;
};
