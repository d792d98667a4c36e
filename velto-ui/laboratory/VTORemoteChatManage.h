#pragma once
// The remote chat, one window for the process.

#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class VTORemoteChatPageServer;
class VTORemoteChatView;
class VTORemoteChatWebSocketServer;

class VTORemoteChatManage : public QObject {
	Q_OBJECT
public:
	static VTORemoteChatManage *instance();

	// Brings an open remote chat forward, else starts the relay, the page
	// server and the window, each opening with a new token.
	void openRemoteChat();
	void closeRemoteChat();
	void closeRemoteChatView();
	void closeAllServer();
	bool createWebSocketServer();
	void stopWebSocketServer();
	bool createWebServer();
	void stopWebServer();
	bool showRemoteChatView();
	// A file of the lab package; relative begins with "/".
	QString getLabFilePath(const QString &relative) const;
	void sendWebSocketEvent(const QJsonObject &message);
	void sendEvent(const QJsonObject &data, const QString &type);
	// "liveStatus": the chat pages' initialisation data (the live's
	// platforms, "hasRtmp", "videoSeq", "videoSeqs") and "isLiving".
	void sendLiveStatus(bool isLiving);
	// The initialisation data as the pages get it: each platform without
	// the values that are secret.
	static QJsonObject livePageData(const QJsonObject &initData);

	VTORemoteChatView *view() const;
	VTORemoteChatWebSocketServer *relay() const { return m_webSocketServer; }
	VTORemoteChatPageServer *pageServer() const { return m_webServer; }
	// The addresses the servers choose from (tests give their own); empty:
	// the machine's.
	void setAddressesForTesting(const QList<QHostAddress> &addresses) { m_testAddresses = addresses; }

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
	// Posts a chat text as a notice of the shopping live; nothing is told
	// back to the pages.
	void sendTorvuShoppingNotice(const QJsonObject &data) const;

private:
	VTORemoteChatManage();
	QHostAddress localAddress() const;

	VTORemoteChatWebSocketServer *m_webSocketServer = nullptr;
	VTORemoteChatPageServer *m_webServer = nullptr;
	QPointer<VTORemoteChatView> m_view;
	QString m_token;
	QList<QHostAddress> m_testAddresses;
};
