/*
 * Builds a flat button covered by one label and changes the label's icon as the pointer acts on
 * it. The button installs itself as its own event filter, so the icon is chosen before the normal
 * button handling runs, and the clicked and pressed signals work as in any push button.
 */
#include "VTOMotionAddButton.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

VTOMotionAddButton::VTOMotionAddButton(QWidget *parent) : QPushButton(parent)
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOMotionAddButton"));
	resize(419, 300);
	setFlat(true);
	setWindowTitle(tr("ToolBox"));
	setCursor(Qt::PointingHandCursor);
	setToolTip(tr("Add"));
	// Hover events reach the filter only with this attribute.
	setAttribute(Qt::WA_Hover);
	verticalLayout_ = new QVBoxLayout(this);
	verticalLayout_->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout_->setSpacing(0);
	verticalLayout_->setContentsMargins(0, 0, 0, 0);
	addLabel_ = new QLabel(this);
	addLabel_->setObjectName(QStringLiteral("addLabel"));
	// Presses go to the tile underneath, which owns the pressed signal.
	addLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
	verticalLayout_->addWidget(addLabel_);
	verticalLayout_->setAlignment(addLabel_, Qt::AlignHCenter);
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
		// Other events leave the icon pointer null, so the style sheet is not set again for each
		// paint or move.
		default:
			break;
		}
		if (icon)
			addLabel_->setStyleSheet(
				QStringLiteral("image:url(:/resource/images/virtual/icon-addsource-%1.svg);")
					.arg(QLatin1String(icon)));
	}
	// The base filter returns false, so the event still reaches the button.
	return QObject::eventFilter(watched, event);
}
