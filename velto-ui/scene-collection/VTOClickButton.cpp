/*
 * Builds a tile from two stacked faces, the plain one and the import overlay, and swaps them as
 * the pointer enters and leaves. Clicks on the inner buttons are passed on as the tile's own
 * signals, so users need not know which face is showing. The overlay flag is read only when the
 * pointer enters.
 */
#include "VTOClickButton.h"

#include "locale.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The import buttons take `overlay` as parent, so it must be declared before them in the class:
// members are initialized in declaration order.
VTOClickButton::VTOClickButton(QWidget *parent)
	: QWidget(parent), iconButton(new QPushButton(this)), textLabel(new QLabel(this)),
	  baseContent(new QPushButton(this)), overlay(new QPushButton(this)),
	  importFromLocalBtn(new QPushButton(overlay)), importFromOtherBtn(new QPushButton(overlay))
{
	iconButton->setObjectName(QStringLiteral("iconButton"));
	// Lets clicks on the icon fall through to `baseContent`, which would otherwise miss them.
	iconButton->setAttribute(Qt::WA_TransparentForMouseEvents);
	textLabel->setObjectName(QStringLiteral("textLabel"));
	textLabel->setAlignment(Qt::AlignCenter);
	baseContent->setObjectName(QStringLiteral("baseContent"));
	baseContent->setFocusPolicy(Qt::NoFocus);
	overlay->setObjectName(QStringLiteral("overlay"));
	// Hidden explicitly, so showing the tile does not show it too.
	overlay->hide();
	importFromLocalBtn->setObjectName(QStringLiteral("importFromLocalBtn"));
	importFromOtherBtn->setObjectName(QStringLiteral("importFromOtherBtn"));
	importFromLocalBtn->setText(lookup_text("Scene.Collection.Import.From.Local.Win"));
	// The other programs' collections are the classic studio's kind.
	importFromOtherBtn->setText(lookup_text("Scene.Collection.Import.From.Other.Win")
					    .replace(QStringLiteral("VELTO"), QStringLiteral("OBS")));

	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	// Both faces share one row, but a hidden widget takes no space in it, so the visible face
	// fills the tile.
	layout->addWidget(baseContent);
	layout->addWidget(overlay);

	auto *baseLayout = new QVBoxLayout(baseContent);
	baseLayout->setContentsMargins(0, 0, 0, 0);
	baseLayout->setSpacing(0);
	baseLayout->addSpacing(26);
	auto *iconLayout = new QHBoxLayout();
	iconLayout->setContentsMargins(0, 0, 0, 0);
	iconLayout->setAlignment(Qt::AlignCenter);
	iconLayout->addWidget(iconButton);
	baseLayout->addLayout(iconLayout);
	baseLayout->addSpacing(6);
	baseLayout->addWidget(textLabel);
	baseLayout->addStretch();

	auto *overlayLayout = new QVBoxLayout(overlay);
	overlayLayout->setContentsMargins(0, 0, 0, 0);
	overlayLayout->setSpacing(0);
	overlayLayout->addWidget(importFromLocalBtn);
	overlayLayout->addWidget(importFromOtherBtn);

	connect(baseContent, &QPushButton::clicked, this, &VTOClickButton::newBtnClicked);
	connect(importFromLocalBtn, &QPushButton::clicked, this, &VTOClickButton::importFromLocalBtnClicked);
	connect(importFromOtherBtn, &QPushButton::clicked, this, &VTOClickButton::importFromOtherBtnClicked);
}

void VTOClickButton::SetText(const QString &text)
{
	textLabel->setText(text);
}

// Changes no visibility itself: a change made while hovered shows at the next enter.
void VTOClickButton::SetOverlayEnabled(bool enabled)
{
	overlayEnabled = enabled;
}

void VTOClickButton::enterEvent(QEnterEvent *event)
{
	baseContent->setVisible(!overlayEnabled);
	overlay->setVisible(overlayEnabled);
	QWidget::enterEvent(event);
}

// Restores the plain face whatever the flag says, so turning the overlay off mid-hover cannot
// leave it stuck open.
void VTOClickButton::leaveEvent(QEvent *event)
{
	baseContent->setVisible(true);
	overlay->setVisible(false);
	QWidget::leaveEvent(event);
}
