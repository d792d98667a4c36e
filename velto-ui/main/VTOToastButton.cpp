#include "VTOToastButton.h"

#include <libwidgetkit/VTOStyle.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

VTOToastButton::VTOToastButton(QWidget *parent) : QWidget(parent)
{
	setObjectName(QStringLiteral("VTOToastButton"));
	auto *layout = new QHBoxLayout(this);
	layout->setObjectName(QStringLiteral("horizontalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	pushButton = new QPushButton(this);
	pushButton->setObjectName(QStringLiteral("pushButton"));
	layout->addWidget(pushButton);
	connect(pushButton, &QPushButton::clicked, this, &VTOToastButton::clickButton);

	badge = new QLabel(this);
	badge->setObjectName(QStringLiteral("alertNumLabel"));
	badge->setAlignment(Qt::AlignCenter);
	vto_flush_style(badge, "maxNum", false);
	badge->raise();
	badge->hide();
	// TODO(VTOToastButton): presses on the button's margins and its form's sizes
}

VTOToastButton::~VTOToastButton() = default;

void VTOToastButton::setNum(int n)
{
	count = n;
	if (n <= 0) {
		badge->hide();
		return;
	}
	vto_flush_style(badge, "maxNum", n >= 9);
	badge->setText(n >= 9 ? QStringLiteral("9+") : QString::number(n));
	badge->adjustSize();
	badge->move(rect().center().x() + 2, 0);
	badge->show();
	badge->raise();
}

QString VTOToastButton::badgeText() const
{
	return badge->text();
}

bool VTOToastButton::isBadgeVisible() const
{
	return !badge->isHidden();
}
