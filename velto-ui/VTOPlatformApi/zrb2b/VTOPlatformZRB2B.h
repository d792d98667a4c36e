#pragma once
// The cloud B2B service's platform, and its API helper as far as the
// back-end token refresh uses it.

#include "VTOPlatformApi/VTOPlatformBase.h"

#include <QByteArray>

#include <functional>

class VTOPlatformZRB2B : public VTOPlatformBase {
	Q_OBJECT
public:
	using VTOPlatformBase::VTOPlatformBase;
	int getServiceType() const override { return 11; }
	// TODO(VTOPlatformZRB2B): live information, the service's own start and the browser docks.
};

class VTOAPIZRB2B {
public:
	using RequestFunction = std::function<void()>;
	using SuccessCallback = std::function<void()>;
	using FailureCallback = std::function<void(int statusCode, const QByteArray &body, int networkError)>;

	// As VTOAPIYoutube::refreshYoutubeTokenBeforeRequest, for the cloud platform.
	static void refreshTokenBeforeRequest(VTOPlatformZRB2B *platform, int refreshType,
					      const RequestFunction &request, const VTOPlatformBase *basePlatform,
					      const SuccessCallback &onSuccess, const FailureCallback &onFailure);

	// Tests: what a token refresh answers; empty restores this build's.
	static void setRefreshAnswerForTesting(std::function<bool(const VTOPlatformBase *)> answer);
};
