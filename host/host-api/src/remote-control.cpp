#include "host-api/remote-control.h"

#include "host-api/frontend-events.h"

#include <obs.h>

#include <QVariantList>

#include <mutex>

namespace {

struct RemoteControlState {
	std::mutex lock;
	quint16 port = 0;
	QString logFile;
	QString client;
	bool connected = false;
};

RemoteControlState &remote_state()
{
	static RemoteControlState state;
	return state;
}

// The server module would declare its signal; without one the layer does,
// so that listeners can connect before any server starts.
signal_handler_t *remote_control_signals()
{
	return obs_initialized() ? obs_get_signal_handler() : nullptr;
}

void declare_remote_control_signal()
{
	if (signal_handler_t *handler = remote_control_signals())
		signal_handler_add(handler, "void remote_control_socket_initialized(int port)");
}

} // namespace

void vto_get_remote_control_server_info(quint16 &port)
{
	declare_remote_control_signal();
	RemoteControlState &state = remote_state();
	std::lock_guard guard(state.lock);
	if (state.port != 0)
		port = state.port;
}

void vto_get_remote_control_client_info(QString &name, bool &connected)
{
	declare_remote_control_signal();
	RemoteControlState &state = remote_state();
	std::lock_guard guard(state.lock);
	name = state.client;
	connected = state.connected;
}

void vto_get_remote_control_log_file(QString &path)
{
	RemoteControlState &state = remote_state();
	std::lock_guard guard(state.lock);
	path = state.logFile;
}

void vto_set_remote_control_server_for_testing(quint16 port, const QString &logFile)
{
	RemoteControlState &state = remote_state();
	std::lock_guard guard(state.lock);
	state.port = port;
	state.logFile = logFile;
}

void vto_set_remote_control_client_for_testing(const QString &name, bool connected)
{
	{
		RemoteControlState &state = remote_state();
		std::lock_guard guard(state.lock);
		state.client = name;
		state.connected = connected;
	}
	vto_on_frontend_event(static_cast<vto_frontend_event>(k_vto_remote_control_client_event),
			      QVariantList{name, connected});
}

void vto_announce_remote_control_for_testing(qint64 port)
{
	declare_remote_control_signal();
	signal_handler_t *handler = remote_control_signals();
	if (!handler)
		return;
	calldata_t data = {};
	calldata_set_int(&data, "port", port);
	signal_handler_signal(handler, "remote_control_socket_initialized", &data);
	calldata_free(&data);
}
