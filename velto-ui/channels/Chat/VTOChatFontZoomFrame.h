#pragma once
// The popup under the chat's font button: minus, the scale, plus.

#include <QFrame>
#include <QPointer>

class QLabel;
class QPushButton;

class VTOChatFontZoomFrame : public QFrame {
	Q_OBJECT

public:
	// parent: the font button; content: the chat's page area. A press on
	// either closes the popup.
	VTOChatFontZoomFrame(QWidget *parent, QWidget *content);
	~VTOChatFontZoomFrame() override;

	QPushButton *minusButton() const { return minus; }
	QPushButton *plusButton() const { return plus; }
	QLabel *scaleLabel() const { return sizeLabel; }

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void changeScale(bool increase);
	void showScale(int scale);

	QPointer<QWidget> content;
	QPushButton *minus = nullptr;
	QPushButton *plus = nullptr;
	QLabel *sizeLabel = nullptr;
};
