#pragma once
// The web bundle the text-motion source shows ("textTemplatePC/web"), and
// its two copies: the module's installed one and the policy library's.
//
// Each copy carries its version in "version.txt" (a dotted number; none or
// one that does not parse counts as the lowest). A copy replaces what the
// folder holds only when it is newer, so whichever order the copies come
// in, the newest one stays.

#include <QString>

namespace text_motion_web {

enum class CopyResult { Copied, KeptNewer, Failed };

QString webFolder();
// The module's data folder, found beside the loaded libassetkit.
QString pluginWebFolder();
// The web folder inside the downloaded policy-library package.
QString libraryWebFolder();

// The version text of a bundle folder; empty when it carries none.
QString bundleVersion(const QString &folder);

// Puts from in place of to when from is newer (or to holds no bundle). The
// new copy is assembled beside to and swapped in whole.
CopyResult copyIfNewer(const QString &from, const QString &to);

} // namespace text_motion_web
