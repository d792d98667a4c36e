/*
 * Matches a request against the log-out and sign-out paths under both route prefixes and, for a
 * POST, hands its cookie header to the accounts and turns their answer into a scripted reply.
 */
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

std::optional<ScriptedReply> sessionEndAnswer(const ReceivedRequest &r, EmailAccounts &accounts)
{
	bool ours = false;
	for (bool dev : {false, true})
		ours = ours || r.path == Backend::logoutPath(dev) || r.path == Backend::signoutPath(dev);
	if (!ours || r.method != QLatin1String("POST"))
		return std::nullopt;
	const AccountAnswer ended = accounts.logOut(r.headers.value(QStringLiteral("cookie")));
	// A 401 gets a fixed body here, whatever the accounts put in theirs; any other status goes out
	// with the accounts' own body.
	if (ended.status == 401)
		return ScriptedReply{401, logout_body({{"code", 11001}, {"message", "no valid session"}})};
	return ScriptedReply{ended.status, logout_body(ended.body)};
}

} // namespace vto::backend
