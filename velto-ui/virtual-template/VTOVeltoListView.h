#pragma once
// The picker's page of one downloaded group, with a loading overlay while
// the group is still coming and a Retry button when it came empty.

#include "MotionData.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class VTOImageListView;
class VTOLoadingEvent;

class VTOVeltoListView : public QFrame {
	Q_OBJECT

public:
	VTOVeltoListView(const QString &groupId, QWidget *parent = nullptr);
	~VTOVeltoListView() override;

	void updateItems();
	void onGroupListFinished();
	void retry();
	void showLoading();
	void hideLoading();
	VTOImageListView *imageListView() const { return grid_; }
	QScrollArea *emptyWidget() const { return emptyWidget_; }
	QLabel *tipLabel() const { return tip_; }
	QWidget *loadingOverlay() const { return overlay_; }
	QString groupId() const { return groupId_; }
	void setFilterButtonVisible(bool visible);
	void clearSelection();
	bool selectItem(const QString &itemId);

protected:
	bool eventFilter(QObject *object, QEvent *event) override;

private:
	QRect loadingRect() const;
	void showGrid(bool grid);
	// Why the group shows no background, in the user's words.
	QString emptyReason() const;

	VTOLoadingEvent *loading_ = nullptr;
	QPointer<QWidget> overlay_;
	QList<MotionData> shown_;
	QString retryGroup_;
	const QString groupId_;
	QScrollArea *emptyWidget_ = nullptr;
	QWidget *retryWidget_ = nullptr;
	QLabel *tip_ = nullptr;
	QVBoxLayout *retryLayout_ = nullptr;
	QSpacerItem *gapTop_ = nullptr, *gapBottom_ = nullptr;
	QWidget *previewBtnWidget_ = nullptr;
	VTOImageListView *grid_ = nullptr;
};
