#pragma once
// The user's own chat templates, carried by the scene collection.

#include <host-api/text-motion-template.h>

#include <QJsonArray>

#include <mutex>

class VTOChatTemplateDataHelper : public ITextMotionTemplateHelper {
public:
	static VTOChatTemplateDataHelper &instance();

	QJsonArray getCustomTemplates() const override;
	void setCustomTemplates(const QJsonArray &templates);

private:
	mutable std::mutex mutex;
	QJsonArray customTemplates;
};
