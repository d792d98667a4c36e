#pragma once
// A spinner of eight SVG frames with an optional text beside it.

#include <QFrame>
#include <QString>
#include <QTimer>

class QLabel;

class VTOAddingFrame : public QFrame {
	Q_OBJECT

public:
	explicit VTOAddingFrame(QWidget *parent = nullptr);
	~VTOAddingFrame() override;

	void setContent(const QString &text);
	// pattern holds one %1 for the frame number, 1 to 8.
	void setSourceIconPath(const QString &pattern);
	void startTimer(int ms);
	void stopTimer();
	bool isTimerActive() const { return m_timer.isActive(); }
	int frameIndex() const { return m_index; }

protected:
	void changeEvent(QEvent *event) override;

private:
	void nextFrame();

	QTimer m_timer;
	QString m_pattern;
	int m_index = 0;
};
