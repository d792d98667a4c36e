#include "VTOChatMotionStyle.h"

QString chat_motion_style_name(int style)
{
	switch (style) {
	case 0:
		return QStringLiteral("shaking");
	case 1:
		return QStringLiteral("random");
	case 2:
		return QStringLiteral("wave");
	default:
		return QString();
	}
}
