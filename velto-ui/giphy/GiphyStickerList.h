#pragma once
// The Giphy picker's memory between runs: the stickers applied most
// recently and the words searched, in one JSON file of the user's folder
// ("VeltoCast/sticker/sticker.json"). Loaded once, changed in memory, saved
// when the main window closes.

#include "GiphyTypes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class GiphyStickerList {
public:
	static constexpr int k_recent_max = 24;
	static constexpr int k_history_max = 50;

	// The file in the user's folder, or path.
	GiphyStickerList();
	explicit GiphyStickerList(const QString &path);

	QString FilePath() const { return path; }
	// Makes the folder and, when missing or empty, a file of three empty lists.
	bool EnsureStickerFile();
	// A file that does not parse is kept beside as "<name>.bad" and fresh
	// lists are started.
	void LoadStickerFile();
	// Replaces the file whole; false when it could not be written.
	bool SaveStickerFile();

	// Moves the sticker first (the same id once), at most 24 added.
	bool AddRecentSticker(const GiphyData &data);
	// Moves the word first, or with remove takes it out; at most 50 words.
	bool UpdateSearchHistory(const QString &word, bool remove);
	bool GetStickerList(const QString &key, QJsonArray &array) const;

	const QJsonObject &Document() const { return document; }

private:
	static QJsonObject freshLists();
	// Copies the file beside as sticker.json.bad before its content is dropped.
	void keepBackup(const QString &why);

	QString path;
	QJsonObject document;
};
