#include "VTODualOutputTitle.h"

#include "VTOBasic.h"
#include "locale.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int k_dual_title_height = 40;

QPushButton *dual_title_eye_button(QWidget *parent, const char *name)
{
	auto *button = new QPushButton(parent);
	button->setObjectName(QString::fromLatin1(name));
	button->setCheckable(true);
	button->setChecked(true);
	button->setFlat(true);
	button->setFixedSize(24, 24);
	QIcon icon;
	icon.addFile(QStringLiteral(":/resource/images/common/canvas-eye-on.svg"), {}, QIcon::Normal, QIcon::On);
	icon.addFile(QStringLiteral(":/resource/images/common/canvas-eye-off.svg"), {}, QIcon::Normal, QIcon::Off);
	button->setIcon(icon);
	return button;
}

} // namespace

VTODualOutputTitle::VTODualOutputTitle(QWidget *parent) : QFrame(parent)
{
	setObjectName(QStringLiteral("dualOutputTitle"));
	setFixedHeight(k_dual_title_height);
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(10, 0, 10, 0);

	auto *horizontalCaption = new QLabel(lookup_text("DualOutput.Preview.Title.Horizontal"), this);
	horizontalCaption->setObjectName(QStringLiteral("horizontalCaption"));
	horizontalButton = dual_title_eye_button(this, "horizontalEye");
	auto *verticalCaption = new QLabel(lookup_text("DualOutput.Preview.Title.Vertical"), this);
	verticalCaption->setObjectName(QStringLiteral("verticalCaption"));
	verticalButton = dual_title_eye_button(this, "verticalEye");

	layout->addWidget(horizontalCaption);
	layout->addWidget(horizontalButton);
	layout->addStretch(1);
	layout->addWidget(verticalCaption);
	layout->addWidget(verticalButton);
	layout->addStretch(1);

	// The controller shows or hides the canvas, then tells this bar back.
	connect(horizontalButton, &QPushButton::clicked, this, [](bool shown) {
		if (VTOBasic *controller = VTOBasic::instance())
			controller->showHorizontalDisplay(shown);
	});
	connect(verticalButton, &QPushButton::clicked, this, [](bool shown) {
		if (VTOBasic *controller = VTOBasic::instance())
			controller->showVerticalDisplay(shown);
	});
}

void VTODualOutputTitle::showHorizontalDisplay(bool visible)
{
	horizontalButton->setChecked(visible);
}

void VTODualOutputTitle::showVerticalDisplay(bool visible)
{
	verticalButton->setChecked(visible);
}

void VTODualOutputTitle::initPlatformIcon()
{
	// TODO(VTODualOutputTitle platform icons): the selected channels' platform icons beside each caption
}
