#include "VTOChannelDataAPI.h"

VTOChannelDataAPI *VTOChannelDataAPI::getInstance()
{
	static VTOChannelDataAPI *instance = new VTOChannelDataAPI(nullptr);
	return instance;
}
