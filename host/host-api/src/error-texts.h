#pragma once
// Error codes the handler can explain, each with the locale key of its text.

#include <QString>

namespace vto::errors {

// The locale key of the text for an error code, null when it is unknown.
const char *text_key_for(const QString &code);

} // namespace vto::errors
