/*
 * Holds the custom templates for the whole process; a mutex guards both access paths, and readers
 * receive their own copy.
 */
#include "VTOChatTemplateDataHelper.h"

VTOChatTemplateDataHelper &VTOChatTemplateDataHelper::instance()
{
	static VTOChatTemplateDataHelper helper;
	return helper;
}

QJsonArray VTOChatTemplateDataHelper::getCustomTemplates() const
{
	std::lock_guard lock(mutex);
	return customTemplates;
}

void VTOChatTemplateDataHelper::setCustomTemplates(const QJsonArray &templates)
{
	std::lock_guard lock(mutex);
	customTemplates = templates;
}
