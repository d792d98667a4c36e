#pragma once
// The update branches offered besides "stable", read from
// "VeltoCast/updates/branches.json".

#include <QString>

#include <string>
#include <vector>

struct UpdateBranch {
	QString name;
	QString displayName;
	QString description;
	bool isEnabled = false;
	bool isVisible = false;
};

// Parses the branches file's text. False with the reason in `error` when the
// text is not an array of well-typed objects; `branches` then stays as it was.
bool parse_update_branches(const std::string &text, std::vector<UpdateBranch> &branches, std::string &error);

// Reads and parses the file; logs the reason when it cannot be used. False
// also when it yields no branch.
bool load_update_branches(const char *path, std::vector<UpdateBranch> &branches);
