#include "VTOPlatformZRB2B.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "log/log-wrappers.hpp"

namespace {

constexpr const char *k_module = "PlatformService";

std::function<bool(const VTOPlatformBase *)> &refresh_answer()
{
	static std::function<bool(const VTOPlatformBase *)> answer;
	return answer;
}

} // namespace

void VTOAPIZRB2B::setRefreshAnswerForTesting(std::function<bool(const VTOPlatformBase *)> answer)
{
	refresh_answer() = std::move(answer);
}

void VTOAPIZRB2B::refreshTokenBeforeRequest(VTOPlatformZRB2B *platform, int refreshType, const RequestFunction &request,
					    const VTOPlatformBase *, const SuccessCallback &,
					    const FailureCallback &onFailure)
{
	const auto refresh = [platform] {
		if (refresh_answer())
			return refresh_answer()(platform);
		// TODO(VTOAPIZRB2B): the refresh through the cloud service; type 1 asks isTokenStillValid first.
		log_info(false, k_module, __FILE__, __LINE__, "cloud B2B token refresh requested; not available yet");
		return false;
	};
	VTOAPICommon::requestAfterTokenRefresh(refreshType, refresh, request, onFailure);
}
