#pragma once
// A LocalHttpServer serving from a thread of its own: a handler may wait (a
// scripted delay) without holding up the test, and callers outside the
// process (nginx's publish calls) are answered while the test's thread waits
// on something else. Handlers run on that thread.

#include <harness/http-server.h>

#include <QString>

#include <memory>

namespace vto::services {

class ServerThread {
public:
	ServerThread();
	~ServerThread(); // stops

	// Starts the thread and the server; false when it could not listen.
	bool start();
	void stop();
	int port() const;
	QString baseUrl() const; // "http://127.0.0.1:<port>"
	// Before or after start; replaces a handler of the same path.
	void route(const QString &path, vto::test::LocalHttpServer::Handler handler);

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::services
