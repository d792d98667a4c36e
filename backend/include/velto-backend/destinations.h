#pragma once
// The local back end's custom streaming destinations (RTMP, SRT, RIST), kept
// per account in memory. The older list (v1) is only read: a test or a
// first run seeds it. The newer one (v2) is listed, added to, modified and
// deleted; each item is {"customUserDataSeq": <number>, "customData": {...}}.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QString>

#include <optional>

namespace vto::backend {

class Destinations {
public:
	// GET: the older list of the account, a JSON array.
	static QString v1Path();
	// GET: the list; POST {"customData"}: a new item, answered with it.
	static QString v2Path();
	// PUT {"customData"} and DELETE of v2Path() + "/<seq>".
	static QString v2ItemPath(int seq);

	struct Answer {
		int status = 200;
		QByteArray body;
	};
	// The answer to a request of these paths, nullopt for another path.
	// account is whom the request's session belongs to; empty when it
	// names none (401 {"code": 11001}, as the back end says of an expired
	// sign-in).
	std::optional<Answer> answer(const QString &method, const QString &path, const QByteArray &body,
				     const QString &account);

	// Whom a "Cookie" header's session names when no account of the e-mail
	// store holds it: the "QUIB_SES" value itself, as the live paths accept
	// any; empty without one.
	static QString sessionKey(const QByteArray &cookieHeader);

	QJsonArray v2Items(const QString &account) const;
	void setV1Items(const QString &account, const QJsonArray &items);
	void clear();

private:
	mutable QMutex mutex;
	QMap<QString, QJsonArray> v1;
	// Per account: seq -> customData, in the order added.
	QMap<QString, QMap<int, QJsonObject>> v2;
	int nextSeq = 1001;
};

} // namespace vto::backend
