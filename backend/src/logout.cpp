#include "logout.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vto::backend {

namespace {

QString auth_route(bool dev, const char *route)
{
	return (dev ? QStringLiteral("/velto_pc/auth-api") : QStringLiteral("/velto_pc/velto-auth-api")) +
	       QLatin1String(route);
}

QByteArray session_of(const QByteArray &cookieHeader)
{
	for (const QByteArray &part : cookieHeader.split(';')) {
		const QByteArray pair = part.trimmed();
		if (pair.startsWith("QUIB_SES="))
			return pair.mid(9);
	}
	return {};
}

QByteArray logout_body(const QJsonObject &object)
{
	return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

QString Backend::logoutPath(bool dev)
{
	return auth_route(dev, "/auth/logout");
}

QString Backend::signoutPath(bool dev)
{
	return auth_route(dev, "/auth/signout");
}

std::optional<ScriptedReply> sessionEndAnswer(const ReceivedRequest &r)
{
	bool ours = false;
	for (bool dev : {false, true})
		ours = ours || r.path == Backend::logoutPath(dev) || r.path == Backend::signoutPath(dev);
	if (!ours || r.method != QLatin1String("POST"))
		return std::nullopt;
	if (session_of(r.headers.value(QStringLiteral("cookie"))).isEmpty())
		return ScriptedReply{401, logout_body({{"code", 11001}, {"message", "QUIB_SES is missing"}})};
	return ScriptedReply{200, logout_body({{"code", 0}, {"message", "ok"}})};
}

} // namespace vto::backend
