#include "VTORemoteChatManage.h"
#include "RemoteChat/VTORemoteChatWebSocketServer.h"
#include "VTOLaboratoryManage.h"

#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>

#include <QJsonDocument>

namespace {

constexpr const char *k_remote_chat_module = "LaboratoryModule";
constexpr int k_max_chat_characters = 500;

} // namespace

VTORemoteChatManage *VTORemoteChatManage::instance()
{
	static VTORemoteChatManage manager;
	return &manager;
}

void VTORemoteChatManage::openRemoteChat()
{
	log_info(false, k_remote_chat_module, __FILE__, __LINE__, "remote chat requested; not available yet");
}

void VTORemoteChatManage::closeRemoteChat()
{
	log_info(false, k_remote_chat_module, __FILE__, __LINE__, "call close remote chat method");
}

QString VTORemoteChatManage::getCommonTermsPath() const
{
	return VTOLaboratoryManage::instance()->getLabUserFilePath(QStringLiteral("commonTerms.json"));
}

void VTORemoteChatManage::readCommonTerms(QJsonObject &terms) const
{
	const QString path = getCommonTermsPath();
	if (path.isEmpty() || !vto_read_json(terms, path))
		terms = QJsonObject();
}

bool VTORemoteChatManage::saveCommonTerms(const QJsonObject &terms) const
{
	const QString path = getCommonTermsPath();
	return !path.isEmpty() && vto_write_json(path, terms);
}

QJsonObject VTORemoteChatManage::chatPostBody(const QJsonObject &data)
{
	const QString message = data.value(QStringLiteral("message")).toString();
	if (message.isEmpty() || message.size() > k_max_chat_characters)
		return {};
	return QJsonObject{{QStringLiteral("message"), message},
			   {QStringLiteral("platform"), data.value(QStringLiteral("platform")).toString()}};
}

QJsonObject VTORemoteChatManage::noticePostBody(const QJsonObject &data, const QString &broadcastId)
{
	QJsonObject body = chatPostBody(data);
	if (!body.isEmpty())
		body.insert(QStringLiteral("broadcastId"), broadcastId);
	return body;
}

void VTORemoteChatManage::onClientTextMessage(VTORemoteChatWebSocketServer *relay, const QString &message)
{
	QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
	const QString type = object.value(QStringLiteral("type")).toString();
	if (type == QLatin1String("localChatMessageSend") && relay) {
		object.insert(QStringLiteral("type"), QStringLiteral("localChatMessage"));
		relay->sendTextMessageToAll(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented)));
		return;
	}
	if (type == QLatin1String("veltoChatMessageSend")) {
		const QJsonObject body = chatPostBody(object.value(QStringLiteral("data")).toObject());
		if (body.isEmpty()) {
			log_info(false, k_remote_chat_module, __FILE__, __LINE__,
				 "remote chat text refused: empty or longer than %d characters", k_max_chat_characters);
			return;
		}
		// TODO(VTORemoteChatManage): post the body to the running broadcast's services or as a shopping-live notice.
		log_info(false, k_remote_chat_module, __FILE__, __LINE__,
			 "remote chat text for the broadcast requested; not available yet");
	}
}
