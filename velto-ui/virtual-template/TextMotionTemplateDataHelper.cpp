#include "TextMotionTemplateDataHelper.h"

TextMotionTemplateDataHelper &TextMotionTemplateDataHelper::instance()
{
	static TextMotionTemplateDataHelper helper;
	return helper;
}
