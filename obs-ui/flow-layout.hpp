#pragma once
// Lays widgets out left to right and starts a new row when the next one does
// not fit, like words in a paragraph. Its height follows its width, so a
// scroll area around it grows with the rows. UI thread only.

#include <QLayout>
#include <QList>
#include <QStyle>

class FlowLayout : public QLayout {
	Q_OBJECT

public:
	explicit FlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
	explicit FlowLayout(QWidget *parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
	~FlowLayout() override;

	// A negative spacing leaves it to the parent or the items' style.
	void SetHorizontalSpacing(int spacing) { hSpace = spacing; }
	void SetVerticalSpacing(int spacing) { vSpace = spacing; }
	int HorizontalSpacing() const;
	int VerticalSpacing() const;

	// New items are hidden but keep their place, so a page of thumbnails can
	// be filled unseen and shown at once.
	void SetHideNewItems(bool hide) { hideNewItems = hide; }
	void ShowAllItems();

	void addItem(QLayoutItem *item) override;
	QLayoutItem *itemAt(int index) const override;
	QLayoutItem *takeAt(int index) override;
	int count() const override;

	QSize sizeHint() const override;
	QSize minimumSize() const override;
	Qt::Orientations expandingDirections() const override;
	void setGeometry(const QRect &rect) override;
	bool hasHeightForWidth() const override;
	// Asked at the parent's own width, it also announces LayoutFinished
	// once the event loop runs again.
	int heightForWidth(int width) const override;

	// When positive, heights are computed for this width whatever is asked.
	int fixedWidth = 0;

signals:
	void LayoutFinished();

private:
	// Height used, from the rectangle's top; places the items unless measuring.
	int ArrangeItems(const QRect &rect, bool measureOnly, int *rows = nullptr) const;
	int StyleSpacing(QStyle::PixelMetric metric) const;

	QList<QLayoutItem *> items;
	int hSpace;
	int vSpace;
	bool hideNewItems = true;
};
