/*
 * Searches a folder tree breadth-first for a file by base name, using a queue of folders still to
 * be listed. A folder's subfolders join the end of the queue only after its own files have been
 * compared, so a shallower match wins. Links are passed over, which also keeps the walk free of
 * cycles.
 */
#include "libbasekit/find-named-file.h"

#include <QDir>
#include <QFileInfo>
#include <QQueue>

QString vto_find_subdir_contains_spec_filename(const QString &folder, const QString &word, Qt::CaseSensitivity cs)
{
	if (folder.isEmpty() || word.isEmpty())
		return {};
	const QFileInfo root(folder);
	if (!root.isDir() || root.isSymLink())
		return {};
	QQueue<QString> pending;
	pending.enqueue(root.absoluteFilePath());
	while (!pending.isEmpty()) {
		const QDir dir(pending.dequeue());
		const QFileInfoList entries = dir.entryInfoList(
			QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
		QStringList subdirs;
		for (const QFileInfo &entry : entries) {
			if (entry.isSymLink())
				continue;
			if (entry.isDir()) {
				subdirs.append(entry.absoluteFilePath());
				continue;
			}
			if (!entry.isFile())
				continue;
			const QString name = entry.fileName();
			// Cut at the first dot: "icon.tar.gz" compares as "icon", and ".icon" as an empty
			// name, which matches no word.
			const qsizetype dot = name.indexOf(QLatin1Char('.'));
			if (QString::compare(dot < 0 ? name : name.left(dot), word, cs) == 0)
				return entry.absoluteFilePath();
		}
		for (const QString &sub : subdirs)
			pending.enqueue(sub);
	}
	return {};
}
