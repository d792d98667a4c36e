#pragma once
// JSON that may carry an ingest's stream key, rendered for the log.

#include <nlohmann/json.hpp>

#include <QString>

// The value's text with every string member "authentication", at any depth,
// replaced by "CENSORED"; compact, or indented by four spaces. The caller's
// value stays as it was. Throws the JSON library's error on text that is not
// valid UTF-8.
QString censored_json_text(nlohmann::json value, bool pretty = false);
