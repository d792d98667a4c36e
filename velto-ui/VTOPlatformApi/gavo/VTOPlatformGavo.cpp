#include "VTOPlatformGavo.h"

#include "log/log-wrappers.hpp"

namespace {

constexpr const char *k_module = "PlatformService";

std::function<bool(const VTOPlatformBase *)> &refresh_answer()
{
	static std::function<bool(const VTOPlatformBase *)> answer;
	return answer;
}

} // namespace

void VTOPlatformGavo::setRefreshAnswerForTesting(std::function<bool(const VTOPlatformBase *)> answer)
{
	refresh_answer() = std::move(answer);
}

void VTOPlatformGavo::getGavoRefreshTokenInfo(const std::function<void(bool)> &callback, bool)
{
	bool refreshed = false;
	if (refresh_answer()) {
		refreshed = refresh_answer()(this);
	} else {
		// TODO(VTOPlatformGavo): the refresh through the community service's API.
		log_info(false, k_module, __FILE__, __LINE__, "gavo token refresh requested; not available yet");
	}
	if (callback)
		callback(refreshed);
}
