#pragma once
// Inputs that sit in scrolled pages: without keyboard focus they leave the
// wheel to the page. The slider jumps to where it is clicked.

#include <QSlider>
#include <QSpinBox>

class QEnterEvent;
class QMouseEvent;
class QWheelEvent;

class SliderIgnoreScroll : public QSlider {
	Q_OBJECT

public:
	explicit SliderIgnoreScroll(QWidget *parent = nullptr);
	SliderIgnoreScroll(Qt::Orientation orientation, QWidget *parent = nullptr);

signals:
	void mouseReleaseSignal();

protected:
	void wheelEvent(QWheelEvent *event) override;
	void enterEvent(QEnterEvent *event) override;
	void leaveEvent(QEvent *event) override;
	void mousePressEvent(QMouseEvent *event) override;
	void mouseMoveEvent(QMouseEvent *event) override;
	void mouseReleaseEvent(QMouseEvent *event) override;

	// The "enter" property lets style sheets highlight a hovered slider.
	void setHovered(bool hovered);
	void jumpTo(const QPointF &position);

private:
	bool pressed = false;
};

class SpinBoxIgnoreScroll : public QSpinBox {
	Q_OBJECT

public:
	explicit SpinBoxIgnoreScroll(QWidget *parent = nullptr);

protected:
	void wheelEvent(QWheelEvent *event) override;
};
