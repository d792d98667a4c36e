#pragma once
// The row under a motion list's empty or retry page whose button opens the
// list's filters, made the same way in each list. `topMargin` is the space
// above the button.

#include "locale.hpp"

#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

inline QWidget *motion_filters_row(QWidget *parent, int topMargin, QPushButton *&button)
{
	auto *row = new QWidget(parent);
	row->setObjectName(QStringLiteral("previewBtnWidget"));
	auto *layout = new QHBoxLayout(row);
	layout->setSpacing(0);
	layout->setContentsMargins(0, topMargin, 0, 30);
	button = new QPushButton(lookup_text("Filters"), row);
	button->setObjectName(QStringLiteral("previewBtn"));
	layout->addWidget(button);
	layout->addStretch();
	return row;
}
