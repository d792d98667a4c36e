#pragma once
// A template-data helper of the front end as plug-ins reach it: the user's
// own templates of one kind (text motion, chat).

#include <QJsonArray>

class ITextMotionTemplateHelper {
public:
	virtual ~ITextMotionTemplateHelper() = default;
	// A copy: later changes do not reach it.
	virtual QJsonArray getCustomTemplates() const = 0;
};
