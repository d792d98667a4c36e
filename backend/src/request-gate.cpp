#include "request-gate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

#include <sys/socket.h>
#include <unistd.h>

namespace vto::backend {

namespace {

// What the gate holds for the server at most before it stops reading the
// client, and what it reads of the client at a time.
constexpr qint64 k_gate_backlog = 1024 * 1024;
constexpr qint64 k_gate_read_buffer = 256 * 1024;

const char *gate_reason(int status)
{
	switch (status) {
	case 400:
		return "Bad Request";
	case 403:
		return "Forbidden";
	case 411:
		return "Length Required";
	case 413:
		return "Payload Too Large";
	case 431:
		return "Request Header Fields Too Large";
	default:
		return "Refused";
	}
}

bool gate_digits(const QByteArray &text)
{
	return !text.isEmpty() && text.size() <= 18 &&
	       std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One client connection and the server's end of it. The server reads only
// what the gate passes on: each head once it is whole and judged, each body
// as it comes; the server's answers go back to the client as they come.
class GatePassage : public QObject {
public:
	GatePassage(QTcpSocket *client, QTcpSocket *inner, const std::function<qint64(const QByteArray &)> &limitOf,
		    const std::function<void(const RequestGate::Refusal &)> &refused)
		: QObject(client), client(client), inner(inner), limitOf(limitOf), refused(refused)
	{
		inner->setParent(this);
		// Bounded, so that a client sending faster than the server reads
		// waits in its own connection, not in this process.
		client->setReadBufferSize(k_gate_read_buffer);
		connect(client, &QTcpSocket::readyRead, this, &GatePassage::arrived);
		connect(inner, &QTcpSocket::bytesWritten, this, &GatePassage::arrived);
		connect(inner, &QTcpSocket::readyRead, this, [this] { this->client->write(this->inner->readAll()); });
		connect(client, &QTcpSocket::disconnected, this, [this] {
			if (!refusing)
				this->inner->disconnectFromHost();
			this->client->deleteLater();
		});
		// The server closed its end: the client's closes once what it sent is out.
		connect(inner, &QTcpSocket::disconnected, this, [this] {
			if (!refusing)
				this->client->disconnectFromHost();
		});
	}

private:
	void arrived()
	{
		char chunk[64 * 1024];
		while (refusing || inner->bytesToWrite() < k_gate_backlog) {
			const qint64 n = client->read(chunk, sizeof chunk);
			if (n <= 0)
				break;
			// A refused connection's rest is read and dropped.
			if (!refusing)
				pass(chunk, qsizetype(n));
		}
	}

	void pass(const char *bytes, qsizetype size)
	{
		qsizetype at = 0;
		while (at < size && !refusing) {
			if (bodyLeft > 0) {
				const qsizetype taken = qsizetype(std::min<qint64>(bodyLeft, size - at));
				inner->write(bytes + at, taken);
				bodyLeft -= taken;
				at += taken;
				continue;
			}
			// Blank lines between requests are no request, as for the server.
			if (head.isEmpty()) {
				while (at < size && (bytes[at] == '\r' || bytes[at] == '\n'))
					++at;
				if (at == size)
					break;
			}
			const qsizetype from = std::max<qsizetype>(0, head.size() - 3);
			head.append(bytes + at, size - at);
			at = size;
			const qsizetype end = headEnd(from);
			if (end < 0 || end > RequestGate::k_head_limit) {
				if (head.size() > RequestGate::k_head_limit)
					refuse(431, "the request's head is over 64 KiB");
				continue;
			}
			// What follows the head is its body, or the next request.
			at -= head.size() - end;
			head.truncate(end);
			judge();
			if (!refusing)
				inner->write(head);
			head.clear();
		}
	}

	// Where the head ends, after its empty line; -1 while it has none.
	qsizetype headEnd(qsizetype from) const
	{
		for (qsizetype i = head.indexOf('\n', from); i >= 0; i = head.indexOf('\n', i + 1)) {
			if (i + 1 < head.size() && head[i + 1] == '\n')
				return i + 2;
			if (i + 2 < head.size() && head[i + 1] == '\r' && head[i + 2] == '\n')
				return i + 3;
		}
		return -1;
	}

	void judge()
	{
		length = -1;
		QList<QByteArray> lines = head.split('\n');
		for (QByteArray &line : lines)
			if (line.endsWith('\r'))
				line.chop(1);
		const QList<QByteArray> first = lines.value(0).split(' ');
		if (first.size() != 3 || first[0].isEmpty() || !first[2].startsWith("HTTP/1."))
			return refuse(400, "the request line cannot be read");
		method = first[0];
		const QByteArray target = first[1];
		const qsizetype query = target.indexOf('?');
		path = query < 0 ? target : target.left(query);
		if (method == "CONNECT" || !target.startsWith('/'))
			return refuse(403, "the local back end reaches no other host");
		for (qsizetype i = 1; i < lines.size() && !lines[i].isEmpty(); ++i) {
			const QByteArray &line = lines[i];
			const qsizetype colon = line.indexOf(':');
			// A folded or nameless line would be framed otherwise by the server.
			if (colon <= 0 || line[0] == ' ' || line[0] == '\t' || line.left(colon).contains(' '))
				return refuse(400, "a header line cannot be read");
			const QByteArray name = line.left(colon).toLower();
			const QByteArray value = line.mid(colon + 1).trimmed();
			if (name == "transfer-encoding")
				return refuse(411, "a request body must state its length (Content-Length)");
			if (name != "content-length")
				continue;
			if (!gate_digits(value) || (length >= 0 && value.toLongLong() != length))
				return refuse(400, "the Content-Length cannot be read");
			length = value.toLongLong();
		}
		const qint64 limit = limitOf(path);
		if (length > limit)
			return refuse(413, QStringLiteral("the body of %1 bytes is over the %2 this request may have")
						   .arg(length)
						   .arg(limit)
						   .toUtf8());
		bodyLeft = std::max<qint64>(0, length);
	}

	void refuse(int status, const QByteArray &message)
	{
		refusing = true;
		refused({method, path, status, length});
		// The server hears no more of this connection, nor answers on it.
		disconnect(inner, nullptr, this, nullptr);
		inner->abort();
		const QByteArray body =
			QJsonDocument(QJsonObject{{"code", status}, {"message", QString::fromUtf8(message)}})
				.toJson(QJsonDocument::Compact);
		client->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + gate_reason(status) +
			      "\r\nContent-Type: application/json\r\nContent-Length: " +
			      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
		connect(client, &QTcpSocket::bytesWritten, this, &GatePassage::written);
		client->flush();
		written();
		// A client that goes on sending is cut after a while.
		QTimer::singleShot(RequestGate::k_drain_ms, this, [client = QPointer<QTcpSocket>(client)] {
			if (client)
				client->abort();
		});
	}

	// Once the answer is out, the end of sending tells the client so; what
	// it still sends is read, so that no reset loses the answer.
	void written()
	{
		if (shut || client->bytesToWrite() > 0)
			return;
		shut = true;
		::shutdown(int(client->socketDescriptor()), SHUT_WR);
	}

	QTcpSocket *client;
	QTcpSocket *inner;
	std::function<qint64(const QByteArray &)> limitOf;
	std::function<void(const RequestGate::Refusal &)> refused;
	QByteArray head;
	QByteArray method;
	QByteArray path;
	qint64 length = -1;
	qint64 bodyLeft = 0;
	bool refusing = false;
	bool shut = false;
};

} // namespace

RequestGate::RequestGate(std::function<qint64(const QByteArray &path)> limitOf,
			 std::function<void(const Refusal &)> refused, QObject *parent)
	: QTcpServer(parent), limitOf(std::move(limitOf)), refused(std::move(refused))
{
}

void RequestGate::incomingConnection(qintptr descriptor)
{
	auto *client = new QTcpSocket(this);
	int ends[2] = {-1, -1};
	if (!client->setSocketDescriptor(descriptor) ||
	    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) {
		delete client;
		return;
	}
	// The server's end is a connection of its own, which the gate feeds.
	auto *inner = new QTcpSocket;
	auto *served = new QTcpSocket(this);
	const bool innerTaken = inner->setSocketDescriptor(ends[0]);
	if (!innerTaken || !served->setSocketDescriptor(ends[1])) {
		// A socket that took its end closes it when deleted.
		if (!innerTaken)
			::close(ends[0]);
		::close(ends[1]);
		delete inner;
		delete served;
		delete client;
		return;
	}
	new GatePassage(client, inner, limitOf, refused);
	addPendingConnection(served);
}

} // namespace vto::backend
