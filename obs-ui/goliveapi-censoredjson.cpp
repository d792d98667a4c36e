#include "goliveapi-censoredjson.hpp"

namespace {

void golive_censor(nlohmann::json &value)
{
	if (value.is_array()) {
		for (nlohmann::json &item : value)
			golive_censor(item);
		return;
	}
	if (!value.is_object())
		return;
	for (auto it = value.begin(); it != value.end(); ++it) {
		if (it.key() == "authentication" && it->is_string())
			*it = "CENSORED";
		else
			golive_censor(*it);
	}
}

} // namespace

QString censored_json_text(nlohmann::json value, bool pretty)
{
	golive_censor(value);
	return QString::fromStdString(value.dump(pretty ? 4 : -1, ' ', false));
}
