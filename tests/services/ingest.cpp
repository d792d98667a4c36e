/*
 * Turns the publish calls that nginx sends over HTTP into events for registered listeners. A small
 * loopback server on its own thread collects each request, its form body is decoded, a started key
 * is added to the published list, and the listeners are then called on that same thread. Starting
 * has a fixed order: the callback is set, the server gets its port, and only then can nginx be
 * given the URL and started. The list, the listeners and the id counter are shared with calling
 * threads under one mutex.
 */
#include "ingest.h"
#include "form-fields.h"

#include <harness/test-env.h>

#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>

namespace vto::services {

namespace {

// nginx's publish calls: HTTP/1.0 posts whose answer it reads until the
// connection closes. This one answers each and closes, on a thread of its
// own.
class NotifyServer : public QThread {
public:
	std::function<void(const QByteArray &body)> onCall;

	bool begin()
	{
		vto::test::app();
		start();
		std::unique_lock lock(mutex);
		// Waits until run() has tried to listen. The ready flag covers a thread that gets there
		// before this wait begins, and port 0 reports that listening failed.
		changed.wait(lock, [this] { return ready; });
		return port > 0;
	}
	QString url() const { return QStringLiteral("http://127.0.0.1:%1/publish").arg(port); }

protected:
	void run() override
	{
		// Created inside run() so that it belongs to this thread, whose exec() loop delivers its
		// signals.
		QTcpServer server;
		const bool listening = server.listen(QHostAddress::LocalHost, 0);
		QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
			while (QTcpSocket *socket = server.nextPendingConnection())
				serve(socket);
		});
		{
			std::lock_guard lock(mutex);
			port = listening ? server.serverPort() : 0;
			ready = true;
		}
		changed.notify_all();
		if (listening)
			exec();
	}

private:
	void serve(QTcpSocket *socket)
	{
		QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
			pending.remove(socket);
			socket->deleteLater();
		});
		QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
			QByteArray &data = pending[socket];
			data += socket->readAll();
			const int end = data.indexOf("\r\n\r\n");
			if (end < 0)
				return;
			int length = 0;
			for (const QByteArray &line : data.left(end).split('\n'))
				if (line.toLower().startsWith("content-length:"))
					length = line.mid(15).trimmed().toInt();
			// A request may arrive in several pieces, so nothing is answered until it is whole:
			// with the blank line found at 100 and a length of 40, that takes 144 bytes.
			if (data.size() < end + 4 + length)
				return;
			const QByteArray body = data.mid(end + 4, length);
			// This ends the life of the entry that data refers to, which is why the body is copied
			// out first.
			pending.remove(socket);
			if (onCall)
				onCall(body);
			socket->write("HTTP/1.0 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
			socket->disconnectFromHost();
		});
	}

	std::mutex mutex;
	std::condition_variable changed;
	bool ready = false;
	int port = 0;
	QMap<QTcpSocket *, QByteArray> pending;
};

} // namespace

struct Ingest::Impl {
	NotifyServer notify;
	vto::test::RtmpServer rtmp;
	mutable std::mutex mutex;
	QStringList published;
	QMap<int, Listener> listeners;
	int nextId = 1;

	void onNotify(const QByteArray &body)
	{
		const FormFields form = decodeForm(body);
		PublishEvent event;
		event.started = form.value("call") == QLatin1String("publish");
		event.application = form.value("app");
		event.streamKey = form.value("name");
		QList<Listener> targets;
		{
			std::lock_guard lock(mutex);
			if (event.started)
				published << event.streamKey;
			// The listeners are copied under the lock and called after it is released, so a
			// listener may itself call listen() or unlisten() without a deadlock. One removed
			// meanwhile can still get this event.
			targets = listeners.values();
		}
		for (const Listener &listener : targets)
			listener(event);
	}
};

Ingest::Ingest() : d(std::make_unique<Impl>()) {}

Ingest::~Ingest()
{
	// nginx stops first, while its calls can still be answered. The wait is needed because a
	// QThread must not be destroyed while running.
	d->rtmp.stop();
	d->notify.quit();
	d->notify.wait();
}

bool Ingest::start()
{
	d->notify.onCall = [impl = d.get()](const QByteArray &body) { impl->onNotify(body); };
	if (!d->notify.begin())
		return false;
	d->rtmp.setPublishNotifyUrl(d->notify.url());
	if (!d->rtmp.start()) {
		std::fprintf(stderr, "Ingest: nginx did not start; see %s\n", qPrintable(d->rtmp.errorLog()));
		return false;
	}
	return true;
}

Ingest *Ingest::shared()
{
	static std::unique_ptr<Ingest> instance;
	static bool tried = false;
	if (!tried) {
		// Set before the attempt, so a failed start is not repeated and later calls return null.
		tried = true;
		auto ingest = std::make_unique<Ingest>();
		if (ingest->start())
			instance = std::move(ingest);
	}
	return instance.get();
}

QString Ingest::url(const QString &application) const
{
	return d->rtmp.url(application);
}

vto::test::RtmpServer &Ingest::server()
{
	return d->rtmp;
}

QStringList Ingest::published() const
{
	std::lock_guard lock(d->mutex);
	return d->published;
}

void Ingest::clearPublished()
{
	std::lock_guard lock(d->mutex);
	d->published.clear();
}

int Ingest::listen(Listener listener)
{
	std::lock_guard lock(d->mutex);
	const int id = d->nextId++;
	d->listeners.insert(id, std::move(listener));
	return id;
}

void Ingest::unlisten(int id)
{
	std::lock_guard lock(d->mutex);
	d->listeners.remove(id);
}

} // namespace vto::services
