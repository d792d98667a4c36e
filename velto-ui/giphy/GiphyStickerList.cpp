/*
 * Holds the sticker lists as one JSON object in memory and mirrors it to a file. LoadStickerFile
 * fills the object, AddRecentSticker and UpdateSearchHistory edit it, and the edits reach the disk
 * only through SaveStickerFile. Until a load has succeeded the object is empty, so the edits and
 * GetStickerList return false and change nothing. No lock guards the object, so calls have to come
 * from one thread at a time.
 */
#include "GiphyStickerList.h"

#include "log/log-wrappers.hpp"

#include <host-api/former-addresses.h>
#include <host-api/host-api.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

constexpr const char *k_module = "main/giphy-sticker";
const QString k_history = QStringLiteral("historyList");
const QString k_recent = QStringLiteral("recentList");
const QString k_recommend = QStringLiteral("recommendList");

void log_open_error(const QString &error)
{
	log_error(false, k_module, __FILE__, __LINE__, "Could not open Giphy sticker json file for writing: %s\n",
		  error.toLocal8Bit().constData());
}

} // namespace

GiphyStickerList::GiphyStickerList()
	: GiphyStickerList(vto_get_user_path(QStringLiteral("VeltoCast/sticker/sticker.json")))
{
}

GiphyStickerList::GiphyStickerList(const QString &path) : path(path) {}

QJsonObject GiphyStickerList::freshLists()
{
	return {{k_history, QJsonArray()}, {k_recommend, QJsonArray()}, {k_recent, QJsonArray()}};
}

bool GiphyStickerList::EnsureStickerFile()
{
	QDir().mkpath(QFileInfo(path).absolutePath());
	QFile file(path);
	// ReadWrite creates a missing file and, unlike WriteOnly, does not cut an existing one to
	// nothing.
	if (!file.open(QIODevice::ReadWrite)) {
		log_open_error(file.errorString());
		return false;
	}
	if (file.readAll().isEmpty())
		file.write(QJsonDocument(freshLists()).toJson(QJsonDocument::Indented));
	file.close();
	return true;
}

void GiphyStickerList::LoadStickerFile()
{
	if (!EnsureStickerFile())
		return;
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
		log_open_error(file.errorString());
		return;
	}
	QJsonParseError error;
	const QJsonDocument parsed = QJsonDocument::fromJson(file.readAll(), &error);
	file.close();
	if (error.error == QJsonParseError::NoError && parsed.isObject()) {
		// The recent stickers' addresses may be the back end's of an earlier run.
		document = vto::settings::withCurrentAddresses(parsed.object()).toObject();
		// A list missing from a file that parses would stop its recording for good.
		bool foreign = false;
		for (const QString &key : {k_history, k_recommend, k_recent}) {
			if (document.value(key).isArray())
				continue;
			// Tells a list that is absent from one of the wrong type. An absent key just gets an
			// empty array; a file with "recentList": 5 also gets a backup, because the 5 is lost
			// at the next save.
			foreign = foreign || document.contains(key);
			document.insert(key, QJsonArray());
		}
		// The copy can still be made here: only the object in memory has changed, the file holds
		// the old content.
		if (foreign)
			keepBackup(
				QStringLiteral("holds something else where a list belongs; that list starts afresh"));
		return;
	}
	const QString why = error.error == QJsonParseError::NoError
				    ? QStringLiteral("holds no object")
				    : QStringLiteral("unreadable (%1)").arg(error.errorString());
	keepBackup(why + QStringLiteral("; lists started afresh"));
	document = freshLists();
}

void GiphyStickerList::keepBackup(const QString &why)
{
	// Nothing the user had is written over: the old file stays beside.
	const QString backup = path + QStringLiteral(".bad");
	// QFile::copy does not overwrite, so an older backup has to go first; one backup at most is
	// kept.
	QFile::remove(backup);
	if (!QFile::copy(path, backup))
		log_error(false, k_module, __FILE__, __LINE__, "Giphy sticker json file %s; no backup made",
			  why.toUtf8().constData());
	else
		log_warn(false, k_module, __FILE__, __LINE__, "Giphy sticker json file %s; kept as sticker.json.bad",
			 why.toUtf8().constData());
}

bool GiphyStickerList::SaveStickerFile()
{
	QDir().mkpath(QFileInfo(path).absolutePath());
	// Written beside and renamed: a shorter text leaves nothing of the old.
	QSaveFile file(path);
	if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
		log_open_error(file.errorString());
		return false;
	}
	file.write(QJsonDocument(document).toJson(QJsonDocument::Indented));
	// commit also fails when an earlier write did, and then the previous file stays as it was.
	if (!file.commit()) {
		log_open_error(file.errorString());
		return false;
	}
	return true;
}

bool GiphyStickerList::AddRecentSticker(const GiphyData &data)
{
	if (!document.value(k_recent).isArray())
		return false;
	// A working copy: QJsonArray is a value, so the change counts only once it is inserted back
	// below.
	QJsonArray recent = document.value(k_recent).toArray();
	// A longer hand-edited list shrinks by one per sticker applied.
	const qsizetype bound = std::max<qsizetype>(k_recent_max, recent.size() - 1);
	for (int i = 0; i < recent.size(); ++i) {
		if (recent.at(i).toObject().value("id").toString() == data.id) {
			recent.removeAt(i);
			break;
		}
	}
	recent.prepend(data.toJson());
	while (recent.size() > bound)
		recent.removeLast();
	document.insert(k_recent, recent);
	return true;
}

bool GiphyStickerList::UpdateSearchHistory(const QString &word, bool remove)
{
	if (!document.value(k_history).isArray())
		return false;
	QJsonArray history = document.value(k_history).toArray();
	// Stays null when the word is not in the list; isObject below then picks a new entry.
	QJsonValue found;
	for (int i = 0; i < history.size(); ++i) {
		if (history.at(i).toObject().value("content").toString() == word) {
			// The whole entry is taken, so members other than "content" survive the move to the
			// front.
			found = history.takeAt(i);
			break;
		}
	}
	if (!remove)
		history.prepend(found.isObject() ? found : QJsonObject{{"content", word}});
	// Runs on removal too, so a longer list read from the file is also cut to the maximum then.
	while (history.size() > k_history_max)
		history.removeLast();
	document.insert(k_history, history);
	return true;
}

bool GiphyStickerList::GetStickerList(const QString &key, QJsonArray &array) const
{
	if (!document.value(key).isArray())
		return false;
	array = document.value(key).toArray();
	return true;
}
