#pragma once
// A one-line label whose text sits where its alignment puts it when it fits,
// and runs from right to left in a loop when it does not.

#include <QLabel>
#include <QString>
#include <QTimer>

class VTOScrollingLabel : public QLabel {
	Q_OBJECT

public:
	explicit VTOScrollingLabel(QWidget *parent = nullptr);
	~VTOScrollingLabel() override;

	void SetText(const QString &text);
	QString Text() const { return fullText; }
	// The text is wider than the room it has and is moving.
	bool IsScrolling() const { return scrollTimer.isActive(); }
	// How far the text has run to the left, in pixels.
	int Offset() const { return offset; }
	// Time between one-pixel steps; tests speed it up.
	void SetStepInterval(int ms);

	QSize minimumSizeHint() const override;

protected:
	void paintEvent(QPaintEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;
	void changeEvent(QEvent *event) override;

private:
	void UpdateScrolling();
	void Step();
	int TextWidth() const;

	QString fullText;
	QTimer scrollTimer;
	int offset = 0;
	// Steps left to wait with the text at its start before it moves again.
	int pauseSteps = 0;
	int stepInterval = 30;
};
