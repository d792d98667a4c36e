#pragma once
// The RTMP ingest of the fake services: one nginx-rtmp for the whole test
// program (started on first use), whose publish calls reach a small server
// of its own and, through it, whichever fakes listen.

#include <harness/rtmp-server.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vto::services {

struct PublishEvent {
	bool started = false; // "publish"; false for "publish_done"
	QString application;
	QString streamKey;
};

class Ingest {
public:
	using Listener = std::function<void(const PublishEvent &)>;

	// Starts nginx on the calling thread the first time (keep it the test's
	// main thread: nginx ends with the thread that started it); null when
	// it cannot start.
	static Ingest *shared();

	QString url(const QString &application = QStringLiteral("live")) const;
	vto::test::RtmpServer &server();
	// The keys that started publishing, in order, since the last clear.
	QStringList published() const;
	void clearPublished();

	// Listeners run on the notify server's thread.
	int listen(Listener listener);
	void unlisten(int id);

	Ingest();
	~Ingest();

private:
	bool start();
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::services
