#pragma once
// The program's version, and version limits of downloaded resources.

#include <QByteArray>
#include <QString>
#include <QVersionNumber>

#include <optional>

// Set once at start-up from the program's version.
void vto_set_velto_version(const QVersionNumber &version);
int vto_get_velto_version_major();
int vto_get_velto_version_minor();
int vto_get_velto_version_patch();

// A limit such as ">=mac1.2.0 || >=win4.3.0": terms joined by "||", each an
// operator (>=, <=, >, <, ==, =), an optional platform and a version. This
// program answers the "win" terms (the catalogues name no Linux), never the
// "mac" ones, and terms without a platform always; true when one of those
// holds. No value when the text does not parse.
std::optional<bool> vto_check_version(const QByteArray &limit, const QVersionNumber &version);

// 1, 0 or -1 as a is later than, the same as or earlier than b, part by
// dotted part as whole numbers; only the parts both have count, so "1.2" and
// "1.2.9" are the same, and a part that is no number counts as 0.
int vto_compare_dotted_versions(const QString &a, const QString &b);
