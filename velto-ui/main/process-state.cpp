/*
 * Puts the process back to its first state by calling, one after another, the reset of each store
 * that outlives a test case; a store missing from this sequence keeps what an earlier case left in
 * it.
 */
#include "process-state.hpp"

#include "service-cookies.hpp"
#include "source-type-table.hpp"

#include "GuideTips/ResolutionTips/ResolutionGuidePage.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/VTOTakeCameraSnapshot.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "common/VTOClock.h"
#include "frontend-api/VTOGpopData.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "frontend-api/VTONoticeHandler.h"
#include "main/VTOGetPropertiesThread.h"
#include "velto-login/VTOLoginDataHandler.h"

#include <host-api/settings.h>

void vto_frontend_reset_for_testing()
{
	// The settings first: the gpop lists are made from them.
	vto::settings::resetForTesting();
	// The country is put back by plain assignment of its default, not by a reset call.
	set_country_code(k_default_country_code);
	VTOLoginUserInfo::resetForTesting();
	VTOGpopData::resetForTesting();
	VTONoticeHandler::resetForTesting();
	VTOChannelDataAPI::resetForTesting();
	reset_source_type_availability_for_testing();
	reset_service_cookie_stores_for_testing();
	VTOPlatformApi::resetForTesting();
	ResolutionGuidePage::resetForTesting();
	vto::clock::resetForTesting();
	// A default-made answer replaces the one an earlier case may have set.
	VTOTakeCameraSnapshot::setAnswerForTesting({});
	VTOGetPropertiesThread::resetForTesting();
}
