#pragma once
// The studio's scroll bar and scroll-area helpers.

#include <QScrollBar>

class QAbstractScrollArea;

// A scroll bar that style sheets can draw thin and widen under the pointer:
// its bool property "hover" follows the pointer. Object name
// "VTOCommonScrollBar" unless one is given.
class VTOCommonScrollBar : public QScrollBar {
	Q_OBJECT

public:
	explicit VTOCommonScrollBar(QWidget *parent = nullptr);
	explicit VTOCommonScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

signals:
	// The bar was shown or hidden (the page it scrolls outgrew its area or
	// fits again).
	void isShowScrollBar(bool isShow);

protected:
	void enterEvent(QEnterEvent *event) override;
	void leaveEvent(QEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;

private:
	void setHover(bool hover);
};

// Keeps the area's children inside its viewport, native windows among them:
// the viewport gets a native window of its own, and the X server clips
// native children to it.
void vto_scroll_area_clips_to_bounds(QAbstractScrollArea *area);
