#pragma once
// The small floating tip the picker shows when the background source could
// not show the chosen background; it hides itself after a while.

#include <QFrame>

class QLabel;
class QPushButton;
class QTimer;

class VTOMotionErrorLayer : public QFrame {
	Q_OBJECT

public:
	VTOMotionErrorLayer(QWidget *parent, int timeoutMs);

	void setText(const QString &text);
	QString text() const;
	void setAlignment(Qt::Alignment alignment);
	Qt::Alignment alignment() const;
	void showView();

private:
	void hideLayer();

	int timeoutMs_;
	QTimer *timer_ = nullptr;
	QLabel *titleLabel_ = nullptr;
	QPushButton *closeButton_ = nullptr;
};
