#pragma once
// Where the local back end keeps what its users make: one owner-only folder
// ($XDG_DATA_HOME/VeltoCast/local-backend by default), one JSON file a kind
// of record. Each file is written whole through a temporary file beside it,
// synced and renamed over it, so that a kill at any moment leaves either the
// previous state or the new one, never a part of a file.
//
// One back end works on a folder at a time: it holds the folder's lock while
// it runs, and a second one on the same folder is refused (its answers would
// be written over by the first's, and the user's records lost).

#include <QByteArray>
#include <QString>

namespace vto::backend {

// Writes bytes to path through a temporary file in path's folder, owner-only
// (set again before the rename, whatever the folder's defaults), synced to
// disk, then renamed over path, and the folder synced so that the rename
// lasts. False (with why) when any step fails; path is then as it was.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *why = nullptr);

class DataFolder {
public:
	// "$XDG_DATA_HOME/VeltoCast/local-backend", with "~/.local/share" when
	// the variable is unset.
	static QString defaultPath();

	DataFolder() = default;
	~DataFolder();
	DataFolder(const DataFolder &) = delete;
	DataFolder &operator=(const DataFolder &) = delete;

	// Makes the folder (owner-only), takes its lock and removes the
	// temporary files a killed back end left in it. False (with why) when it
	// cannot be made or locked, or another back end holds it.
	bool open(const QString &path, QString *why = nullptr);
	bool isOpen() const { return lockFd >= 0; }
	QString path() const { return folder; }
	// A file of the folder by its plain name.
	QString filePath(const QString &name) const;

private:
	QString folder;
	int lockFd = -1;
};

} // namespace vto::backend
