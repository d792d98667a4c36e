/*
 * Pairs each privacy value of the service with its translated text, in a list built at the first
 * call and shared by all callers.
 */
#include "VTOPlatformZRB2BPrivacy.h"

#include <QCoreApplication>

const std::vector<std::pair<QString, QString>> &zrb2bPrivacyList()
{
	// The service says "LIMITED" where the studio says unlisted.
	static const std::vector<std::pair<QString, QString>> list{
		{QStringLiteral("PUBLIC"), QCoreApplication::translate("VTOPlatformZRB2B", "youtube.privacy.public")},
		{QStringLiteral("LIMITED"), QCoreApplication::translate("VTOPlatformZRB2B", "b2b.privacy.unlisted")},
		{QStringLiteral("PRIVATE"), QCoreApplication::translate("VTOPlatformZRB2B", "youtube.privacy.private")},
	};
	// The list is static, so the reference stays valid after the call.
	return list;
}
