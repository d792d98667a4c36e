#pragma once
// One studio per configuration folder. The first start holds the folder's
// lock (InstanceGuard), listens on a local socket and owns the block through
// which a second start hands over its scene-collection file; the lock file
// names the socket. A second start, whatever its runtime folder, finds the
// lock held, connects to that socket, hands over, writes a wake-up byte and
// ends.
//
// A socket file or block left behind by a first instance that died is
// cleared by the next start, which then becomes the first.

#include <QObject>
#include <QString>

#include <memory>

class InstanceGuard;
class QLocalServer;
class QLocalSocket;

namespace vto {
class SharedBlock;
}

class SingleInstance : public QObject {
	Q_OBJECT
public:
	enum class Claim { First, Second };

	explicit SingleInstance(QObject *parent = nullptr);
	~SingleInstance() override;

	// Where the first listens: "$XDG_RUNTIME_DIR/VeltoCast-<uid>", or
	// "VeltoCast-<uid>" in the temporary folder when there is no runtime
	// folder.
	static QString serverName();

	Claim claim();
	bool isFirst() const;
	// As a second start: hands the path over (when not empty), then wakes the
	// first instance. False when the first could not be reached.
	bool wakeFirstInstance(const QString &sceneCollectionPath);
	// Stops listening and gives the block up.
	void release();

signals:
	// A second start asked the first to come to the front.
	void wakeupRequested();

private:
	bool becomeFirst();
	// As a second start: connects to the socket the lock's holder named.
	void findFirstInstance();
	void acceptConnections();
	void readWakeup(QLocalSocket *socket);

	std::unique_ptr<QLocalServer> server;
	std::unique_ptr<vto::SharedBlock> memory;
	std::unique_ptr<QLocalSocket> firstInstance;
	// Held when the program's main took none (a test's instance).
	std::unique_ptr<InstanceGuard> ownGuard;
};
