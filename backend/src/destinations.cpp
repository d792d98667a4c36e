#include "velto-backend/destinations.h"

#include <QJsonDocument>
#include <QMutexLocker>

namespace vto::backend {

namespace {

constexpr const char *k_seq = "customUserDataSeq";
constexpr const char *k_data = "customData";

QByteArray compact(const QJsonObject &object)
{
	return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray compact(const QJsonArray &array)
{
	return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

Destinations::Answer error(int status, int code, const char *message)
{
	return {status, compact(QJsonObject{{"code", code}, {"message", message}})};
}

// The record of a request body; nullopt when the body carries none.
std::optional<QJsonObject> custom_data(const QByteArray &body)
{
	const QJsonDocument document = QJsonDocument::fromJson(body);
	if (!document.isObject() || !document.object().value(k_data).isObject())
		return std::nullopt;
	return document.object().value(k_data).toObject();
}

} // namespace

QString Destinations::v1Path()
{
	return QStringLiteral("/velto_pc/velto-user-api/v1/rtmp");
}

QString Destinations::v2Path()
{
	return QStringLiteral("/velto_pc/velto-user-api/v2/rtmp");
}

QString Destinations::v2ItemPath(int seq)
{
	return v2Path() + QLatin1Char('/') + QString::number(seq);
}

std::optional<Destinations::Answer> Destinations::answer(const QString &method, const QString &path,
							 const QByteArray &body, const QString &account)
{
	const bool list = path == v1Path() || path == v2Path();
	const bool item = path.startsWith(v2Path() + QLatin1Char('/'));
	if (!list && !item)
		return std::nullopt;
	if (account.isEmpty())
		return error(401, 11001, "no valid session");

	QMutexLocker lock(&mutex);
	if (path == v1Path()) {
		if (method != QLatin1String("GET"))
			return error(405, 405, "method not allowed");
		return Answer{200, compact(v1.value(account))};
	}
	QMap<int, QJsonObject> &mine = v2[account];
	if (list) {
		if (method == QLatin1String("GET")) {
			QJsonArray items;
			for (auto it = mine.cbegin(); it != mine.cend(); ++it)
				items.append(QJsonObject{{k_seq, it.key()}, {k_data, it.value()}});
			return Answer{200, compact(items)};
		}
		if (method != QLatin1String("POST"))
			return error(405, 405, "method not allowed");
		const std::optional<QJsonObject> data = custom_data(body);
		if (!data)
			return error(400, 400, "customData must be an object");
		const int seq = nextSeq++;
		mine.insert(seq, *data);
		return Answer{200, compact(QJsonObject{{k_seq, seq}, {k_data, *data}})};
	}

	bool isNumber = false;
	const int seq = path.mid(v2Path().size() + 1).toInt(&isNumber);
	if (!isNumber || !mine.contains(seq))
		return error(404, 404, "no such destination");
	if (method == QLatin1String("DELETE")) {
		mine.remove(seq);
		return Answer{200, compact(QJsonObject{{"code", 0}})};
	}
	if (method != QLatin1String("PUT"))
		return error(405, 405, "method not allowed");
	const std::optional<QJsonObject> data = custom_data(body);
	if (!data)
		return error(400, 400, "customData must be an object");
	mine.insert(seq, *data);
	return Answer{200, compact(QJsonObject{{k_data, *data}})};
}

QString Destinations::sessionKey(const QByteArray &cookieHeader)
{
	for (const QByteArray &part : cookieHeader.split(';')) {
		const QByteArray pair = part.trimmed();
		if (pair.startsWith("QUIB_SES=") && pair.size() > 9)
			return QStringLiteral("session:") + QString::fromUtf8(pair.mid(9));
	}
	return {};
}

QJsonArray Destinations::v2Items(const QString &account) const
{
	QMutexLocker lock(&mutex);
	QJsonArray items;
	const QMap<int, QJsonObject> mine = v2.value(account);
	for (auto it = mine.cbegin(); it != mine.cend(); ++it)
		items.append(QJsonObject{{k_seq, it.key()}, {k_data, it.value()}});
	return items;
}

void Destinations::setV1Items(const QString &account, const QJsonArray &items)
{
	QMutexLocker lock(&mutex);
	v1.insert(account, items);
}

void Destinations::clear()
{
	QMutexLocker lock(&mutex);
	v1.clear();
	v2.clear();
}

} // namespace vto::backend
