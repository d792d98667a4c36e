#pragma once
// The computer's usable network addresses and the file manager.

#include <QList>
#include <QString>

// The IPv4 addresses of the interfaces that are up, running and not
// loopback, in the order the system lists them, as text ("192.168.0.10").
QList<QString> vto_get_valid_hosts();
// Opens the file manager with `path` selected (its D-Bus ShowItems), else
// opens the containing folder. Nothing runs through a shell.
void vto_show_in_graphical_shell(const QString &path);

// Seams for tests only: vto_get_valid_hosts answers `hosts` (an empty list
// too) until cleared.
void vto_set_valid_hosts_for_testing(const QList<QString> &hosts);
void vto_clear_valid_hosts_for_testing();
