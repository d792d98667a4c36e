#pragma once
// The companion app's remote-control server as the studio sees it. The
// server runs outside the studio; on this platform none is present, so the
// port reads 0 and no device is connected until a test sets them.

#include <QString>
#include <QtGlobal>

// Event 21 of the host events: [device name, connected].
inline constexpr int k_vto_remote_control_client_event = 21;

// The server's port; `port` stays as passed (0) when no server runs.
void vto_get_remote_control_server_info(quint16 &port);
void vto_get_remote_control_client_info(QString &name, bool &connected);
void vto_get_remote_control_log_file(QString &path);

// ---- Seams for tests only ----
void vto_set_remote_control_server_for_testing(quint16 port, const QString &logFile);
// Stores the device and raises event 21 with it.
void vto_set_remote_control_client_for_testing(const QString &name, bool connected);
// Raises "remote_control_socket_initialized" on libobs' global signal
// handler with `port` as its "port".
void vto_announce_remote_control_for_testing(qint64 port);
