#pragma once
// A spinner of eight SVG frames with an optional text beside it.

#include <QFrame>
#include <QString>
#include <QTimer>

#include <memory>

class QLabel;

namespace Ui {
class VTOAddingFrame;
}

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

	std::unique_ptr<Ui::VTOAddingFrame> ui;
	QTimer m_timer;
	QString m_pattern;
	QString m_content;
	bool m_contentSet = false;
	int m_index = 0;
};
