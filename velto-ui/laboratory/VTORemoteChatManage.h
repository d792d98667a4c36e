#pragma once
// The remote chat, one window for the process.

#include <QObject>

class VTORemoteChatManage : public QObject {
	Q_OBJECT
public:
	static VTORemoteChatManage *instance();

	// Brings an open remote chat forward, else starts one.
	// TODO(VTORemoteChatManage): the remote-chat window; only the request is logged until then.
	void openRemoteChat();
	void closeRemoteChat();

private:
	VTORemoteChatManage() = default;
};
