#include "GuideButton.h"

#include <host-api/source-names.h>
#include <libwidgetkit/VTOStyle.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

GuideButton::GuideButton(const QString &text, bool iconFirst, QWidget *parent, std::function<void()> clicked)
	: QFrame(parent), m_clicked(std::move(clicked))
{
	setObjectName(QStringLiteral("guideButton"));
	setProperty("lang", vto_get_current_language());
	setMouseTracking(true);
	m_icon = new QLabel(this);
	m_icon->setObjectName(QStringLiteral("guideButtonIcon"));
	m_icon->setAlignment(Qt::AlignCenter);
	m_icon->setMouseTracking(true);
	m_text = new QLabel(text, this);
	m_text->setObjectName(QStringLiteral("guideButtonText"));
	m_text->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
	m_text->setMouseTracking(true);
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(5);
	if (iconFirst) {
		layout->addWidget(m_icon);
		layout->addWidget(m_text);
	} else {
		layout->addWidget(m_text);
		layout->addWidget(m_icon);
	}
}

void GuideButton::setFlag(const char *name, bool &flag, bool value)
{
	if (flag == value)
		return;
	flag = value;
	setProperty(name, value);
	vto_flush_style_recursive(this, -1);
}

bool GuideButton::event(QEvent *event)
{
	switch (event->type()) {
	case QEvent::MouseButtonPress:
		setFlag("pressed", m_pressed, true);
		break;
	case QEvent::MouseButtonRelease: {
		setFlag("pressed", m_pressed, false);
		const auto *mouse = static_cast<QMouseEvent *>(event);
		if (rect().contains(mouse->position().toPoint()) && m_clicked)
			m_clicked();
		break;
	}
	case QEvent::MouseMove:
		setFlag("hovered", m_hovered, rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()));
		break;
	case QEvent::Enter:
		setFlag("hovered", m_hovered, true);
		break;
	case QEvent::Leave:
		setFlag("hovered", m_hovered, false);
		break;
	default:
		break;
	}
	return QFrame::event(event);
}
