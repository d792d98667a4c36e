/*
 * Puts an optional icon at the left of a line edit and a clear button at the right, and turns
 * input into signals. Return and the clear button emit SearchTrigger, a left press on the icon
 * emits SearchIconClicked, and other left presses, or focus leaving by mouse or tab, ask for a
 * menu to open or close. Both ends are squares as wide as the widget is high, so button and text
 * margins are set again on resize.
 */
#include "libwidgetkit/VTOSearchLineEdit.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>

namespace {
constexpr int k_search_icon_side = 16;
}

VTOSearchLineEdit::VTOSearchLineEdit(QWidget *parent) : QLineEdit(parent), deleteBtn(new QToolButton(this))
{
	setObjectName(QStringLiteral("VTOSearchLineEdit"));
	deleteBtn->setObjectName(QStringLiteral("searchDeleteBtn"));
	deleteBtn->setCursor(Qt::PointingHandCursor);
	deleteBtn->setFocusPolicy(Qt::NoFocus);
	deleteBtn->hide();
	connect(deleteBtn, &QToolButton::clicked, this, [this] {
		clear();
		// clear() does not raise returnPressed, so the empty search has to be announced here.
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
	// isHidden() tells whether the button itself was hidden, so the answer holds even while the
	// parent window is not on screen.
	return !deleteBtn->isHidden();
}

void VTOSearchLineEdit::SetSearchIcon(const QIcon &icon)
{
	searchIcon = icon;
	// The pointer tells the icon from the text.
	setMouseTracking(!icon.isNull());
	updateMargins();
	update();
}

QRect VTOSearchLineEdit::SearchIconRect() const
{
	// Without an icon the rectangle is null and contains no point, so presses go on to the text.
	return searchIcon.isNull() ? QRect() : QRect(0, 0, height(), height());
}

void VTOSearchLineEdit::updateMargins()
{
	const int side = height();
	setTextMargins(searchIcon.isNull() ? 0 : side, 0, side, 0);
}

void VTOSearchLineEdit::resizeEvent(QResizeEvent *event)
{
	QLineEdit::resizeEvent(event);
	const int side = height();
	// The button is in no layout and is placed by hand: in a 200 by 30 edit it starts at x 170.
	deleteBtn->setGeometry(width() - side, 0, side, side);
	updateMargins();
}

void VTOSearchLineEdit::paintEvent(QPaintEvent *event)
{
	QLineEdit::paintEvent(event);
	if (searchIcon.isNull())
		return;
	QPainter painter(this);
	QRect icon(0, 0, k_search_icon_side, k_search_icon_side);
	icon.moveCenter(SearchIconRect().center());
	searchIcon.paint(&painter, icon, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

void VTOSearchLineEdit::mousePressEvent(QMouseEvent *event)
{
	if (event->button() == Qt::LeftButton && SearchIconRect().contains(event->position().toPoint())) {
		// The icon searches; it neither moves the caret nor opens the menu.
		event->accept();
		emit SearchIconClicked(text());
		return;
	}
	QLineEdit::mousePressEvent(event);
	if (event->button() == Qt::LeftButton)
		emit SearchMenuRequested(true);
}

void VTOSearchLineEdit::mouseMoveEvent(QMouseEvent *event)
{
	if (!searchIcon.isNull())
		setCursor(SearchIconRect().contains(event->position().toPoint()) ? Qt::PointingHandCursor
										 : Qt::IBeamCursor);
	QLineEdit::mouseMoveEvent(event);
}

void VTOSearchLineEdit::focusOutEvent(QFocusEvent *event)
{
	QLineEdit::focusOutEvent(event);
	// A window that goes inactive or a pop-up of its own keeps the menu.
	switch (event->reason()) {
	case Qt::MouseFocusReason:
	case Qt::TabFocusReason:
	case Qt::BacktabFocusReason:
		emit SearchMenuRequested(false);
		break;
	default:
		break;
	}
}
