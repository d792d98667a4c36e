#pragma once
// The main process's end of the channels to its child processes: a local
// server only the user who runs the studio can reach. A child writes one
// JSON message {"type": int, "msg": object} per line; each is handed to the
// registered handlers on the server's thread.

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace vto::ipc {

using MessageHandler = std::function<void(int type, const QJsonObject &msg)>;

class MessageServer : public QObject {
	Q_OBJECT
public:
	explicit MessageServer(QObject *parent = nullptr);
	~MessageServer() override;

	// "VeltoCast-msgbus-<uid>", in the user's runtime folder when there is one.
	static QString defaultServerName();

	// A socket left by a process that died is replaced.
	bool listen(const QString &name);
	bool isListening() const;
	// The socket file's path while listening.
	QString fullServerName() const;
	void close();

	// Any thread; the handlers run on the server's thread, in the order added.
	void addHandler(const MessageHandler &handler);
	void clearHandlers();

signals:
	// A message was handed to the handlers, or one was dropped.
	void messageDelivered(int type);
	void messageDropped();

private:
	void acceptConnections();
	void readLines(QLocalSocket *socket);
	void deliver(const QByteArray &line);

	std::unique_ptr<QLocalServer> server;
	mutable QMutex handlersMutex;
	QList<MessageHandler> handlers;
};

// The process-wide server of the main process, made on the first call on
// the application's thread; it listens once the studio starts it.
MessageServer *mainServer();

} // namespace vto::ipc
