#pragma once
// The chat panel's "add a chat to the screen" button, in its title bar and
// on its placeholder page: a frame whose hover and press looks come from
// style properties.

#include <QFrame>
#include <QString>

#include <functional>

class QLabel;

class ChatSourceButton : public QFrame {
	Q_OBJECT

public:
	ChatSourceButton(const QString &text, std::function<void()> onClick, QWidget *parent);

	QLabel *textLabel() const { return label; }
	const QString &text() const { return fullText; }

protected:
	bool event(QEvent *event) override;

private:
	void restyle(const char *name, bool value);

	bool hovered = false;
	bool pressed = false;
	std::function<void()> clicked;
	QString fullText;
	QLabel *label = nullptr;
};
