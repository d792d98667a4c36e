#include "update-branches.hpp"

#include <nlohmann/json.hpp>

#include <util/base.h>

#include <fstream>
#include <sstream>

namespace {

QString text_member(const nlohmann::json &entry, const char *key)
{
	return QString::fromStdString(entry.value(key, std::string()));
}

} // namespace

bool parse_update_branches(const std::string &text, std::vector<UpdateBranch> &branches, std::string &error)
{
	try {
		const auto entries = nlohmann::json::parse(text).get<std::vector<nlohmann::json>>();
		std::vector<UpdateBranch> parsed;
		for (const nlohmann::json &entry : entries) {
			// value() throws for a member of the wrong type, which fails the
			// whole file as intended.
			UpdateBranch branch{text_member(entry, "name"), text_member(entry, "display_name"),
					    text_member(entry, "description"), entry.value("enabled", false),
					    entry.value("visible", false)};
			const bool windows = entry.value("windows", false);
			[[maybe_unused]] const bool macos = entry.value("macos", false);
			// The file's flags name the platforms of the original builds;
			// this build offers the branches marked for "windows".
			if (windows)
				parsed.push_back(std::move(branch));
		}
		branches = std::move(parsed);
		return true;
	} catch (const nlohmann::json::exception &e) {
		error = e.what();
		return false;
	}
}

bool load_update_branches(const char *path, std::vector<UpdateBranch> &branches)
{
	std::string error;
	std::string text;
	std::ifstream in(path ? path : "", std::ios::binary);
	if (!in) {
		error = "Opening file failed.";
	} else {
		std::ostringstream content;
		content << in.rdbuf();
		text = content.str();
		if (text.empty())
			error = "File empty.";
	}

	std::vector<UpdateBranch> parsed;
	if (error.empty() && parse_update_branches(text, parsed, error)) {
		if (parsed.empty())
			return false;
		branches = std::move(parsed);
		return true;
	}
	blog(LOG_WARNING, "Loading branches from file failed: %s", error.c_str());
	return false;
}
