#pragma once
// The user's own chat templates, carried by the scene collection.

#include <QJsonArray>

#include <mutex>

class VTOChatTemplateDataHelper {
public:
	static VTOChatTemplateDataHelper &instance();

	QJsonArray getCustomTemplates() const;
	void setCustomTemplates(const QJsonArray &templates);

private:
	mutable std::mutex mutex;
	QJsonArray customTemplates;
};
