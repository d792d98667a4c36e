/*
 * Keeps numbered JSON records for each account and answers the HTTP routes that list, add, replace
 * and delete them; a separate v1 list can only be read over HTTP and is set through setV1Items.
 * answer works under the mutex: it changes the maps in memory, then its helper kept saves the
 * whole store and undoes the change if that fails. useFile chooses and loads the file; with an
 * empty path the store lives in memory only. toJson, fromJson and save take no lock, so their
 * callers hold the mutex.
 */
#include "velto-backend/destinations.h"
#include "velto-backend/data-folder.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutexLocker>

#include <algorithm>

namespace vto::backend {

namespace {

constexpr const char *k_seq = "customUserDataSeq";
constexpr const char *k_data = "customData";
constexpr int k_destinations_version = 1;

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
	// An empty list here would look as if the user had no destinations, so an unreadable store
	// answers with an error instead.
	if (!readable)
		return error(500, 500, "the destinations cannot be read");
	if (path == v1Path()) {
		if (method != QLatin1String("GET"))
			return error(405, 405, "method not allowed");
		return Answer{200, compact(v1.value(account))};
	}
	// The state before the request, both for the lookups below and for undoing a change that
	// cannot be saved.
	const QMap<int, QJsonObject> before = v2.value(account);
	const int seqBefore = nextSeq;
	// What the file does not hold is not answered as done.
	const auto kept = [&](Answer done) {
		if (save())
			return done;
		// An account that had nothing loses its entry again; left in place, it would show up in
		// toJson with an empty list.
		if (before.isEmpty())
			v2.remove(account);
		else
			v2.insert(account, before);
		nextSeq = seqBefore;
		return error(500, 500, "the destination cannot be kept");
	};
	if (list) {
		if (method == QLatin1String("GET")) {
			QJsonArray items;
			for (auto it = before.cbegin(); it != before.cend(); ++it)
				items.append(QJsonObject{{k_seq, it.key()}, {k_data, it.value()}});
			return Answer{200, compact(items)};
		}
		if (method != QLatin1String("POST"))
			return error(405, 405, "method not allowed");
		const std::optional<QJsonObject> data = custom_data(body);
		if (!data)
			return error(400, 400, "customData must be an object");
		// The limit is tested before a number is taken. The message spells it out as 100 and has
		// to change together with k_max_per_account.
		if (before.size() >= k_max_per_account)
			return error(400, 400, "an account keeps at most 100 custom destinations: delete one first");
		// One counter serves the accounts together: if one account gets 7, the next record of
		// another gets 8. A deleted number is not given out again.
		const int seq = nextSeq++;
		v2[account].insert(seq, *data);
		return kept(Answer{200, compact(QJsonObject{{k_seq, seq}, {k_data, *data}})});
	}

	bool isNumber = false;
	// The 1 skips the slash: /12 at the end gives 12, while /abc or /12/x fails to parse and
	// answers 404. Looking in before also gives 404 for a number that belongs to another account.
	const int seq = path.mid(v2Path().size() + 1).toInt(&isNumber);
	if (!isNumber || !before.contains(seq))
		return error(404, 404, "no such destination");
	if (method == QLatin1String("DELETE")) {
		v2[account].remove(seq);
		if (v2[account].isEmpty())
			v2.remove(account);
		return kept(Answer{200, compact(QJsonObject{{"code", 0}})});
	}
	if (method != QLatin1String("PUT"))
		return error(405, 405, "method not allowed");
	const std::optional<QJsonObject> data = custom_data(body);
	if (!data)
		return error(400, 400, "customData must be an object");
	v2[account].insert(seq, *data);
	return kept(Answer{200, compact(QJsonObject{{k_data, *data}})});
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
	save();
}

void Destinations::clear()
{
	// nextSeq is left alone, so numbers given out before the clearing do not come back.
	QMutexLocker lock(&mutex);
	v1.clear();
	v2.clear();
	save();
}

QString Destinations::filePath() const
{
	QMutexLocker lock(&mutex);
	return path;
}

QJsonObject Destinations::toJson() const
{
	QJsonArray accounts;
	// Joins the names of both maps, since an account may have only one of the two lists, and sorts
	// them so that equal contents give an equal file.
	QStringList names = v1.keys();
	for (const QString &name : v2.keys())
		if (!names.contains(name))
			names.append(name);
	names.sort();
	for (const QString &name : names) {
		QJsonArray items;
		const QMap<int, QJsonObject> mine = v2.value(name);
		for (auto it = mine.cbegin(); it != mine.cend(); ++it)
			items.append(QJsonObject{{k_seq, it.key()}, {k_data, it.value()}});
		QJsonObject entry{{"account", name}, {"v2", items}};
		if (v1.contains(name))
			entry.insert("v1", v1.value(name));
		accounts.append(entry);
	}
	return {{"version", k_destinations_version}, {"nextSeq", nextSeq}, {"accounts", accounts}};
}

bool Destinations::fromJson(const QJsonObject &document)
{
	if (document.value("version").toInt() != k_destinations_version || !document.value("accounts").isArray() ||
	    !document.value("nextSeq").isDouble())
		return false;
	QMap<QString, QJsonArray> readV1;
	QMap<QString, QMap<int, QJsonObject>> readV2;
	// Starts one below the first number, so a store without records counts from k_first_seq at the
	// least. If the largest number read is 9 and the file says nextSeq 4, counting goes on at 10.
	int highest = k_first_seq - 1;
	for (const QJsonValue &value : document.value("accounts").toArray()) {
		const QJsonObject entry = value.toObject();
		const QString name = entry.value("account").toString();
		if (name.isEmpty() || !entry.value("v2").isArray() || readV2.contains(name) ||
		    (entry.contains("v1") && !entry.value("v1").isArray()))
			return false;
		if (entry.contains("v1"))
			readV1.insert(name, entry.value("v1").toArray());
		QMap<int, QJsonObject> &mine = readV2[name];
		for (const QJsonValue &itemValue : entry.value("v2").toArray()) {
			const QJsonObject item = itemValue.toObject();
			const int seq = item.value(k_seq).toInt();
			if (seq < k_first_seq || !item.value(k_data).isObject() || mine.contains(seq))
				return false;
			mine.insert(seq, item.value(k_data).toObject());
			highest = std::max(highest, seq);
		}
		if (mine.isEmpty())
			readV2.remove(name);
	}
	// The members change only after the whole document has passed, so a refused file leaves no
	// half-read state.
	v1 = readV1;
	v2 = readV2;
	// Never a number handed out before, whatever the file says.
	nextSeq = std::max(document.value("nextSeq").toInt(), highest + 1);
	return true;
}

bool Destinations::useFile(const QString &file, QString *why)
{
	QMutexLocker lock(&mutex);
	path = file;
	readable = true;
	v1.clear();
	v2.clear();
	nextSeq = k_first_seq;
	// A file that does not exist yet is a new, empty store, not an error.
	if (path.isEmpty() || !QFileInfo::exists(path))
		return true;
	QFile in(path);
	QJsonParseError parseError{};
	QJsonDocument document;
	if (in.open(QIODevice::ReadOnly))
		document = QJsonDocument::fromJson(in.readAll(), &parseError);
	if (in.isOpen() && parseError.error == QJsonParseError::NoError && document.isObject() &&
	    fromJson(document.object()))
		return true;
	// Whatever it holds is the user's: not written over, not taken as none.
	readable = false;
	v1.clear();
	v2.clear();
	if (why)
		*why = QStringLiteral("%1 is not a destination store of this version").arg(path);
	return false;
}

bool Destinations::save() const
{
	if (path.isEmpty())
		return true;
	// Refusing here keeps the file that could not be read as it is. answer turns such requests
	// away earlier, but setV1Items and clear come this far.
	if (!readable)
		return false;
	return writeFileAtomically(path, QJsonDocument(toJson()).toJson(QJsonDocument::Indented));
}

} // namespace vto::backend
