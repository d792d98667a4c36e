/*
 * Declares a frame that pairs an image grid with an empty page, and keeps the backgrounds it shows
 * apart from those found missing.
 */
#pragma once
// The picker's page of the backgrounds used last.

#include "MotionData.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class VTOImageListView;

class VTORecentListView : public QFrame {
	Q_OBJECT

public:
	explicit VTORecentListView(QWidget *parent = nullptr);
	~VTORecentListView() override;

	void setItems(const QList<MotionData> &items);
	void removeItem(const QString &itemId);
	void onDeleteResourceFinished(QObject *sourceUi, const QString &itemId, bool isVbUsed, bool isSourceUsed);
	VTOImageListView *imageListView() const { return grid_; }
	QScrollArea *emptyWidget() const { return emptyWidget_; }
	void setFilterButtonVisible(bool visible);
	void clearSelection();
	bool selectItem(const QString &itemId);

private:
	void showGrid(bool grid);

	QScrollArea *emptyWidget_ = nullptr;
	QVBoxLayout *emptyLayout_ = nullptr;
	// Each is set to null once its spacer is dropped, so a repeated setFilterButtonVisible does
	// not free it twice.
	QSpacerItem *gapTop_ = nullptr, *gapTop2_ = nullptr, *gapBottom_ = nullptr;
	QWidget *previewBtnWidget_ = nullptr;
	VTOImageListView *grid_ = nullptr;
	QList<MotionData> shown_;
	// What the last setItems found missing, kept to tell newly missing backgrounds from those
	// reported before.
	QList<MotionData> missing_;
};
