/*
 * Turns mouse events into two flags, hovered and pressed, and mirrors each change into a style
 * property of the same name. event() keeps the flags and calls restyle() only when one flips, so
 * plain mouse moves do not flush the style. The constructor's callback runs on a release inside
 * the frame that follows a press.
 */
#include "ChatSourceButton.h"

#include <host-api/source-names.h>
#include <libwidgetkit/VTOStyle.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

ChatSourceButton::ChatSourceButton(const QString &text, std::function<void()> onClick, QWidget *parent)
	: QFrame(parent), clicked(std::move(onClick)), fullText(text)
{
	vto_add_css(this, {QStringLiteral("ChatSourceButton")});
	setObjectName(QStringLiteral("chatSourceButton"));
	setProperty("lang", vto_get_current_language_short_str());
	setMouseTracking(true);
	setProperty("showHandCursor", true);
	auto *icon = new QLabel(this);
	icon->setObjectName(QStringLiteral("chatSourceButtonIcon"));
	icon->setMouseTracking(true);
	label = new QLabel(text, this);
	label->setObjectName(QStringLiteral("chatSourceButtonText"));
	label->setMouseTracking(true);
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(10, 0, 10, 0);
	layout->setSpacing(5);
	layout->addWidget(icon);
	layout->addWidget(label);
}

bool ChatSourceButton::event(QEvent *event)
{
	switch (event->type()) {
	case QEvent::MouseButtonPress:
		if (!pressed) {
			pressed = true;
			restyle("pressed", true);
		}
		break;
	case QEvent::MouseButtonRelease:
		if (pressed) {
			pressed = false;
			restyle("pressed", false);
			const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
			if (rect().contains(at) && clicked)
				clicked();
		}
		break;
	case QEvent::MouseMove: {
		// While a mouse button is held the frame also gets moves from outside itself, so hovering
		// is worked out from the position.
		const bool inside = rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint());
		if (inside != hovered) {
			hovered = inside;
			restyle("hovered", hovered);
		}
		break;
	}
	case QEvent::Enter:
		if (!hovered) {
			hovered = true;
			restyle("hovered", true);
		}
		break;
	case QEvent::Leave:
		if (hovered) {
			hovered = false;
			restyle("hovered", false);
		}
		break;
	default:
		break;
	}
	return QFrame::event(event);
}

void ChatSourceButton::restyle(const char *name, bool value)
{
	setProperty(name, value);
	// The icon and text labels get the property too, so style rules on them can follow it.
	for (QWidget *child : findChildren<QWidget *>())
		child->setProperty(name, value);
	vto_flush_style_recursive(this);
}
