// The main menu's help, virtual-camera and laboratory entries.

#include "VTOBasic.h"

#include "log/log-wrappers.hpp"

namespace {

constexpr const char *k_module = "main/main-menu";

void not_available(const char *slot)
{
	log_info(false, k_module, __FILE__, __LINE__, "%s requested; not available yet", slot);
}

} // namespace

// TODO(VTOBasic main menu): the help links, dialogs and folders behind these entries

void VTOBasic::on_actionShowAbout_triggered()
{
	not_available("VTOBasic::on_actionShowAbout_triggered");
}

void VTOBasic::on_actionHelpPortal_triggered()
{
	not_available("VTOBasic::on_actionHelpPortal_triggered");
}

void VTOBasic::on_actionHelpOpenSource_triggered()
{
	not_available("VTOBasic::on_actionHelpOpenSource_triggered");
}

void VTOBasic::on_actionDiscord_triggered() const
{
	not_available("VTOBasic::on_actionDiscord_triggered");
}

void VTOBasic::on_actionWebsite_triggered() const
{
	not_available("VTOBasic::on_actionWebsite_triggered");
}

void VTOBasic::on_actionContactUs_triggered(const QString &, const QString &)
{
	not_available("VTOBasic::on_actionContactUs_triggered");
}

void VTOBasic::on_actionRepair_triggered() const
{
	not_available("VTOBasic::on_actionRepair_triggered");
}

void VTOBasic::on_actionBlog_triggered() const
{
	not_available("VTOBasic::on_actionBlog_triggered");
}

void VTOBasic::on_actionStudioMode_triggered()
{
	not_available("VTOBasic::on_actionStudioMode_triggered");
}

void VTOBasic::on_actionShowVideosFolder_triggered() const
{
	not_available("VTOBasic::on_actionShowVideosFolder_triggered");
}

void VTOBasic::on_actionVeltoPolicy_triggered() const
{
	not_available("VTOBasic::on_actionVeltoPolicy_triggered");
}

void VTOBasic::initVirtualCamMenu()
{
	// TODO(VTOBasic main menu): the virtual-camera menu and its entries
}

void VTOBasic::initLabMenu()
{
	// TODO(VTOBasic main menu): the laboratory entry
}
