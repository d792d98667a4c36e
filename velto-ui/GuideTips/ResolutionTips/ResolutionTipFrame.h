#pragma once
// A speech bubble beside a side-bar button: a text, a close button and an
// arrow on its right edge pointing at the button. Drawn on a transparent
// background and placed in global coordinates, so it works as a frameless
// top-level window.

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QPainterPath>
#include <QPointer>

#include <memory>

class QLabel;
class QPushButton;

class ResolutionTipFrame : public QFrame {
	Q_OBJECT
public:
	explicit ResolutionTipFrame(QWidget *parent = nullptr);
	~ResolutionTipFrame() override;

	void setButton(QWidget *button);
	QWidget *button() const { return m_button; }
	void setText(const QString &text);
	QString text() const;
	QPushButton *closeButton() const;
	// The bubble as drawn, for its size.
	QPainterPath outline() const { return m_path; }
	QImage background() const { return m_background; }

	void updateSize();
	void updatePosition();
	void updateBackground();

public slots:
	void on_CloseBtn_clicked();
	void delayShow(bool visible, int time = 200);

protected:
	void paintEvent(QPaintEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
	void changeEvent(QEvent *event) override;

private:
	struct Form;
	void retranslate();

	std::unique_ptr<Form> ui;
	QImage m_background;
	QPainterPath m_path;
	QColor m_fill{QStringLiteral("#666666")};
	QPointer<QWidget> m_button;
};
