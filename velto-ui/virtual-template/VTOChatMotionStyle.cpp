/*
 * Forwards a style number to the template helper's lookup.
 */
#include "VTOChatMotionStyle.h"

#include "virtual-template/VTOChatTemplateDataHelper.h"

QString chat_motion_style_name(int style)
{
	return VTOChatTemplateDataHelper::motionStyleName(style);
}
