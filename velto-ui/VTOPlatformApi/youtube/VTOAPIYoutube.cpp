#include "VTOAPIYoutube.h"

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

void VTOAPIYoutube::setRefreshAnswerForTesting(std::function<bool(const VTOPlatformBase *)> answer)
{
	refresh_answer() = std::move(answer);
}

void VTOAPIYoutube::refreshYoutubeTokenBeforeRequest(int refreshType, const RequestFunction &request,
						     const VTOPlatformBase *platform, const SuccessCallback &,
						     const FailureCallback &onFailure)
{
	const auto refresh = [platform] {
		if (refresh_answer())
			return refresh_answer()(platform);
		// TODO(VTOAPIYoutube): the refresh through Google's token endpoint; type 1 asks isTokenValid first.
		log_info(false, k_module, __FILE__, __LINE__, "YouTube token refresh requested; not available yet");
		return false;
	};
	VTOAPICommon::requestAfterTokenRefresh(refreshType, refresh, request, onFailure);
}
