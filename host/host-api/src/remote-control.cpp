/*
 * Starts and stops the single remote-control server and lets other code ask about it. The server
 * object belongs to the application thread, while a mutex-guarded copy of its port, host and
 * pairing address serves the getters. publish_server() refreshes that copy after a start, a stop
 * and each token change, and while a server exists it also announces the port through an OBS
 * signal. A disconnect request arrives as a front end event and is queued over to the server's
 * thread.
 */
#include "host-api/remote-control.h"

#include "host-api/frontend-events.h"
#include "host-api/host-api.h"
#include "remote-control-server.h"

#include <obs.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QVariantList>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

// What the getters hand out; hold lock for any access to the other fields.
struct RemoteControlState {
	std::mutex lock;
	quint16 port = 0;
	QString logFile;
	QString client;
	bool connected = false;
	QString host;
	QString url;
};

RemoteControlState &remote_state()
{
	static RemoteControlState state;
	return state;
}

// Becomes null by itself if the application object, its parent, deletes the server first.
QPointer<vto::remote_control::Server> g_server;
vto_remote_control_actions g_actions;
std::chrono::milliseconds g_token_lifetime{10 * 60 * 1000};
std::chrono::milliseconds g_session_grace{0};
std::chrono::milliseconds g_request_head{0};

// Listeners connect before any server starts, so the signal is declared on
// the first question; once for each engine's handler.
signal_handler_t *remote_control_signals()
{
	static std::atomic<signal_handler_t *> declared{nullptr};
	signal_handler_t *handler = obs_initialized() ? obs_get_signal_handler() : nullptr;
	// The exchange lets one caller declare the signal for a given handler; a different handler
	// after an engine restart gets its own declaration.
	if (handler && declared.exchange(handler) != handler)
		signal_handler_add(handler, "void remote_control_socket_initialized(int port)");
	return handler;
}

void announce(qint64 port)
{
	signal_handler_t *handler = remote_control_signals();
	if (!handler)
		return;
	calldata_t data = {};
	calldata_set_int(&data, "port", port);
	signal_handler_signal(handler, "remote_control_socket_initialized", &data);
	calldata_free(&data);
}

void remote_control_action(int event, const QVariantList &, void *data)
{
	if (event != VTO_FRONTEND_EVENT_REMOTE_CONTROL_ACTION)
		return;
	// data is the pointer registered at start. It is compared with g_server before use, so a
	// request that arrives late does nothing.
	auto *server = static_cast<vto::remote_control::Server *>(data);
	// Delivered on the thread that raised it; the server lives on its own.
	QMetaObject::invokeMethod(
		server,
		[server] {
			if (g_server == server)
				server->dropSessions();
		},
		Qt::QueuedConnection);
}

QString default_log_file()
{
	const QString name = QStringLiteral("VeltoCast/remote-control/operations.log");
	QString path = vto_get_user_path(name);
	if (path.isEmpty())
		path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QChar('/') + name;
	const QString folder = QFileInfo(path).absolutePath();
	QDir().mkpath(folder);
	// Leaves the folder open to its owner alone, since mkpath() uses the default permissions.
	QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
	return path;
}

void publish_server()
{
	RemoteControlState &state = remote_state();
	{
		// The lock ends before announce(), because signal handlers run inside that call and may
		// ask a getter for the port, which takes the same lock.
		std::lock_guard guard(state.lock);
		state.port = g_server ? g_server->port() : 0;
		state.host = g_server ? g_server->host().toString() : QString();
		state.url = g_server ? g_server->pairingUrl() : QString();
	}
	if (g_server)
		announce(g_server->port());
}

} // namespace

void vto_get_remote_control_server_info(quint16 &port)
{
	remote_control_signals();
	RemoteControlState &state = remote_state();
	std::lock_guard guard(state.lock);
	// While no server runs, the caller's value is left as it was, not set to 0.
	if (state.port != 0)
		port = state.port;
}

void vto_get_remote_control_client_info(QString &name, bool &connected)
{
	remote_control_signals();
	RemoteControlState &state = remote_state();
	std::lock_guard guard(state.lock);
	name = state.client;
	connected = state.connected;
}

void vto_get_remote_control_log_file(QString &path)
{
	{
		RemoteControlState &state = remote_state();
		std::lock_guard guard(state.lock);
		path = state.logFile;
	}
	// Before the first start too: where the server will write it.
	if (path.isEmpty())
		path = default_log_file();
}

void vto_get_remote_control_pairing(QString &host, QString &url)
{
	RemoteControlState &state = remote_state();
	std::lock_guard guard(state.lock);
	host = state.host;
	url = state.url;
}

bool vto_start_remote_control_server(const QString &host, QString *error)
{
	Q_ASSERT(!qApp || QThread::currentThread() == qApp->thread());
	// A failed start therefore still ends the previous server.
	vto_stop_remote_control_server();
	const QHostAddress address(host);
	auto *server = new vto::remote_control::Server(qApp);
	server->setTokenLifetime(g_token_lifetime);
	// Zero means not set and keeps the server's own limit.
	if (g_session_grace.count() > 0)
		server->limits().sessionGrace = g_session_grace;
	if (g_request_head.count() > 0)
		server->limits().requestHeadTimeout = g_request_head;
	const QString logFile = default_log_file();
	if (!server->start(address, logFile, error)) {
		delete server;
		return false;
	}
	// Has to be set before publish_server(), which reads the port and address through it.
	g_server = server;
	{
		RemoteControlState &state = remote_state();
		std::lock_guard guard(state.lock);
		state.logFile = logFile;
	}
	// Connected after start(), so a token change during the start is not seen here; the direct
	// publish_server() call below covers it.
	QObject::connect(server, &vto::remote_control::Server::tokenChanged, server, &publish_server);
	vto_frontend_add_event_callback(remote_control_action, server);
	publish_server();
	return true;
}

void vto_stop_remote_control_server()
{
	vto::remote_control::Server *server = g_server;
	if (!server)
		return;
	// The order matters: first no new events, then g_server cleared so that queued requests are
	// ignored, then the signals cut so that stop() cannot publish halfway. The last
	// publish_server() finds no server, writes port 0 with empty addresses and announces nothing.
	vto_frontend_remove_event_callback(remote_control_action, server);
	g_server = nullptr;
	server->disconnect();
	server->stop();
	delete server;
	publish_server();
}

void vto_set_remote_control_actions(const vto_remote_control_actions &actions)
{
	g_actions = actions;
}

const vto_remote_control_actions &vto_get_remote_control_actions()
{
	return g_actions;
}

bool vto_remote_control_server_running()
{
	return g_server && g_server->isRunning();
}

void vto_set_remote_control_client(const QString &name, bool connected)
{
	RemoteControlState &state = remote_state();
	std::lock_guard guard(state.lock);
	state.client = name;
	state.connected = connected;
}

void vto_set_remote_control_token_lifetime_for_testing(int milliseconds)
{
	// Zero or less restores the usual ten minutes, 600000 ms.
	g_token_lifetime = std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 10 * 60 * 1000);
	if (g_server)
		g_server->setTokenLifetime(g_token_lifetime);
}

void vto_set_remote_control_timeouts_for_testing(int sessionGraceMs, int requestHeadMs)
{
	// Read at the next start; a running server keeps its limits. Negative values become 0, the
	// mark for not set.
	g_session_grace = std::chrono::milliseconds(std::max(0, sessionGraceMs));
	g_request_head = std::chrono::milliseconds(std::max(0, requestHeadMs));
}

void vto_set_remote_control_server_for_testing(quint16 port, const QString &logFile, const QString &url)
{
	RemoteControlState &state = remote_state();
	std::lock_guard guard(state.lock);
	state.port = port;
	state.logFile = logFile;
	state.url = url;
	state.host = QUrl(url).host();
}

void vto_set_remote_control_client_for_testing(const QString &name, bool connected)
{
	vto_set_remote_control_client(name, connected);
	// The plain setter only stores the state; this one also raises the event for listeners.
	vto_on_frontend_event(static_cast<vto_frontend_event>(k_vto_remote_control_client_event),
			      QVariantList{name, connected});
}

void vto_announce_remote_control_for_testing(qint64 port)
{
	announce(port);
}
