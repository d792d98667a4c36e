#pragma once
// The user's own text-motion templates, one object for the process.

#include <host-api/text-motion-template.h>

#include <QJsonArray>

class TextMotionTemplateDataHelper : public ITextMotionTemplateHelper {
public:
	static TextMotionTemplateDataHelper &instance();

	// TODO(TextMotionTemplateDataHelper): the text-motion templates the user made; none until then.
	QJsonArray getCustomTemplates() const override { return {}; }

private:
	TextMotionTemplateDataHelper() = default;
};
