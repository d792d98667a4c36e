#include "libwidgetkit/VTOSearchLineEdit.h"

#include <QResizeEvent>
#include <QToolButton>

VTOSearchLineEdit::VTOSearchLineEdit(QWidget *parent) : QLineEdit(parent), deleteBtn(new QToolButton(this))
{
	setObjectName(QStringLiteral("VTOSearchLineEdit"));
	deleteBtn->setObjectName(QStringLiteral("searchDeleteBtn"));
	deleteBtn->setCursor(Qt::PointingHandCursor);
	deleteBtn->setFocusPolicy(Qt::NoFocus);
	deleteBtn->hide();
	connect(deleteBtn, &QToolButton::clicked, this, [this] {
		clear();
		emit SearchTrigger(QString());
	});
	connect(this, &QLineEdit::returnPressed, this, [this] { emit SearchTrigger(text()); });
}

void VTOSearchLineEdit::SetDeleteBtnVisible(bool visible)
{
	deleteBtn->setVisible(visible);
}

bool VTOSearchLineEdit::IsDeleteBtnVisible() const
{
	return !deleteBtn->isHidden();
}

void VTOSearchLineEdit::resizeEvent(QResizeEvent *event)
{
	QLineEdit::resizeEvent(event);
	const int side = height();
	deleteBtn->setGeometry(width() - side, 0, side, side);
	setTextMargins(0, 0, side, 0);
}
