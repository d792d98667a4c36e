#pragma once
// Length-prefixed JSON messages on a local socket.

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QtEndian>

namespace vto::ipc::detail {

constexpr const char *k_server_variable = "VTO_IPC_SERVER";
constexpr const char *k_token_variable = "VTO_IPC_TOKEN";
// Bigger messages are refused: the peer is confused or hostile.
constexpr quint32 k_max_message = 16u << 20;

inline void send(QLocalSocket *socket, const QJsonObject &message)
{
	const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
	char length[4];
	qToBigEndian<quint32>(quint32(body.size()), length);
	socket->write(length, 4);
	socket->write(body);
}

// Takes the complete messages from buffer; false once it holds garbage.
inline bool take(QByteArray &buffer, QList<QJsonObject> &messages)
{
	while (buffer.size() >= 4) {
		const quint32 length = qFromBigEndian<quint32>(buffer.constData());
		if (length > k_max_message)
			return false;
		if (buffer.size() < qsizetype(4 + length))
			break;
		const QJsonDocument document = QJsonDocument::fromJson(buffer.mid(4, length));
		buffer.remove(0, 4 + length);
		if (!document.isObject())
			return false;
		messages.append(document.object());
	}
	return true;
}

} // namespace vto::ipc::detail
