#pragma once
// What the reports say about the machine.

#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>

// The kernel's version as four numbers: "6.1.0-18-amd64" gives 6, 1, 0, 18.
// Missing numbers are 0.
std::array<uint32_t, 4> kernel_version_numbers();
// The same from a release text (uname -r).
std::array<uint32_t, 4> parse_kernel_release(const QString &release);
// /proc/cpuinfo "model name", empty when there is none.
QString cpu_name();
QString cpu_name_from(const QString &cpuinfoPath);

// A value of the product's own settings store (VeltoCast/VeltoCast.ini under
// the user's configuration folder).
QVariant product_setting(const QString &key, const QVariant &defaultValue = {});
