#pragma once
// Helpers of the main window's drops, shared with other ways of adding sources.

#include <QString>

#include <string>

// base, then "base (2)", "base (3)", ...: the first no source is called.
std::string unique_source_name(const char *base);
// "InternetShortcut/URL" of a .url file read as INI; empty when absent.
QString read_internet_shortcut(const QString &path);
