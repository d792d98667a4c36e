/*
 * Builds a push button with a picture, a title and a wrapped guide text stacked inside it.
 */
#include "VTOSceneTemplateButton.h"

#include "locale.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

VTOSceneTemplateButton::VTOSceneTemplateButton(QWidget *parent)
	: QPushButton(parent), imageLabel(new QLabel(this)), textLabel(new QLabel(this)), descLabel(new QLabel(this))
{
	// No picture is set here; the object name lets a style sheet address the label.
	imageLabel->setObjectName(QStringLiteral("imageLabel"));
	textLabel->setObjectName(QStringLiteral("textLabel"));
	textLabel->setAlignment(Qt::AlignCenter);
	textLabel->setText(lookup_text("Scene.Collection.Select.Template"));
	descLabel->setObjectName(QStringLiteral("descLabel"));
	descLabel->setAlignment(Qt::AlignCenter);
	descLabel->setWordWrap(true);
	descLabel->setText(lookup_text("Scene.Collection.Select.Guide"));

	// The stretches at both sides keep the picture centred, and the last one below the guide
	// pushes all content to the top of the button.
	auto *layout = new QVBoxLayout(this);
	layout->setContentsMargins(10, 28, 10, 0);
	layout->setSpacing(10);
	auto *imageLayout = new QHBoxLayout();
	imageLayout->addStretch();
	imageLayout->addWidget(imageLabel);
	imageLayout->addStretch();
	layout->addLayout(imageLayout);
	layout->addSpacing(1);
	layout->addWidget(textLabel);
	layout->addWidget(descLabel);
	layout->addStretch();
}
