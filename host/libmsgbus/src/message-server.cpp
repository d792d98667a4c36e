/*
 * Accepts local connections and turns newline-terminated JSON into handler calls.
 * acceptConnections hooks a socket to readLines, which cuts out complete lines for deliver;
 * deliver checks the message, calls the handlers and signals the outcome. The handler list has a
 * mutex because other threads may change it; the QLocalServer has none, so listen and close belong
 * on the object's own thread.
 */
#include "libmsgbus/message-server.h"

#include <libjournal/journal.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

namespace vto::ipc {

namespace {

constexpr const char *k_module = "libmsgbus";
// A child that writes more than this without a line end is not speaking
// our protocol; keeping its bytes would only grow the buffer.
constexpr qint64 k_max_line = 1 << 20;

void drop(const char *reason)
{
	// The message itself is not logged: it may carry a user's data.
	vto_warn(false, k_module, __FILE__, __LINE__, 1, "child message dropped: %s", reason);
}

} // namespace

MessageServer::MessageServer(QObject *parent) : QObject(parent) {}

MessageServer::~MessageServer()
{
	close();
}

QString MessageServer::defaultServerName()
{
	const QString name = QStringLiteral("VeltoCast-msgbus-%1").arg(::getuid());
	const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
	// With uid 1000 and /run/user/1000 as runtime folder this gives
	// "/run/user/1000/VeltoCast-msgbus-1000"; otherwise the bare name is used and Qt picks the
	// folder.
	if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
		return runtime + QLatin1Char('/') + name;
	return name;
}

bool MessageServer::listen(const QString &name)
{
	// A second listen ends the connections of the first, and a failure does not bring them back.
	close();
	server = std::make_unique<QLocalServer>();
	// Only the user's own processes may connect: anyone else's messages
	// could otherwise select channels and open dialogs.
	server->setSocketOptions(QLocalServer::UserAccessOption);
	connect(server.get(), &QLocalServer::newConnection, this, &MessageServer::acceptConnections);
	if (server->listen(name))
		return true;
	if (server->serverError() == QAbstractSocket::AddressInUseError) {
		// On Unix the socket file outlives a process that crashed and blocks the name, hence one
		// retry after removing it.
		QLocalServer::removeServer(name);
		if (server->listen(name))
			return true;
	}
	const QByteArray error = server->errorString().toUtf8();
	vto_error(false, k_module, __FILE__, __LINE__, 1, "cannot listen for child processes: %s", error.constData());
	server.reset();
	return false;
}

bool MessageServer::isListening() const
{
	return server && server->isListening();
}

QString MessageServer::fullServerName() const
{
	return server ? server->fullServerName() : QString();
}

void MessageServer::close()
{
	if (!server)
		return;
	server->close();
	server.reset();
}

void MessageServer::addHandler(const MessageHandler &handler)
{
	if (!handler)
		return;
	QMutexLocker locker(&handlersMutex);
	handlers.append(handler);
}

void MessageServer::clearHandlers()
{
	QMutexLocker locker(&handlersMutex);
	handlers.clear();
}

void MessageServer::acceptConnections()
{
	while (server && server->hasPendingConnections()) {
		QLocalSocket *socket = server->nextPendingConnection();
		// The server owns the socket; a close deletes it with the server.
		connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readLines(socket); });
		connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
		// Data that came along with the connection may raise no further readyRead, so it is read
		// at once.
		readLines(socket);
	}
}

void MessageServer::readLines(QLocalSocket *socket)
{
	while (socket->canReadLine())
		deliver(socket->readLine().trimmed());
	// Only an unfinished rest counts here: 1048576 waiting bytes are kept, one more ends the
	// connection.
	if (socket->bytesAvailable() > k_max_line) {
		drop("line too long");
		emit messageDropped();
		socket->abort();
	}
}

void MessageServer::deliver(const QByteArray &line)
{
	if (line.isEmpty())
		return;
	QJsonParseError error{};
	const QJsonDocument document = QJsonDocument::fromJson(line, &error);
	const QJsonObject message = document.object();
	const QJsonValue type = message.value(QStringLiteral("type"));
	const QJsonValue msg = message.value(QStringLiteral("msg"));
	const char *reason = nullptr;
	// toInt gives 0 for a number that does not fit an int, so 3.5 and 5000000000 differ from it
	// and are refused, while 3.0 passes as 3.
	if (error.error != QJsonParseError::NoError || !document.isObject())
		reason = "not a JSON object";
	else if (!type.isDouble() || type.toDouble() != double(type.toInt()))
		reason = "no integer type";
	else if (!msg.isObject())
		reason = "no msg object";
	if (reason) {
		drop(reason);
		emit messageDropped();
		return;
	}

	// Handlers run from a copy without the lock, so one may call addHandler or clearHandlers
	// without deadlock; the change counts from the next message.
	QList<MessageHandler> current;
	{
		QMutexLocker locker(&handlersMutex);
		current = handlers;
	}
	for (const MessageHandler &handler : current)
		handler(type.toInt(), msg.toObject());
	emit messageDelivered(type.toInt());
}

MessageServer *mainServer()
{
	static MessageServer *server = [] {
		// Made on the calling thread, which is the one allowed to move it to the application's
		// thread. Without an application it stays where it was made.
		auto *made = new MessageServer();
		if (QCoreApplication *app = QCoreApplication::instance())
			made->moveToThread(app->thread());
		return made;
	}();
	return server;
}

} // namespace vto::ipc
