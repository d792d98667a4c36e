#pragma once
// Where the files a background's settings name really are. The settings
// travel with shared scene collections, so what they say is not trusted.

#include <string>

// The configuration folder the studio builds its paths under, without a
// trailing "/".
std::string bg_template_config_root();

// The canonical path of a regular file the setting names, or empty. A
// relative path, and any path of a downloaded item, must resolve (links
// followed) inside the configuration folder's "VeltoCast/resources/" tree.
// A user's own file is taken where it is stored.
std::string bg_template_resolve(const std::string &path, bool veltoResource);

// The file of a downloaded item beside `file` whose name starts with word
// ("foreground_static"), confined as above; empty when none.
std::string bg_template_sibling(const std::string &file, const char *word);
