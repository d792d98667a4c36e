#pragma once
// The small floating tip the picker shows when the background source could
// not show the chosen background; it hides itself after its display time.

#include <QFrame>
#include <QTimer>

class QHBoxLayout;
class QLabel;
class QPushButton;

class VTOMotionErrorLayer : public QFrame {
	Q_OBJECT

public:
	explicit VTOMotionErrorLayer(QWidget *parent = nullptr, int displayMs = 5000);

	void setText(const QString &text);
	QString text() const;
	void setAlignment(Qt::Alignment alignment);
	Qt::Alignment alignment() const;
	// Shows the layer for the display time, counted again at every call.
	void showView();
	bool isTimerActive() const { return timer_.isActive(); }

public slots:
	void hideView();

private:
	QHBoxLayout *outerLayout_ = nullptr;
	QFrame *contentFrame_ = nullptr;
	QHBoxLayout *contentLayout_ = nullptr;
	QLabel *titleLabel_ = nullptr;
	QPushButton *closeButton_ = nullptr;
	QTimer timer_;
	int displayMs_;
};
