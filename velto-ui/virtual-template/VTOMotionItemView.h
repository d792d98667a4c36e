#pragma once
// One tile of the virtual-background picker, and the process-wide pool that
// recycles tiles: they are made ahead of time in blocks and only destroyed
// when the application object goes.

#include "MotionData.h"
#include "VTOMotionProcessThreads.h"

#include <QLabel>
#include <QPixmap>

#include <memory>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

class VTOMotionItemView : public QLabel, public VTOResourcesThumbnailProcessFinished {
	Q_OBJECT
	Q_PROPERTY(QSize imageSize READ imageSize WRITE setImageSize)

public:
	explicit VTOMotionItemView(QWidget *parent = nullptr);
	~VTOMotionItemView() override;

	void setItemData(const MotionData &data, bool style);
	const MotionData &motionData() const { return item_; }
	void setSelected(bool selected);
	bool isSelected() const { return selected_; }
	void setMotionBadgeHidden(bool hidden);
	void setCloseButtonHidden(bool hidden);
	void updateCloseButtonByCursor(const QPoint &globalPos);
	QSize imageSize() const { return imageSize_; }
	void setImageSize(const QSize &size);
	bool isInUse() const { return inUse_; }
	const QPixmap &normalPixmap() const { return normal_; }
	const QPixmap &selectedPixmap() const { return selectedPixmap_; }
	QPushButton *closeButton() const;

	void thumbnailProcessFinished(QThread *thread, const QString &itemId, const QPixmap &normal,
				      const QPixmap &selected) override;

	// Fills the pool ahead of need (UI thread only); with onlyShortfall,
	// only what the idle tiles do not cover.
	static void preallocate(int count, bool onlyShortfall);
	static VTOMotionItemView *acquire(const MotionData &data, bool style);
	static void release(VTOMotionItemView *view);
	// Frees the pool when the application object is destroyed (once).
	static void cleaupCache();
	// What the registered clean-up runs: stops the manager's threads, then
	// deletes the idle tiles made one by one and every block.
	static void freeCache();
	static int idleCount();

	QMetaObject::Connection clickConnection;
	QMetaObject::Connection deleteConnection;

signals:
	void clicked(VTOMotionItemView *view);
	void deleteFileButtonClicked(MotionData data);

protected:
	bool eventFilter(QObject *object, QEvent *event) override;
	void mousePressEvent(QMouseEvent *event) override;
	void paintEvent(QPaintEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;

private:
	struct Form {
		QVBoxLayout *verticalLayout = nullptr;
		QHBoxLayout *horizontalLayout_2 = nullptr;
		QPushButton *closeButton = nullptr;
	};
	void requestThumbnail(const QSize &size);
	void applyThumbnail(const QString &itemId, const QPixmap &normal, const QPixmap &selected);

	std::unique_ptr<Form> form_;
	MotionData item_;
	bool inUse_ = false;
	bool style_ = false;
	bool selected_ = false;
	bool motionBadge_ = false;
	QPixmap normal_;
	QPixmap selectedPixmap_;
	QSize imageSize_{1, 1};
};
