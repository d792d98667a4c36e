#pragma once
// The YouTube API helper, as far as the back-end token refresh uses it.

#include <QByteArray>

#include <functional>

class VTOPlatformBase;

class VTOAPIYoutube {
public:
	using RequestFunction = std::function<void()>;
	using SuccessCallback = std::function<void()>;
	using FailureCallback = std::function<void(int statusCode, const QByteArray &body, int networkError)>;

	// Refreshes the platform's token first when refreshType asks for it
	// (VTOAPICommon::RefreshType), then runs request, which reports through
	// its own callbacks; a failed refresh calls onFailure instead.
	static void refreshYoutubeTokenBeforeRequest(int refreshType, const RequestFunction &request,
						     const VTOPlatformBase *platform, const SuccessCallback &onSuccess,
						     const FailureCallback &onFailure);

	// Tests: what a token refresh answers (true: refreshed); empty restores
	// the refresh of this build.
	static void setRefreshAnswerForTesting(std::function<bool(const VTOPlatformBase *)> answer);
};
