#pragma once
// A button that answers one click and then none for a while: a burst of
// clicks on "next" moves one song, not five.

#include <QElapsedTimer>
#include <QPushButton>

class VTODelayResponseButton : public QPushButton {
	Q_OBJECT

public:
	explicit VTODelayResponseButton(QWidget *parent = nullptr);

	void SetDelayMs(int ms) { delayMs = ms; }
	int DelayMs() const { return delayMs; }

signals:
	void buttonClicked();

private:
	int delayMs = 200;
	QElapsedTimer sinceLast;
};
