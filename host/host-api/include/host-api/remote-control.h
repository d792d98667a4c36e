#pragma once
// The remote-control server as the studio sees it: a token-protected HTTP
// and WebSocket server of ours on one address of this computer, which a
// phone's browser pairs with through the QR code of the Remote control
// panel. Its port, the connected device and its operation log are read here;
// each new pairing token is announced with the port on libobs' global signal
// "remote_control_socket_initialized".

#include <QString>
#include <QtGlobal>

#include <functional>

struct obs_source;

// Event 21 of the host events: [device name, connected].
inline constexpr int k_vto_remote_control_client_event = 21;

// The server's port; `port` stays as passed (0) when no server runs.
void vto_get_remote_control_server_info(quint16 &port);
void vto_get_remote_control_client_info(QString &name, bool &connected);
void vto_get_remote_control_log_file(QString &path);
// The address the server listens on and its page's address with the current
// one-time pairing token; both empty while no server of ours runs.
void vto_get_remote_control_pairing(QString &host, QString &url);

// Main thread. Starts the server on `host` (one address of this computer,
// never every interface), replacing a running one; false with the reason
// when it cannot listen there.
bool vto_start_remote_control_server(const QString &host, QString *error = nullptr);
// Closes every connection and the listener; sessions and tokens end.
void vto_stop_remote_control_server();
bool vto_remote_control_server_running();
// The server's record of the connected device; raises no event.
void vto_set_remote_control_client(const QString &name, bool connected);

// What a paired page's requests do, on the main thread: the front end
// gives the paths its own buttons take. A member left empty falls back to
// the front-end API's call (obs_frontend_streaming_start and the like).
struct vto_remote_control_actions {
	std::function<void(bool start)> stream;
	std::function<void(bool start)> record;
	std::function<void(obs_source *scene)> scene;
	std::function<void(obs_source *source, bool muted)> mute;
};
void vto_set_remote_control_actions(const vto_remote_control_actions &actions);
const vto_remote_control_actions &vto_get_remote_control_actions();

// ---- Seams for tests only ----
// How long a pairing token lasts unused (10 minutes by default; 0 restores it).
void vto_set_remote_control_token_lifetime_for_testing(int milliseconds);
// How long a session whose page went away may come back (30 s), and how
// long a connection may take to send its request head (5 s); 0 restores
// the default. For servers started from now on.
void vto_set_remote_control_timeouts_for_testing(int sessionGraceMs, int requestHeadMs);
// A server's port, log and page address as a running one of ours gives them.
void vto_set_remote_control_server_for_testing(quint16 port, const QString &logFile, const QString &url = {});
// Stores the device and raises event 21 with it.
void vto_set_remote_control_client_for_testing(const QString &name, bool connected);
// Raises "remote_control_socket_initialized" on libobs' global signal
// handler with `port` as its "port".
void vto_announce_remote_control_for_testing(qint64 port);
