#pragma once
// The local back end's custom streaming destinations (RTMP, SRT, RIST), kept
// per account. The older list (v1) is only read: a test or a first run seeds
// it. The newer one (v2) is listed, added to, modified and deleted; each item
// is {"customUserDataSeq": <number>, "customData": {...}}.
//
// With a file they outlive the process: each change is written whole (see
// writeFileAtomically) before it is answered, and a change that cannot be
// written is undone and refused, so that an answered change is never lost.
// The file holds the stream keys: it is owner-only, and nothing of it is
// logged.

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
	static constexpr int k_first_seq = 1001;
	// The custom destinations one account keeps at most; a further one is refused.
	static constexpr int k_max_per_account = 100;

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
	// sign-in). While the file cannot be read every answer is 500: an empty
	// list would make the studio drop the channels it shows.
	std::optional<Answer> answer(const QString &method, const QString &path, const QByteArray &body,
				     const QString &account);

	// Keeps the destinations in this file from now on, read first (a
	// missing file is none). False (with why) when it exists but is no
	// store of this version: it is then left as it is, and every request is
	// answered 500 until another file is used.
	bool useFile(const QString &path, QString *why = nullptr);
	QString filePath() const;

	QJsonArray v2Items(const QString &account) const;
	void setV1Items(const QString &account, const QJsonArray &items);
	void clear();

private:
	QJsonObject toJson() const;
	bool fromJson(const QJsonObject &document);
	// Writes the file (when there is one); false when it could not be.
	bool save() const;

	mutable QMutex mutex;
	QString path;
	bool readable = true;
	QMap<QString, QJsonArray> v1;
	// Per account: seq -> customData, in the order added.
	QMap<QString, QMap<int, QJsonObject>> v2;
	int nextSeq = k_first_seq;
};

} // namespace vto::backend
