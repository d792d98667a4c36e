#include "VTOToastMsgPopup.h"

#include <libwidgetkit/VTOStyle.h>

#include <QMouseEvent>
#include <QTimer>

VTOToastMsgPopup::VTOToastMsgPopup(QWidget *parent) : QLabel(parent)
{
	setObjectName(QStringLiteral("VTOToastMsgPopup"));
	resize(400, 70);
	setFixedWidth(325);
	setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
	setTextFormat(Qt::AutoText);
	setScaledContents(true);
	setWordWrap(true);
	setOpenExternalLinks(true);
	hideTimer = new QTimer(this);
	hideTimer->setSingleShot(true);
	connect(hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

VTOToastMsgPopup::~VTOToastMsgPopup() = default;

void VTOToastMsgPopup::showMsg(const QString &text, int type)
{
	hideTimer->start(hide_delay);
	if (type == 1)
		setProperty("toastWaning", false);
	else if (type == 2 || type == 3)
		setProperty("toastWaning", true);
	vto_flush_style(this);
	setText(text);
	adjustSize();
}

void VTOToastMsgPopup::mousePressEvent(QMouseEvent *event)
{
	if (event->button() == Qt::LeftButton)
		hide();
	QLabel::mousePressEvent(event);
}
