#include "VTORemoteChatManage.h"

#include "log/log-wrappers.hpp"

namespace {

constexpr const char *k_module = "LaboratoryModule";

} // namespace

VTORemoteChatManage *VTORemoteChatManage::instance()
{
	static VTORemoteChatManage manager;
	return &manager;
}

void VTORemoteChatManage::openRemoteChat()
{
	log_info(false, k_module, __FILE__, __LINE__, "remote chat requested; not available yet");
}

void VTORemoteChatManage::closeRemoteChat()
{
	log_info(false, k_module, __FILE__, __LINE__, "call close remote chat method");
}
