#pragma once
// A label that reports presses: a right press sends rightclicked and then
// clicked, any other press clicked alone.

#include <QLabel>
#include <QMouseEvent>

class ClickableLabel : public QLabel {
	Q_OBJECT

public:
	using QLabel::QLabel;

signals:
	void clicked();
	void rightclicked();

protected:
	void mousePressEvent(QMouseEvent *event) override
	{
		if (event->button() == Qt::RightButton)
			emit rightclicked();
		emit clicked();
		event->accept();
	}
};
