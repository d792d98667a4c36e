#include "server-thread.h"

#include <harness/test-env.h>

#include <QMap>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace vto::services {

using vto::test::LocalHttpServer;

struct ServerThread::Impl : QThread {
	std::mutex mutex;
	std::condition_variable changed;
	bool ready = false;
	int port = 0;
	LocalHttpServer *server = nullptr; // while the thread serves
	QMap<QString, LocalHttpServer::Handler> routes;

	void run() override
	{
		// Made and destroyed here: its sockets belong to this thread.
		LocalHttpServer local;
		const int listening = local.start();
		{
			std::lock_guard lock(mutex);
			for (auto it = routes.cbegin(); it != routes.cend(); ++it)
				local.route(it.key(), it.value());
			server = listening > 0 ? &local : nullptr;
			port = listening;
			ready = true;
		}
		changed.notify_all();
		if (listening > 0)
			exec();
		std::lock_guard lock(mutex);
		server = nullptr;
	}
};

ServerThread::ServerThread() : d(std::make_unique<Impl>()) {}

ServerThread::~ServerThread()
{
	stop();
}

bool ServerThread::start()
{
	if (d->isRunning())
		return d->port > 0;
	// The application object is made on the test's thread, never on ours.
	vto::test::app();
	d->ready = false;
	d->start();
	std::unique_lock lock(d->mutex);
	d->changed.wait(lock, [this] { return d->ready; });
	return d->port > 0;
}

void ServerThread::stop()
{
	if (!d->isRunning())
		return;
	d->quit();
	d->wait();
	d->port = 0;
}

int ServerThread::port() const
{
	return d->port;
}

QString ServerThread::baseUrl() const
{
	return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}

void ServerThread::route(const QString &path, LocalHttpServer::Handler handler)
{
	std::lock_guard lock(d->mutex);
	d->routes.insert(path, handler);
	if (d->server)
		d->server->route(path, std::move(handler));
}

} // namespace vto::services
