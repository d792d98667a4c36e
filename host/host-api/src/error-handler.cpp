#include "host-api/host-api.h"

#include "error-texts.h"

VTOErrorHandler *VTOErrorHandler::instance()
{
	static VTOErrorHandler handler;
	return &handler;
}

bool VTOErrorHandler::getTranslateString(const QString &key, QString &text) const
{
	const char *text_key = vto::errors::text_key_for(key);
	if (!text_key)
		return false;
	text = QString::fromUtf8(vto_translate(text_key));
	return true;
}
