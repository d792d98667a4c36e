#include "single-instance.hpp"

#include "log/log-wrappers.hpp"
#include "scene-collection/scene-collection-handover.hpp"

#include <libbasekit/shared-block.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr const char *k_startup = "launcher/startup";
constexpr char k_wakeup_byte = 'W';
constexpr int k_connect_ms = 1000;
constexpr int k_claim_lock_tries = 200; // 10 ms apart
constexpr const char *k_woken_property = "vtoWakeupSeen";

// Two starts at the same moment must not both become the first.
class ClaimLock {
public:
	explicit ClaimLock(const QString &path)
	{
		fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
		for (int i = 0; fd >= 0 && i < k_claim_lock_tries; ++i) {
			if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
				locked = true;
				return;
			}
			QThread::msleep(10);
		}
	}
	~ClaimLock()
	{
		if (locked)
			::flock(fd, LOCK_UN);
		if (fd >= 0)
			::close(fd);
	}
	ClaimLock(const ClaimLock &) = delete;
	ClaimLock &operator=(const ClaimLock &) = delete;

private:
	int fd = -1;
	bool locked = false;
};

QString lock_path()
{
	const QString name = SingleInstance::serverName();
	return (name.contains(QLatin1Char('/')) ? name : QDir::tempPath() + QLatin1Char('/') + name) +
	       QStringLiteral(".lock");
}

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

	ClaimLock lock(lock_path());
	auto socket = std::make_unique<QLocalSocket>();
	socket->connectToServer(serverName());
	if (socket->waitForConnected(k_connect_ms)) {
		firstInstance = std::move(socket);
		return Claim::Second;
	}

	// Nobody answers: what is there was left by an instance that died.
	QLocalServer::removeServer(serverName());
	if (becomeFirst())
		return Claim::First;

	log_error(false, k_startup, __FILE__, __LINE__, "cannot listen for other starts; running without");
	return Claim::First;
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
}
