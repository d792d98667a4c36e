#pragma once
// A shopping configuration in which the terms, the precaution notice and the
// resolution advice were all seen already (and, when asked, the terms
// confirmed for the policy's current addresses), so that logging in and
// going live open none of their modal dialogs.

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOPlatformTorvuShoppingLIVE.h"

#include <util/config-file.h>

namespace shopping_test {

inline void settle_shopping_checks(config_t *config, bool confirmed = true)
{
	config_set_bool(config, "UseTermMessageInfo", "UseTermShowInfo", true);
	config_set_bool(config, "PrecautionMessageInfo", "PrecautionShowInfo", true);
	config_set_bool(config, "SupportReslolutionMessageInfo", "SupportReslolutionShowInfo", true);
	if (!confirmed)
		return;
	VTOSyncServerManager *policy = VTOSyncServerManager::instance();
	config_set_bool(config, "UseTermMessageInfo", "UseTermClickConfirmInfo", true);
	config_set_string(config, "UseTermMessageInfo", "UseTermURLInfo",
			  policy->getTorvuShoppingTermOfUse().toUtf8().constData());
	config_set_string(config, "UseTermMessageInfo", "OperationPolicyURLInfo",
			  policy->getTorvuShoppingOperationPolicy().toUtf8().constData());
	config_set_string(config, "PrecautionMessageInfo", "PrecautionUrlInfo",
			  policy->getTorvuShoppingNotes().toUtf8().constData());
}

} // namespace shopping_test
