/*
 * Mirrors the button's events and check changes into dynamic properties of a label, then refreshes
 * the label's style so that the rules selecting on them apply. The constructor picks the source of
 * "checked", either the toggled signal or m_checkedFlag.
 */
#include "VTOTextAlignButton.h"

#include "locale.hpp"

#include <libwidgetkit/VTOStyle.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVariant>

TMTextAlignBtn::TMTextAlignBtn(const QString &name, int checked, bool toggleMode, QWidget *parent)
	: QPushButton(parent), m_checkedFlag(checked)
{
	m_label = new QLabel(this);
	m_label->setObjectName(QStringLiteral("Label_%1").arg(name));
	// The label lies over the button, so mouse events have to pass through it to the button.
	m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->addWidget(m_label, 0, Qt::AlignCenter);
	m_label->setProperty("checked", false);
	if (toggleMode) {
		connect(this, &QPushButton::toggled, this, [this](bool on) { setLabelState("checked", on); });
		return;
	}
	setProperty("checked", m_checkedFlag);
	setChecked(m_checkedFlag != 0);
	// Click mode does not use the button's own check: a flag of 1 becomes 0 on the first click and
	// 1 again on the second.
	connect(this, &QPushButton::clicked, this, [this] {
		m_checkedFlag = !m_checkedFlag;
		setLabelState("checked", m_checkedFlag != 0);
		setProperty("checked", m_checkedFlag);
	});
}

void TMTextAlignBtn::setLabelState(const char *name, const QVariant &value)
{
	// The property is set before the refresh, which would otherwise pick the picture for the old
	// value.
	m_label->setProperty(name, value);
	vto_flush_style_recursive(m_label, -1);
}

bool TMTextAlignBtn::event(QEvent *event)
{
	switch (event->type()) {
	case QEvent::MouseButtonPress:
		if (isEnabled())
			setLabelState("pressed", true);
		break;
	case QEvent::MouseButtonRelease:
		if (isEnabled())
			setLabelState("pressed", false);
		break;
	case QEvent::EnabledChange:
		setLabelState("enabled", isEnabled());
		break;
	case QEvent::HoverEnter:
		if (isEnabled())
			setLabelState("hovered", true);
		else
			setToolTip(lookup_text("textmotion.align.tooltip"));
		break;
	case QEvent::HoverLeave:
		if (isEnabled())
			setLabelState("hovered", false);
		break;
	default:
		break;
	}
	if (m_label)
		vto_flush_style(m_label);
	// The base class still gets the event; pressing, clicking and toggling depend on it.
	return QPushButton::event(event);
}
