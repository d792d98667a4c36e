#pragma once
// The shopping-live service's platform.

#include "VTOPlatformApi/VTOPlatformBase.h"
#include "VTOTorvuShoppingLIVEAPI.h"

class VTOPlatformTorvuShoppingLIVE : public VTOPlatformBase {
	Q_OBJECT
public:
	explicit VTOPlatformTorvuShoppingLIVE(QVariantMap channel = {});

	int getServiceType() const override { return 8; }
	// Whether the selected broadcast is still planned and may go out in high
	// quality.
	// TODO(VTOPlatformTorvuShoppingLIVE): the schedule list and prepared live information.
	bool isHighQualityAvailable() const { return false; }

	// ---- What the REST client reads at each request ----
	// The channel record's "access_token"; empty without one.
	QString getAccessToken() const;
	const QString &getDeviceId() const { return deviceId; }
	const VTOTorvuShoppingLIVEAPI::TorvuShoppingUserInfo &userInfo() const { return m_userInfo; }
	const VTOTorvuShoppingLIVEAPI::TorvuShoppingLivingInfo &livingInfo() const { return m_livingInfo; }

	// ---- What the REST client hands back ----
	// A reply rotated the access token; later requests send the new one.
	virtual void onTokenRefreshed(const QString &token);
	// A failed request whose alert result is flagged, before the caller hears of it.
	// TODO(VTOPlatformTorvuShoppingLIVE): the alert and the token-expiry handling.
	virtual void handleRequestError(const VTOErrorHandler::RetData &data, VTOAPITorvuShoppingType kind,
					VTOTorvuShoppingLIVEAPI::VTOAPITorvuShoppingUrlType urlType,
					const VTOTorvuShoppingApiProperties &apiProperties);

protected:
	QString deviceId;
	VTOTorvuShoppingLIVEAPI::TorvuShoppingUserInfo m_userInfo;
	VTOTorvuShoppingLIVEAPI::TorvuShoppingLivingInfo m_livingInfo;
};
