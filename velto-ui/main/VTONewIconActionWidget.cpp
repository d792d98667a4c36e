/*
 * Draws a menu entry as a widget: a title, a 6 pixel gap, a small badge and a stretch that keeps
 * both to the left. One flag, disabledLook, decides the title's colour and whether mouse events go
 * on to the menu. The widget itself stays enabled in Qt's sense, so the handlers here must do the
 * blocking.
 */
#include "VTONewIconActionWidget.h"

#include <libwidgetkit/VTOStyle.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSpacerItem>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {
// Both sheets keep the label's background transparent, so that the background painted by
// paintEvent shows through.
const QString k_normal_style = QStringLiteral("color:#ffffff; background: transparent;");
const QString k_disabled_style = QStringLiteral("color:#666666; background: transparent;");
} // namespace

VTONewIconActionWidget::VTONewIconActionWidget(const QString &title, QWidget *parent) : QWidget(parent)
{
	setObjectName(QStringLiteral("VTONewIconActionWidget"));
	layout = new QHBoxLayout(this);
	layout->setObjectName(QStringLiteral("horizontalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(12, 0, 0, 0);

	titleLabel = new QLabel(title, this);
	titleLabel->setObjectName(QStringLiteral("titleLabel"));
	titleLabel->setAutoFillBackground(false);
	// Without text interaction the label lets mouse events pass to this widget, where the press
	// and release handlers decide.
	titleLabel->setTextInteractionFlags(Qt::NoTextInteraction);
	titleLabel->setStyleSheet(k_normal_style);
	layout->addWidget(titleLabel);
	layout->addItem(new QSpacerItem(6, 17, QSizePolicy::Fixed, QSizePolicy::Minimum));

	auto *badgeColumn = new QVBoxLayout;
	badgeColumn->setObjectName(QStringLiteral("verticalLayout"));
	badgeColumn->setSpacing(0);
	badgeColumn->addItem(new QSpacerItem(0, 3, QSizePolicy::Minimum, QSizePolicy::Fixed));
	badgeLabel = new QLabel(this);
	badgeLabel->setObjectName(QStringLiteral("badgeNew"));
	badgeLabel->hide();
	badgeColumn->addWidget(badgeLabel);
	layout->addLayout(badgeColumn);
	layout->addItem(new QSpacerItem(0, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));
	vto_set_css(this, {QStringLiteral("VTONewIconActionWidget")});
}

// The badge's image is read at every polish of the label, shown or not: the
// sheet names it only while the badge shows.
void VTONewIconActionWidget::setBadgeVisible(bool visible)
{
	// The property is unset at first and reads as false, so hiding the badge of a new entry costs
	// no restyling.
	if (badgeLabel->property("shown").toBool() != visible)
		vto_flush_style(badgeLabel, "shown", visible);
	badgeLabel->setVisible(visible);
}

bool VTONewIconActionWidget::isBadgeVisible() const
{
	// isHidden() tells the badge's own state; isVisible() would also be false whenever the menu
	// around it is closed.
	return !badgeLabel->isHidden();
}

// Does not call setEnabled(), so the events still arrive and hasDisabledLook() is the state to ask
// for.
void VTONewIconActionWidget::setDisabledLook(bool disabled)
{
	disabledLook = disabled;
	titleLabel->setStyleSheet(disabled ? k_disabled_style : k_normal_style);
}

void VTONewIconActionWidget::setText(const QString &text)
{
	titleLabel->setText(text);
}

QString VTONewIconActionWidget::text() const
{
	return titleLabel->text();
}

// Only the left margin changes: with 20, margins of (12, 0, 0, 0) become (20, 0, 0, 0). As a Qt
// property it can also be set from a style sheet.
void VTONewIconActionWidget::setTextMarginLeft(int margin)
{
	marginLeft = margin;
	QMargins margins = layout->contentsMargins();
	margins.setLeft(margin);
	layout->setContentsMargins(margins);
}

void VTONewIconActionWidget::enterEvent(QEnterEvent *event)
{
	// Hovering must not turn a greyed title white again, so the style is left alone; leaveEvent
	// does the same.
	if (disabledLook)
		return;
	titleLabel->setStyleSheet(k_normal_style);
	QWidget::enterEvent(event);
}

void VTONewIconActionWidget::leaveEvent(QEvent *event)
{
	if (disabledLook)
		return;
	titleLabel->setStyleSheet(k_normal_style);
	QWidget::leaveEvent(event);
}

// The base class ignores presses, so a menu triggers the entry's action;
// a greyed entry keeps them.
void VTONewIconActionWidget::mousePressEvent(QMouseEvent *event)
{
	if (disabledLook) {
		event->accept();
		return;
	}
	QWidget::mousePressEvent(event);
}

void VTONewIconActionWidget::mouseReleaseEvent(QMouseEvent *event)
{
	// QMenu activates an entry on release, so the release is held back as well as the press.
	if (disabledLook) {
		event->accept();
		return;
	}
	QWidget::mouseReleaseEvent(event);
}

// A plain QWidget draws no style-sheet background of its own.
void VTONewIconActionWidget::paintEvent(QPaintEvent *event)
{
	QStyleOption option;
	// Copies this widget's state, palette and rectangle, which the style needs to pick the
	// matching rules.
	option.initFrom(this);
	QPainter painter(this);
	style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
	QWidget::paintEvent(event);
}
