#include "web-chat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace vto::backend {
namespace {

ScriptedReply json_reply(int status, int code, const char *message)
{
	return {status,
		QJsonDocument(QJsonObject{{"code", code}, {"message", message}}).toJson(QJsonDocument::Compact)};
}

// Each written line names its service, the service's live and the text.
bool valid_message(const QJsonValue &value)
{
	const QJsonObject message = value.toObject();
	return !message.value("platform").toString().isEmpty() && message.value("simulcastSeq").isDouble() &&
	       message.value("message").isString();
}

} // namespace

std::optional<ScriptedReply> web_chat_answer(const ReceivedRequest &r, const QString &account)
{
	static const QRegularExpression path(QStringLiteral("^/chat/([1-9][0-9]*)/write$"));
	if (!path.match(r.path).hasMatch())
		return std::nullopt;
	if (r.method != QLatin1String("PUT"))
		return json_reply(405, 405, "PUT only");
	// The page writes as the signed-in user: no session, no chat.
	if (account.isEmpty())
		return json_reply(401, 11001, "no valid session");
	const QJsonValue messages = r.json.value("messages");
	if (!messages.isArray())
		return json_reply(400, 400, "messages must be an array");
	for (const QJsonValue &value : messages.toArray())
		if (!valid_message(value))
			return json_reply(400, 400, "a message lacks platform, simulcastSeq or message");
	return json_reply(200, 0, "ok");
}

} // namespace vto::backend
