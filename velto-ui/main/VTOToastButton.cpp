/*
 * Puts a push button inside wider margins and floats a count badge over it, outside the layout. A
 * click on the button and a left press on the margins both end in clickButton, since the event
 * filter emits the inner button's clicked signal.
 */
#include "VTOToastButton.h"

#include <libwidgetkit/VTOStyle.h>

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

VTOToastButton::VTOToastButton(QWidget *parent) : QWidget(parent)
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOToastButton"));
	resize(158, 141);
	setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
	setWindowTitle(tr("Form"));
	auto *layout = new QHBoxLayout(this);
	layout->setObjectName(QStringLiteral("horizontalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(13, 0, 17, 0);
	pushButton = new QPushButton(this);
	pushButton->setObjectName(QStringLiteral("pushButton"));
	layout->addWidget(pushButton);
	connect(pushButton, &QPushButton::clicked, this, &VTOToastButton::clickButton);
	setAttribute(Qt::WA_MouseTracking);
	// The widget filters its own events. A press on the inner button is delivered to that button,
	// so it is not counted here as well.
	installEventFilter(this);

	badge = new QLabel(this);
	badge->setObjectName(QStringLiteral("alertNumLabel"));
	badge->setAlignment(Qt::AlignCenter);
	vto_flush_style(badge, "maxNum", false);
	badge->raise();
	badge->hide();
}

VTOToastButton::~VTOToastButton() = default;

bool VTOToastButton::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == this && event->type() == QEvent::MouseButtonPress &&
	    static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
		emit pushButton->clicked(false);
		return true;
	}
	return QWidget::eventFilter(watched, event);
}

void VTOToastButton::setNum(int n)
{
	qDebug() << "num =" << n;
	if (n <= 0) {
		badge->hide();
	} else {
		// The style is refreshed before adjustSize, so the badge is measured with the look it will
		// have. 8 shows "8", 9 already shows "9+".
		vto_flush_style(badge, "maxNum", n >= 9);
		badge->setText(n >= 9 ? QStringLiteral("9+") : QString::number(n));
		badge->adjustSize();
		badge->show();
		badge->raise();
	}
	count = n;
	// Placed by hand because no layout holds the badge: at a width of 158 the centre is 78, so its
	// left edge is at 80.
	badge->move(rect().center().x() + 2, 0);
	update();
}

QString VTOToastButton::badgeText() const
{
	return badge->text();
}

bool VTOToastButton::isBadgeVisible() const
{
	// isHidden tells the badge's own state, so the answer is right even while the parent window is
	// not shown.
	return !badge->isHidden();
}
