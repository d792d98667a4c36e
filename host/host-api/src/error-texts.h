#pragma once
// Error codes the handler can explain, each with the locale key of its text.

#include <QString>

namespace vto::errors {

// The locale key of the text for an error code, null when it is unknown.
const char *text_key_for(const QString &code);

struct AlertKeys {
	const char *title;
	const char *text;
};
// Locale keys of the alert for an output error code under an API key; a
// code the table does not list gets its key's general alert.
AlertKeys alert_keys_for(const QString &apiKey, int code);

} // namespace vto::errors
