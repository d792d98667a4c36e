#include "VTOBasic.h"

#include "log/log-wrappers.hpp"

// The update service and its dialogs come with the update check; until then
// no check is made and nothing is offered.

namespace {
constexpr const char *k_module = "main/update";
constexpr int k_update_not_checked = 3;
} // namespace

void VTOBasic::checkAppUpdate()
{
	log_info(false, k_module, __FILE__, __LINE__, "update check requested; not available yet");
}

int VTOBasic::getCheckUpdateResult() const
{
	return k_update_not_checked;
}

bool VTOBasic::isForceUpdate() const
{
	return false;
}

bool VTOBasic::showUpdateView(QWidget *)
{
	log_info(false, k_module, __FILE__, __LINE__, "update view requested; not available yet");
	return false;
}

void VTOBasic::startDownloading(bool)
{
	log_info(false, k_module, __FILE__, __LINE__, "update download requested; not available yet");
}
