#pragma once
// The studio's per-user data sub-folders and the address it reports as its own.

#include <QString>

// The folder "<per-user data folder>/<sub>" (the configuration folder's
// "VeltoCast", else $XDG_CONFIG_HOME/VeltoCast), made with its parents (0700)
// when create is set. Empty when sub is empty, absolute, or has a ".."
// segment, or when no folder is known.
QString vto_get_velto_subpath(const QString &sub, bool create);

// The first IPv4 address of an interface that is up and not a loopback;
// "127.0.0.1" when there is none.
QString vto_get_local_ip();
