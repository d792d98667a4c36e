// The statistics panel: made on first use inside the main frame, placed over
// the frame's bottom left corner.

#include "VTOBasic.h"

#include "VTOBasicStatusBar.h"
#include "VTOBasicStatusPanel.h"
#include "VTOMainView.h"
#include "ui_OBSBasic.h"

#include <QVariant>

namespace {

constexpr int k_panel_inset = 5;
// The frame's bottom bar height when the frame does not say.
constexpr int k_bottom_area_height = 30;

int bottom_area_height(const VTOMainView *frame)
{
	const QVariant height = frame->property("bottomAreaHeight");
	return height.isValid() ? height.toInt() : k_bottom_area_height;
}

} // namespace

VTOBasicStatusPanel *VTOBasic::getStatusPanel() const
{
	return statusPanel.data();
}

void VTOBasic::updateStatusPanel(VTOBasicStatusData &data)
{
	VTOBasicStatusPanel::completeStatusData(data, statusPanel.data());
}

bool VTOBasic::toggleStatusPanel(int iSwitch)
{
	if (!statusPanel)
		statusPanel = new VTOBasicStatusPanel(getMainView());
	VTOBasicStatusPanel *panel = statusPanel;

	const auto open = [panel] {
		panel->show();
		panel->adjustSize();
	};
	switch (iSwitch) {
	case -1:
		if (panel->isVisible())
			panel->close();
		else
			open();
		break;
	case 0:
		panel->close();
		break;
	case 1:
		if (panel->isVisible())
			panel->close();
		open();
		break;
	default:
		break;
	}

	const bool visible = panel->isVisible();
	if (visible)
		moveStatusPanel();
	ui->stats->setChecked(visible);
	if (VTOMainView *frame = getMainView(); frame && frame->bottomStatusBar())
		frame->bottomStatusBar()->setStatsOpen(visible);
	return visible;
}

void VTOBasic::moveStatusPanel()
{
	VTOMainView *frame = getMainView();
	if (!statusPanel || !frame)
		return;
	const QPoint corner = frame->mapToGlobal(QPoint(0, 0));
	statusPanel->move(corner.x() + k_panel_inset, corner.y() + frame->height() - bottom_area_height(frame) -
							      statusPanel->height() - k_panel_inset);
}

void VTOBasic::on_stats_triggered()
{
	toggleStatusPanel(-1);
}
