#include "VTOBasicStatusBar.h"

#include "VTOBasic.h"

#include <QHBoxLayout>
#include <QLabel>

VTOBasicStatusBar::VTOBasicStatusBar(QWidget *parent) : QFrame(parent)
{
	setObjectName(QStringLiteral("bottomArea"));
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(10, 0, 10, 0);
	layout->addStretch(1);
	cpuUsage = new QLabel(this);
	cpuUsage->setObjectName(QStringLiteral("cpuUsage"));
	layout->addWidget(cpuUsage);
}

VTOBasicStatusBar::~VTOBasicStatusBar() = default;

QString VTOBasicStatusBar::cpuUsageText() const
{
	return cpuUsage->text();
}

void VTOBasicStatusBar::UpdateCPUUsage()
{
	const VTOBasic *main = VTOBasic::instance();
	if (!main)
		return;
	cpuUsage->setText(QStringLiteral("CPU: %1%").arg(main->GetCPUUsage(), 0, 'f', 1));
}
