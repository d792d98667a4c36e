/*
 * Starts child programs and talks to them over one local server shared by the process.
 * Subproc::open registers a fresh token in g_pending and starts the child with server name and
 * token in its environment; the child's hello message leads back to its SubprocData. attach then
 * sends the init message, readMessages turns the child's reports into handler events, and finished
 * ends with SubprocExited. No lock guards this state, so starts, calls on handles and socket
 * callbacks belong on one thread, which needs a running event loop for children to connect.
 */
#include "libmsgbus/process-channel.h"

#include "frames.h"

#include <QJsonArray>
#include <QLocalServer>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QUuid>

#include <libbasekit/basekit-process.h>

#include <map>

namespace vto::ipc::mainproc {

struct ParamsData {
	QString name;
	QString program;
	QStringList args;
	Attrs attrs;
	bool autoClose = true;
	int closeWay = 1;
	int closeTimeout = 1000;
	int closeExitCode = 0;
	QPointer<QObject> context;
	// Tells a context that was never given from one that has been destroyed; the QPointer is null
	// in both cases.
	bool hasContext = false;
	Handler handler;
};

// Shared by the Subproc handles. Connections and g_pending hold it weakly: a strong reference from
// its own process would keep it alive for good.
struct SubprocData : std::enable_shared_from_this<SubprocData> {
	~SubprocData();
	void deliver(Event event, const Attrs &attrs);
	void attach(QLocalSocket *socket);
	void readMessages();
	void finished(int code, QProcess::ExitStatus status);

	Params params;
	QString savedProgram;
	QStringList savedArgs;
	Attrs savedAttrs;
	QProcess *process = nullptr;
	// The socket deletes itself when the child hangs up.
	QPointer<QLocalSocket> socket;
	QByteArray buffer;
	QByteArray token;
	bool closeWanted = false;
	bool killed = false;
	int killCode = 0;
	// Set by the child's exit message or, failing that, when the process ends. While the process
	// still runs, a value here means the child has announced its exit, which lets open start anew.
	std::optional<int> exitCode;
	std::optional<Attrs> exitAttrs;
	QString exitMsg;
};

namespace {

// Who is waiting for which start's child to call in.
std::map<QByteArray, std::weak_ptr<SubprocData>> g_pending;

QJsonObject init_message(const Params &params)
{
	return {{"type", "init"},
		{"args", QJsonArray::fromStringList(params.args())},
		{"attrs", QJsonObject::fromVariantHash(params.attrs())}};
}

QLocalServer *server()
{
	static QPointer<QLocalServer> instance;
	if (instance)
		return instance;
	auto *created = new QLocalServer;
	created->setSocketOptions(QLocalServer::UserAccessOption);
	if (!created->listen(QStringLiteral("vto-ipc-") + QUuid::createUuid().toString(QUuid::WithoutBraces))) {
		delete created;
		return nullptr;
	}
	QObject::connect(created, &QLocalServer::newConnection, created, [created] {
		while (QLocalSocket *socket = created->nextPendingConnection()) {
			// Nothing is read from a caller until it names a start it was given.
			auto buffer = std::make_shared<QByteArray>();
			QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
			QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
				*buffer += socket->readAll();
				QList<QJsonObject> messages;
				if (!detail::take(*buffer, messages)) {
					socket->abort();
					return;
				}
				// A hello of 50 bytes is complete at 54 with its length prefix; when only 30 have
				// come, they stay in buffer until the rest arrives.
				if (messages.isEmpty())
					return;
				const QByteArray token = messages.first().value("token").toString().toUtf8();
				const auto found = g_pending.find(token);
				std::shared_ptr<SubprocData> data =
					found != g_pending.end() ? found->second.lock() : nullptr;
				// A token works once, even when the message it came with is then refused.
				if (found != g_pending.end())
					g_pending.erase(found);
				// attach makes its own readyRead connection; with both in place they would compete
				// for the same bytes.
				QObject::disconnect(socket, &QLocalSocket::readyRead, socket, nullptr);
				if (!data || messages.first().value("type").toString() != "hello") {
					socket->abort();
					return;
				}
				buffer->clear();
				data->attach(socket);
			});
		}
	});
	instance = created;
	return instance;
}

} // namespace

// Dropping the last handle kills a child that still runs, and may block for up to a second.
SubprocData::~SubprocData()
{
	g_pending.erase(token);
	if (process) {
		process->disconnect();
		if (process->state() != QProcess::NotRunning) {
			process->kill();
			process->waitForFinished(1000);
		}
		delete process;
	}
	if (socket)
		socket->deleteLater();
}

// Runs the handler directly when no context was given or this is the context's thread, otherwise
// queues it there. The captured handle keeps the data alive until a queued handler has run. Events
// are dropped once the context is gone.
void SubprocData::deliver(Event event, const Attrs &attrs)
{
	const std::shared_ptr<ParamsData> p = params.d;
	if (!p->handler || (p->hasContext && !p->context))
		return;
	const Subproc handle(shared_from_this());
	if (!p->hasContext || p->context->thread() == QThread::currentThread()) {
		p->handler(handle, event, attrs);
		return;
	}
	QMetaObject::invokeMethod(
		p->context, [p, handle, event, attrs] { p->handler(handle, event, attrs); }, Qt::QueuedConnection);
}

void SubprocData::attach(QLocalSocket *connected)
{
	socket = connected;
	std::weak_ptr<SubprocData> weak = weak_from_this();
	QObject::connect(socket, &QLocalSocket::readyRead, socket, [weak] {
		if (const auto self = weak.lock())
			self->readMessages();
	});
	// init goes first, so the child has its arguments before it sees a close request made earlier
	// than its connection.
	detail::send(socket, init_message(params));
	if (closeWanted)
		detail::send(socket, {{"type", "close"}});
	readMessages();
}

void SubprocData::readMessages()
{
	if (!socket)
		return;
	buffer += socket->readAll();
	QList<QJsonObject> messages;
	// Garbage ends the connection, not the process; messages decoded ahead of it are still handled
	// below.
	if (!detail::take(buffer, messages))
		socket->abort();
	for (const QJsonObject &message : messages) {
		const QString type = message.value("type").toString();
		if (type == "progress") {
			deliver(SubprocProgressChanged, {{"percent", message.value("percent").toInt()},
							 {"msg", message.value("msg").toString()}});
		} else if (type == "exit") {
			exitCode = message.value("code").toInt();
			exitAttrs = message.value("attrs").toObject().toVariantHash();
			exitMsg = message.value("msg").toString();
			deliver(SubprocExiting,
				{{"exitCode", *exitCode}, {"exitAttrs", *exitAttrs}, {"exitMsg", exitMsg}});
		} else if (type == "allowClose" && message.value("allow").toBool() && socket) {
			// The last step of closing: the parent sends close, the child answers allowClose, and
			// only a true answer brings it quit.
			detail::send(socket, {{"type", "quit"}});
		}
	}
}

void SubprocData::finished(int code, QProcess::ExitStatus status)
{
	// What the child said last comes before its end, also what is still in
	// the socket.
	while (socket && (socket->bytesAvailable() > 0 || socket->waitForReadyRead(0)))
		readMessages();
	const bool normal = status == QProcess::NormalExit && !killed;
	// A code reported by the child wins. Without one, kill(9) gives 9 and an ordinary end gives
	// the process's own code.
	if (!exitCode)
		exitCode = killed ? killCode : code;
	if (socket) {
		socket->disconnect();
		socket->deleteLater();
		socket = nullptr;
	}
	// Comes last because the handler may call open, which resets the exit state for the next
	// start.
	deliver(SubprocExited, {{"normal", normal}});
}

Params::Params() : d(std::make_shared<ParamsData>()) {}

QString Params::name() const
{
	return d->name;
}

const Params &Params::name(const QString &name) const
{
	d->name = name;
	return *this;
}

QString Params::program() const
{
	return d->program;
}

const Params &Params::program(const QString &program) const
{
	d->program = program;
	return *this;
}

QStringList Params::args() const
{
	return d->args;
}

const Params &Params::args(const QStringList &args) const
{
	d->args = args;
	return *this;
}

Attrs Params::attrs() const
{
	return d->attrs;
}

const Params &Params::attrs(const Attrs &attrs) const
{
	d->attrs = attrs;
	return *this;
}

QVariant Params::attr(const QString &name, const QVariant &defaultValue) const
{
	return d->attrs.value(name, defaultValue);
}

const Params &Params::setAttr(const QString &name, const QVariant &value) const
{
	d->attrs.insert(name, value);
	return *this;
}

const Params &Params::autoClose(bool enabled, int way, int timeout, int exitCode) const
{
	d->autoClose = enabled;
	d->closeWay = way;
	d->closeTimeout = timeout;
	d->closeExitCode = exitCode;
	return *this;
}

// Replaces the earlier handler, as the shared state has room for one. With a null context it runs
// on the thread that delivers the event.
const Params &Params::listen(QObject *context, const Handler &handler) const
{
	d->context = context;
	d->hasContext = context != nullptr;
	d->handler = handler;
	return *this;
}

// params is shared, not duplicated: two children created from one Params see each other's changes.
Subproc create(const Params &params)
{
	auto data = std::make_shared<SubprocData>();
	data->params = params;
	return Subproc(data);
}

// This and the methods below need a handle from create; a default-made Subproc has no data behind
// it, which its bool operator tells.
Params Subproc::params() const
{
	return d->params;
}

void Subproc::saveDefaultProgram() const
{
	d->savedProgram = d->params.program();
}

void Subproc::saveDefaultArgs() const
{
	d->savedArgs = d->params.args();
}

void Subproc::saveDefaultAttrs() const
{
	d->savedAttrs = d->params.attrs();
}

// Without an earlier saveDefaultProgram this clears the program; resetArgs and resetAttrs behave
// alike.
void Subproc::resetProgram() const
{
	d->params.program(d->savedProgram);
}

void Subproc::resetArgs() const
{
	d->params.args(d->savedArgs);
}

void Subproc::resetAttrs() const
{
	d->params.attrs(d->savedAttrs);
}

bool Subproc::open() const
{
	if (isRunning()) {
		// A child that reported its exit is about to end: its last steps
		// are none of the new start's business.
		if (!d->exitCode)
			return false;
		// With its signals cut, the earlier start gets no SubprocExited. The caller may then block
		// for about six seconds while the old process ends.
		d->process->disconnect();
		if (d->socket) {
			d->socket->disconnect();
			d->socket->deleteLater();
			d->socket = nullptr;
		}
		if (!d->process->waitForFinished(5000)) {
			d->process->kill();
			d->process->waitForFinished(1000);
		}
	}
	QLocalServer *listening = server();
	if (!listening)
		return false;
	// open may be running inside a handler called from this process's finished signal, so the
	// deletion is left to the event loop.
	if (d->process) {
		d->process->disconnect();
		d->process->deleteLater();
		d->process = nullptr;
	}
	g_pending.erase(d->token);
	// A new token per start keeps a late child of an earlier start from being taken for this one.
	d->token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
	d->closeWanted = false;
	d->killed = false;
	d->exitCode.reset();
	d->exitAttrs.reset();
	d->exitMsg.clear();
	d->buffer.clear();

	auto *process = new QProcess;
	QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
	env.insert(detail::k_server_variable, listening->fullServerName());
	env.insert(detail::k_token_variable, QString::fromUtf8(d->token));
	process->setProcessEnvironment(env);
	process->setProcessChannelMode(QProcess::ForwardedChannels);
	process->setStandardInputFile(QProcess::nullDevice());
	vto_process_close_inherited_fds(*process);
	process->setProgram(d->params.program());
	process->setArguments(d->params.args());
	std::weak_ptr<SubprocData> weak = d;
	QObject::connect(process, &QProcess::finished, process, [weak](int code, QProcess::ExitStatus status) {
		if (const auto self = weak.lock())
			self->finished(code, status);
	});
	// Registered before the start, so a child that calls in at once is known; a failed start takes
	// the entry back.
	g_pending[d->token] = d;
	process->start();
	// Blocks for up to 30 seconds. d->process is set only on success, so isRunning stays false
	// after a failure.
	if (!process->waitForStarted(30000)) {
		g_pending.erase(d->token);
		process->disconnect();
		delete process;
		return false;
	}
	d->process = process;
	return true;
}

bool Subproc::isRunning() const
{
	return d->process && d->process->state() != QProcess::NotRunning;
}

void Subproc::close() const
{
	if (!isRunning())
		return;
	// Before the child has connected the request is kept in closeWanted, and attach sends it after
	// init.
	if (d->socket)
		detail::send(d->socket, {{"type", "close"}});
	else
		d->closeWanted = true;
}

void Subproc::kill(int exitCode) const
{
	if (!isRunning())
		return;
	// Both are set before the process is killed, because finished reads them to choose the exit
	// code and to report normal as false.
	d->killed = true;
	d->killCode = exitCode;
	d->process->kill();
}

bool Subproc::wait(int ms) const
{
	if (!isRunning())
		return true;
	// finished runs before a successful waitForFinished returns, so exitCode is already set by
	// then.
	return d->process->waitForFinished(ms < 0 ? -1 : ms);
}

std::optional<int> Subproc::exitCode() const
{
	return d->exitCode;
}

std::optional<Attrs> Subproc::exitAttrs() const
{
	return d->exitAttrs;
}

QString Subproc::exitMsg() const
{
	return d->exitMsg;
}

} // namespace vto::ipc::mainproc
