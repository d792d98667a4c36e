// Sign-in: the OAuth code flow driven by the account's login cookies, the
// token exchange, and the channel list of the account.

#include "VTOPlatformTorvuTV.h"

#include "torvutv-common.h"

// TODO(VTOPlatformTorvuTV sign-in): the code flow, the exchange and the channel list.
void VTOPlatformTorvuTV::getAuth(const QString &, const QVariantMap &srcInfo, const ChannelsCallback &callback, bool)
{
	if (callback)
		callback({srcInfo});
}

void VTOPlatformTorvuTV::getToken(const TokenCallback &) {}

void VTOPlatformTorvuTV::getToken(const QString &, const TokenCallback &) {}

void VTOPlatformTorvuTV::getCode(const TokenCallback &, const QString &, bool) {}

void VTOPlatformTorvuTV::getAuth2(const QString &, const char *, const Auth2Callback &, const QVariantMap &) const {}

void VTOPlatformTorvuTV::getCodeStep(const TokenCallback &, const QString &, bool, int) {}

bool VTOPlatformTorvuTV::loadLatestSavedToken(const QString &, const VTOErrorHandler::RetData &, const QVariantMap &,
					      const ChannelsCallback &)
{
	return false;
}

void VTOPlatformTorvuTV::onChannelListFailed(bool, int, const VTOErrorHandler::RetData &, const QVariantMap &,
					     const ChannelsCallback &)
{
}
