#include "VTOPlatformTorvuShoppingLIVE.h"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <host-api/device-id.h>

namespace {

const QString k_access_token = QStringLiteral("access_token");

} // namespace

VTOPlatformTorvuShoppingLIVE::VTOPlatformTorvuShoppingLIVE(QVariantMap channel)
	: VTOPlatformBase(std::move(channel)), deviceId(vto_get_torvushopping_deviceId())
{
}

QString VTOPlatformTorvuShoppingLIVE::getAccessToken() const
{
	const QString uuid = getChannelUUID();
	if (!uuid.isEmpty()) {
		const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfo(uuid);
		if (!record.isEmpty())
			return record.value(k_access_token).toString();
	}
	return channelInfo.value(k_access_token).toString();
}

void VTOPlatformTorvuShoppingLIVE::onTokenRefreshed(const QString &token)
{
	channelInfo.insert(k_access_token, token);
	VTOChannelDataAPI::instance()->setChannelInfoValue(getChannelUUID(), k_access_token, token);
}

void VTOPlatformTorvuShoppingLIVE::handleRequestError(const VTOErrorHandler::RetData &, VTOAPITorvuShoppingType,
						      VTOTorvuShoppingLIVEAPI::VTOAPITorvuShoppingUrlType,
						      const VTOTorvuShoppingApiProperties &)
{
}
