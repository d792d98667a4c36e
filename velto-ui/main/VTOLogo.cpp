#include "VTOLogo.h"

#include <host-api/host-api.h>
#include <libwidgetkit/VTOStyle.h>

#include <QHBoxLayout>
#include <QLabel>

VTOLogo::VTOLogo(QWidget *parent) : QPushButton(parent)
{
	setObjectName(QStringLiteral("VTOLogo"));
	setFlat(true);
	auto *layout = new QHBoxLayout(this);
	layout->setObjectName(QStringLiteral("horizontalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	logo = new QLabel(this);
	logo->setObjectName(QStringLiteral("logo"));
	logo->setScaledContents(true);
	layout->addWidget(logo, 0, Qt::AlignLeft | Qt::AlignVCenter);
	layout->addSpacing(5);
	updateInfo = new QLabel(QString::fromUtf8(vto_translate("Main.App.Update.Tips")), this);
	updateInfo->setObjectName(QStringLiteral("update_info"));
	updateInfo->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
	layout->addWidget(updateInfo, 0, Qt::AlignLeft | Qt::AlignVCenter);

	vto_add_css(this, {QStringLiteral("VTOLogo")});
	setCursor(Qt::ArrowCursor);
	setUpdateVisible(false);
	// TODO(VTOLogo): the logo image and the hover and press feedback of the update label
}

VTOLogo::~VTOLogo() = default;

void VTOLogo::setUpdateVisible(bool visible)
{
	updateInfo->setVisible(visible);
	hasUpdate = visible;
	updateText = updateInfo->text();
	vto_flush_style(this, "updateSize", visible);
}
