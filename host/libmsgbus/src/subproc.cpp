#include "libmsgbus/process-channel.h"

#include "frames.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPointer>
#include <QThread>

#include <mutex>
#include <utility>

namespace vto::ipc::subproc {

struct ParamsData {
	QPointer<QObject> context;
	bool hasContext = false;
	Handler handler;
};

struct SubprocData : std::enable_shared_from_this<SubprocData> {
	void readMessages();
	void deliver(Event event);

	std::shared_ptr<ParamsData> params;
	QLocalSocket *socket = nullptr;
	QByteArray buffer;
	QStringList args;
	Attrs attrs;
	// What came with the parent's first message.
	QList<QJsonObject> early;
};

namespace {

std::mutex g_mutex;
std::shared_ptr<SubprocData> g_child;

// Waits, bounded, for the parent's first message: what this start gets.
bool read_init(SubprocData &data)
{
	for (int round = 0; round < 100; ++round) {
		QList<QJsonObject> messages;
		if (!detail::take(data.buffer, messages))
			return false;
		if (!messages.isEmpty()) {
			const QJsonObject &init = messages.first();
			if (init.value("type").toString() != "init")
				return false;
			for (const QJsonValue &arg : init.value("args").toArray())
				data.args.append(arg.toString());
			data.attrs = init.value("attrs").toObject().toVariantHash();
			data.early = messages.mid(1);
			return true;
		}
		if (!data.socket->waitForReadyRead(100) && data.socket->state() != QLocalSocket::ConnectedState)
			return false;
		data.buffer += data.socket->readAll();
	}
	return false;
}

} // namespace

void SubprocData::deliver(Event event)
{
	const std::shared_ptr<ParamsData> p = params;
	if (!p->handler || (p->hasContext && !p->context))
		return;
	const Subproc handle(shared_from_this());
	if (!p->hasContext || p->context->thread() == QThread::currentThread()) {
		p->handler(handle, event, {});
		return;
	}
	QMetaObject::invokeMethod(
		p->context, [p, handle, event] { p->handler(handle, event, {}); }, Qt::QueuedConnection);
}

void SubprocData::readMessages()
{
	buffer += socket->readAll();
	QList<QJsonObject> messages = std::exchange(early, {});
	if (!detail::take(buffer, messages))
		socket->abort();
	for (const QJsonObject &message : messages) {
		const QString type = message.value("type").toString();
		if (type == "close")
			deliver(SubprocCloseRequested);
		else if (type == "quit")
			deliver(SubprocQuit);
	}
}

Params::Params() : d(std::make_shared<ParamsData>()) {}

const Params &Params::listen(QObject *context, const Handler &handler) const
{
	d->context = context;
	d->hasContext = context != nullptr;
	d->handler = handler;
	return *this;
}

Subproc init(const Params &params)
{
	std::lock_guard lock(g_mutex);
	if (g_child)
		return Subproc(g_child);
	auto data = std::make_shared<SubprocData>();
	data->params = params.d;
	const QString server = qEnvironmentVariable(detail::k_server_variable);
	const QByteArray token = qgetenv(detail::k_token_variable);
	// Not ours to pass on to what this child starts.
	qunsetenv(detail::k_server_variable);
	qunsetenv(detail::k_token_variable);
	if (!server.isEmpty()) {
		data->socket = new QLocalSocket;
		data->socket->connectToServer(server);
		bool ready = data->socket->waitForConnected(5000);
		if (ready) {
			detail::send(data->socket, {{"type", "hello"}, {"token", QString::fromUtf8(token)}});
			ready = data->socket->waitForBytesWritten(5000) && read_init(*data);
		}
		if (!ready) {
			delete data->socket;
			data->socket = nullptr;
		}
	}
	if (!data->socket) {
		const QStringList all = QCoreApplication::arguments();
		data->args = all.mid(1);
	} else {
		std::weak_ptr<SubprocData> weak = data;
		QObject::connect(data->socket, &QLocalSocket::readyRead, data->socket, [weak] {
			if (const auto self = weak.lock())
				self->readMessages();
		});
		if (data->socket->bytesAvailable() > 0 || !data->buffer.isEmpty() || !data->early.isEmpty())
			QMetaObject::invokeMethod(
				data->socket,
				[weak] {
					if (const auto self = weak.lock())
						self->readMessages();
				},
				Qt::QueuedConnection);
	}
	g_child = data;
	return Subproc(data);
}

QStringList Subproc::args() const
{
	return d->args;
}

Attrs Subproc::attrs() const
{
	return d->attrs;
}

QVariant Subproc::attr(const QString &name, const QVariant &defaultValue) const
{
	return d->attrs.value(name, defaultValue);
}

QString Subproc::env(const char *name, const QString &defaultValue) const
{
	return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : defaultValue;
}

bool Subproc::progress(int step, int percent, const QString &msg) const
{
	if (!d->socket || d->socket->state() != QLocalSocket::ConnectedState)
		return false;
	detail::send(d->socket, {{"type", "progress"}, {"step", step}, {"percent", percent}, {"msg", msg}});
	return d->socket->flush() || d->socket->bytesToWrite() == 0;
}

void Subproc::exit(int code, const Attrs &attrs, const QString &msg) const
{
	if (!d->socket || d->socket->state() != QLocalSocket::ConnectedState)
		return;
	detail::send(d->socket,
		     {{"type", "exit"}, {"code", code}, {"attrs", QJsonObject::fromVariantHash(attrs)}, {"msg", msg}});
	while (d->socket->bytesToWrite() > 0 && d->socket->waitForBytesWritten(5000)) {
	}
}

void Subproc::allowClose(bool allow) const
{
	if (!d->socket || d->socket->state() != QLocalSocket::ConnectedState)
		return;
	detail::send(d->socket, {{"type", "allowClose"}, {"allow", allow}});
	d->socket->flush();
}

} // namespace vto::ipc::subproc
