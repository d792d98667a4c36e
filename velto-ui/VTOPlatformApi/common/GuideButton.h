#pragma once
// A link-like control of the live-information dialogs: a text and an arrow
// that run an action on click. A frame, so that the style sheet draws its
// hover and press through the "hovered" and "pressed" properties.

#include <QFrame>
#include <QString>

#include <functional>

class QLabel;

class GuideButton : public QFrame {
	Q_OBJECT

public:
	GuideButton(const QString &text, bool iconFirst, QWidget *parent, std::function<void()> clicked);

	QLabel *textLabel() const { return m_text; }

protected:
	bool event(QEvent *event) override;

private:
	void setFlag(const char *name, bool &flag, bool value);

	bool m_hovered = false;
	bool m_pressed = false;
	std::function<void()> m_clicked;
	QLabel *m_icon = nullptr;
	QLabel *m_text = nullptr;
};
