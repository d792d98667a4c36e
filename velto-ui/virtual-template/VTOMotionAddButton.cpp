#include "VTOMotionAddButton.h"

#include "locale.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

VTOMotionAddButton::VTOMotionAddButton(QWidget *parent) : QPushButton(parent)
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOMotionAddButton"));
	setFlat(true);
	setCursor(Qt::PointingHandCursor);
	setToolTip(lookup_text("Add"));
	setAttribute(Qt::WA_Hover);
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	addLabel_ = new QLabel(this);
	addLabel_->setObjectName(QStringLiteral("addLabel"));
	addLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
	layout->addWidget(addLabel_, 0, Qt::AlignCenter);
	installEventFilter(this);
}

bool VTOMotionAddButton::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == this) {
		const char *icon = nullptr;
		switch (event->type()) {
		case QEvent::HoverLeave:
			icon = "default";
			break;
		case QEvent::HoverEnter:
			icon = "over";
			break;
		case QEvent::MouseButtonPress:
			icon = "click";
			break;
		default:
			break;
		}
		if (icon)
			addLabel_->setStyleSheet(
				QStringLiteral("image:url(:/resource/images/virtual/icon-addsource-%1.svg);")
					.arg(QLatin1String(icon)));
	}
	return QObject::eventFilter(watched, event);
}
