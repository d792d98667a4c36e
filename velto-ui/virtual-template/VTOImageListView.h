/*
 * Declares the grid widget and the state that its methods share. records_ and tiles_ run in
 * parallel after each setItems, while selectedId_ is independent of both and may name an item that
 * is not shown. Widgets are reached through plain pointers owned by the Qt parent tree, except the
 * tiles, which belong to the pool and are only borrowed.
 */
#pragma once
// The scrolling grid of background tiles every list of the picker shows:
// tiles from the pool, one per record in record order, wrapped into rows.

#include "MotionData.h"
#include "VTOMotionAddButton.h"

#include <QFrame>
#include <QList>
#include <QPointer>

class FlowLayout;
class QScrollArea;
class QVBoxLayout;
class VTOMotionImageListView;
class VTOMotionItemView;

class VTOImageListView : public QFrame {
	Q_OBJECT
	Q_PROPERTY(int flowLayoutHSpacing READ flowLayoutHSpacing WRITE setFlowLayoutHSpacing)
	Q_PROPERTY(int flowLayoutVSpacing READ flowLayoutVSpacing WRITE setFlowLayoutVSpacing)

public:
	explicit VTOImageListView(QWidget *parent = nullptr);
	~VTOImageListView() override;

	void setItems(const QList<MotionData> &records);
	void removeItem(const QString &itemId, bool silent);
	void clearItems();
	VTOMotionItemView *findItemView(const QString &itemId) const;
	// Counts tiles only; the add button is left out.
	int itemCount() const { return int(tiles_.size()); }
	const QList<VTOMotionItemView *> &tiles() const { return tiles_; }
	bool selectItem(const QString &itemId);
	void clearSelection();
	QString selectedId() const { return selectedId_; }
	void reclickSelectedItem();
	void setFilterButtonVisible(bool visible);
	void setDeleteAllVisible(bool visible);
	void createAddButton();
	VTOMotionAddButton *addButton() const { return addButton_; }
	// Off by default; when on, each resize of the content rechecks the close buttons of all tiles.
	void setUpdateCloseButtonsOnResize(bool on) { refreshCloseButtons_ = on; }
	void setListBottomMargin();

	int flowLayoutHSpacing() const { return hSpacing_; }
	void setFlowLayoutHSpacing(int spacing);
	int flowLayoutVSpacing() const { return vSpacing_; }
	void setFlowLayoutVSpacing(int spacing);

signals:
	void addFileButtonClicked();

public slots:
	void movieViewClicked(const VTOMotionItemView *movieView);
	void filterButtonClicked();
	void deleteAllButtonClicked();
	void deleteFileButtonClicked(MotionData data);

protected:
	bool eventFilter(QObject *object, QEvent *event) override;

private:
	VTOMotionImageListView *findMotionImageListView() const;
	void releaseLastTile();

	QVBoxLayout *verticalLayout_ = nullptr;
	FlowLayout *flowLayout_ = nullptr;
	QScrollArea *scrollArea_ = nullptr;
	QWidget *content_ = nullptr;
	int hSpacing_ = 0;
	int vSpacing_ = 0;
	// Empty when nothing is selected. Changed by selectItem and clearSelection only, not by
	// reloading or clearing the list.
	QString selectedId_;
	QWidget *filterRow_ = nullptr;
	QWidget *deleteAllBar_ = nullptr;
	// Null until createAddButton runs, and again if the button is destroyed.
	QPointer<VTOMotionAddButton> addButton_;
	QList<MotionData> records_;
	// Borrowed from the pool: each must go back through VTOMotionItemView::release and not be
	// deleted here.
	QList<VTOMotionItemView *> tiles_;
	bool refreshCloseButtons_ = false;
};
