#pragma once
// The remote chat, one window for the process.

#include <QJsonObject>
#include <QObject>
#include <QString>

class VTORemoteChatWebSocketServer;

class VTORemoteChatManage : public QObject {
	Q_OBJECT
public:
	static VTORemoteChatManage *instance();

	// Brings an open remote chat forward, else starts one.
	// TODO(VTORemoteChatManage): the remote-chat window and its two servers; only the request is logged until then.
	void openRemoteChat();
	void closeRemoteChat();

	// commonTerms.json in the user's lab tree.
	QString getCommonTermsPath() const;
	void readCommonTerms(QJsonObject &terms) const;
	bool saveCommonTerms(const QJsonObject &terms) const;
	// What a page sends that the relay leaves to the program: a page's chat
	// item goes to every page, a chat text towards the broadcast.
	void onClientTextMessage(VTORemoteChatWebSocketServer *relay, const QString &message);
	// The body of a chat text for the broadcast: only "message" (at most
	// 500 characters, not empty) and "platform"; empty when refused.
	static QJsonObject chatPostBody(const QJsonObject &data);
	// The same for a shopping-live notice, which adds "broadcastId".
	static QJsonObject noticePostBody(const QJsonObject &data, const QString &broadcastId);

private:
	VTORemoteChatManage() = default;
};
