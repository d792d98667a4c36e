#pragma once
// Help icons of the live-information forms: an icon after a row's label,
// and the bulleted tool tips ("*first*second") turned into a list.

#include "VTOPlatformApi/VTOAPICommon.h"

#include <libwidgetkit/VTOHelpIcon.h>
#include <libwidgetkit/VTOStyle.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

#include <algorithm>

// The label and the icon share a widget in the label's place; the icon
// follows the end of the label's wrapped text once the receiver's signal comes.
template<class Receiver, class Signal>
void addFormLabelHelpIcon(QLabel *label, const QString &tip, QFormLayout *layout, Receiver *receiver, Signal signal,
			  Qt::ConnectionType type = Qt::AutoConnection)
{
	const int row = getFormRowIndex(label, layout);
	if (row < 0)
		return;
	QWidget *parent = label->parentWidget();
	layout->removeWidget(label);
	auto *left = new QWidget(parent);
	left->setObjectName(QStringLiteral("formLeftWidget"));
	auto *leftLayout = new QHBoxLayout(left);
	leftLayout->setSpacing(0);
	leftLayout->setContentsMargins(0, 0, 23, 0);
	label->setParent(left);
	label->setIndent(-1);
	label->setWordWrap(true);
	label->setObjectName(QStringLiteral("formLeftWidget_title"));
	QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	policy.setHeightForWidth(label->sizePolicy().hasHeightForWidth());
	label->setSizePolicy(policy);
	leftLayout->addWidget(label);

	auto *icon = new VTOHelpIcon(tip, left);
	icon->setObjectName(QStringLiteral("formLeftWidget_icon"));
	// Outside the layout: it takes its own size.
	icon->resize(icon->sizeHint());
	layout->setWidget(row, QFormLayout::LabelRole, left);
	label->show();
	// Its new name picks other rules of the style sheet.
	vto_flush_style(label);

	QPointer<QLabel> guardedLabel(label);
	QPointer<VTOHelpIcon> guardedIcon(icon);
	QObject::connect(
		receiver, signal, icon,
		[guardedLabel, guardedIcon] {
			if (!guardedLabel || !guardedIcon)
				return;
			QWidget *holder = guardedIcon->parentWidget();
			const int x = std::min(getWrappedTextWidth(guardedLabel) + 5,
					       holder->x() + holder->width() - guardedIcon->width());
			const int y = int((guardedLabel->height() - guardedIcon->height()) * 0.5);
			guardedIcon->move(x, y);
		},
		type);
}

// Every help icon under content whose tool tip starts with "*" gets its
// parts as an HTML list, its tip no wider than 0.7 of dialog's window.
void vto_format_help_icon_tooltips(QWidget *content, QWidget *dialog);
// The list markup of one such tool tip; the text itself when it does not start with "*".
QString vto_help_tooltip_list(const QString &tip);
