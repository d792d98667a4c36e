#pragma once
// Seams for tests only: the program never calls these.

#include <QString>

// Replaces QLocale::system().name() (e.g. "ko_KR") in the locale choice;
// an empty name restores the real system locale.
void vto_set_system_locale_name_for_testing(const QString &name);
// vto_get_local_mac() over another folder laid out like /sys/class/net.
QString vto_get_local_mac_in(const QString &netClassDir);
// Answers vto_is_debugger_present(-1) with `present`; -1 restores the real
// answer. For runs where no tracer may be attached.
void vto_set_debugger_present_for_testing(int present);
