#include "VTOGeneralFrontendAPI.h"

#include "VTOPlatformApi/VTOPlatformApi.h"

void VTOGeneralFrontendAPI::vto_send_analog(AnalogType type, const QVariantMap &fields)
{
	VTOPlatformApi::instance()->sendActionStatistics(int(type), fields);
}
