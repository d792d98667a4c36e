#include "single-instance.hpp"

#include "instance-guard.hpp"
#include "log/log-wrappers.hpp"
#include "scene-collection/scene-collection-handover.hpp"

#include <libbasekit/shared-block.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cstring>

#include <unistd.h>

namespace {

constexpr const char *k_startup = "launcher/startup";
constexpr char k_wakeup_byte = 'W';
constexpr int k_connect_ms = 1000;
constexpr int k_claim_lock_tries = 200; // 10 ms apart
constexpr const char *k_woken_property = "vtoWakeupSeen";

// How long a second start looks for the first's wake-up socket: the first
// takes the configuration folder's lock a moment before it listens.
constexpr int k_find_first_ms = 10000;
constexpr int k_find_first_pause_ms = 50;

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance()
{
	release();
}

QString SingleInstance::serverName()
{
	const QString name = QStringLiteral("VeltoCast-%1").arg(::getuid());
	const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
	if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
		return runtime + QLatin1Char('/') + name;
	return name;
}

SingleInstance::Claim SingleInstance::claim()
{
	if (isFirst())
		return Claim::First;

	// The configuration folder's lock decides, whatever the runtime folder:
	// the program's main took it already, or this object takes its own.
	if (!InstanceGuard::process().held()) {
		auto own = std::make_unique<InstanceGuard>();
		if (!own->tryAcquire()) {
			findFirstInstance();
			return Claim::Second;
		}
		ownGuard = std::move(own);
	}

	// A studio of another configuration folder in this runtime folder listens
	// where this one would, and takes the launcher's messages.
	auto socket = std::make_unique<QLocalSocket>();
	socket->connectToServer(serverName());
	if (socket->waitForConnected(k_connect_ms)) {
		firstInstance = std::move(socket);
		ownGuard.reset();
		return Claim::Second;
	}

	// Nobody answers: what is there was left by an instance that died.
	QLocalServer::removeServer(serverName());
	if (becomeFirst())
		return Claim::First;

	log_error(false, k_startup, __FILE__, __LINE__, "cannot listen for other starts; running without");
	return Claim::First;
}

void SingleInstance::findFirstInstance()
{
	QElapsedTimer waited;
	waited.start();
	do {
		const QString name = InstanceGuard::holderServerName();
		if (!name.isEmpty()) {
			auto socket = std::make_unique<QLocalSocket>();
			socket->connectToServer(name);
			if (socket->waitForConnected(k_connect_ms)) {
				firstInstance = std::move(socket);
				return;
			}
		}
		QThread::msleep(k_find_first_pause_ms);
	} while (waited.elapsed() < k_find_first_ms);
	log_warn(false, k_startup, __FILE__, __LINE__,
		 "another studio holds this configuration folder and takes no wake-up; this start ends");
}

bool SingleInstance::isFirst() const
{
	return server && server->isListening();
}

bool SingleInstance::becomeFirst()
{
	memory = std::make_unique<vto::SharedBlock>(launcher_shared_memory_key());
	if (!memory->create(k_launcher_shared_memory_size) && memory->attach() && memory->lock()) {
		// A block a first instance that died left behind: what it holds was for that one.
		std::memset(memory->data(), 0, size_t(memory->size()));
		memory->unlock();
	}
	if (!memory->isAttached()) {
		const QByteArray error = memory->errorString().toUtf8();
		log_warn(false, k_startup, __FILE__, __LINE__, "no hand-over memory: %s", error.constData());
	}

	server = std::make_unique<QLocalServer>();
	server->setSocketOptions(QLocalServer::UserAccessOption);
	connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
	if (!server->listen(serverName())) {
		const QByteArray error = server->errorString().toUtf8();
		log_error(false, k_startup, __FILE__, __LINE__, "listen failed: %s", error.constData());
		server.reset();
		return false;
	}
	// A later start with another runtime folder finds the socket here.
	InstanceGuard &guard = ownGuard ? *ownGuard : InstanceGuard::process();
	if (!guard.publishServerName(server->fullServerName()))
		log_warn(false, k_startup, __FILE__, __LINE__, "the wake-up socket's name could not be written");
	return true;
}

void SingleInstance::acceptConnections()
{
	while (server && server->hasPendingConnections()) {
		QLocalSocket *socket = server->nextPendingConnection();
		connect(socket, &QLocalSocket::readyRead, this, [this, socket]() { readWakeup(socket); });
		connect(socket, &QLocalSocket::disconnected, this, [this, socket]() {
			readWakeup(socket);
			socket->deleteLater();
		});
		// A second start that has already gone left its byte behind.
		readWakeup(socket);
		if (socket->state() != QLocalSocket::ConnectedState)
			socket->deleteLater();
	}
}

void SingleInstance::readWakeup(QLocalSocket *socket)
{
	const QByteArray bytes = socket->readAll();
	if (!bytes.contains(k_wakeup_byte) || socket->property(k_woken_property).toBool())
		return;
	socket->setProperty(k_woken_property, true);
	emit wakeupRequested();
}

bool SingleInstance::wakeFirstInstance(const QString &sceneCollectionPath)
{
	if (!firstInstance)
		return false;
	if (!sceneCollectionPath.isEmpty())
		hand_over_scene_collection_path(sceneCollectionPath);

	firstInstance->write(&k_wakeup_byte, 1);
	const bool written = firstInstance->waitForBytesWritten(k_connect_ms) || firstInstance->bytesToWrite() == 0;
	firstInstance->disconnectFromServer();
	firstInstance.reset();
	return written;
}

void SingleInstance::release()
{
	if (server) {
		server->close();
		server.reset();
	}
	if (memory) {
		// No first instance is left to hand over to.
		if (memory->isAttached())
			memory->remove();
		memory.reset();
	}
	firstInstance.reset();
	// The program's own guard is main's to release, at its very end.
	ownGuard.reset();
}
