#include "error-texts.h"

#include <QHash>

namespace vto::errors {

namespace {

// Error code -> locale key of its text; filled as services start reporting
// coded errors.
const QHash<QString, const char *> &error_texts()
{
	static const QHash<QString, const char *> texts = {};
	return texts;
}

} // namespace

const char *text_key_for(const QString &code)
{
	return error_texts().value(code, nullptr);
}

} // namespace vto::errors
