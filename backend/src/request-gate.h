#pragma once
// What the back end takes of a request before its HTTP server reads it. The
// HTTP server keeps a whole request in memory before any answer sees it, so
// the gate stands between each client and the server (the server reads a
// connection of its own that the gate feeds), reads each request's head as
// it comes and refuses, from the head alone, what would be too much: a body over its route's limit (413, told by
// its Content-Length), a body of no stated length (411), a head over
// k_head_limit (431), a request for another host, as a proxy is asked (403:
// this back end reaches nothing outside) and one it cannot read (400). A
// refused request is answered at once and its connection closed once the
// client has stopped sending; what it still sends is read and dropped.

#include <QByteArray>
#include <QTcpServer>

#include <functional>

namespace vto::backend {

class RequestGate : public QTcpServer {
public:
	static constexpr qsizetype k_head_limit = 64 * 1024;
	// How long a refused connection is read and dropped before it is cut.
	static constexpr int k_drain_ms = 10000;

	struct Refusal {
		QByteArray method;
		QByteArray path;
		int status = 0;
		qint64 length = -1; // the stated body length, -1 for none
	};
	// limitOf gives the most bytes a body to path may have; refused hears of
	// each refusal (on the server's thread).
	RequestGate(std::function<qint64(const QByteArray &path)> limitOf, std::function<void(const Refusal &)> refused,
		    QObject *parent = nullptr);

protected:
	void incomingConnection(qintptr descriptor) override;

private:
	std::function<qint64(const QByteArray &)> limitOf;
	std::function<void(const Refusal &)> refused;
};

} // namespace vto::backend
