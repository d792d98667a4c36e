/*
 * Keeps a small JSON note of the recordings now running, with the id of the process that wrote it.
 * One function rewrites or removes the note as recordings start and stop; the other collects it in
 * a later run. The process id tells a leftover note from a current one.
 */
#include "cut-recordings.hpp"

#include "config-paths.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <unistd.h>

namespace {

constexpr const char *k_note = "VeltoCast/recordings-in-progress.json";
// A note is a few paths; anything larger is not one.
constexpr qint64 k_max_note_bytes = 64 * 1024;

QString note_path()
{
	return QString::fromStdString(config_path_string(k_note));
}

} // namespace

void note_recordings_in_progress(const QStringList &files)
{
	const QString path = note_path();
	if (path.isEmpty())
		return;
	if (files.isEmpty()) {
		QFile::remove(path);
		return;
	}
	const QJsonObject note{{QStringLiteral("pid"), qint64(::getpid())},
			       {QStringLiteral("recordings"), QJsonArray::fromStringList(files)}};
	QDir().mkpath(QFileInfo(path).path());
	// Whole or not at all: a kill may come while it is written.
	QSaveFile file(path);
	if (file.open(QIODevice::WriteOnly))
		file.write(QJsonDocument(note).toJson(QJsonDocument::Compact));
	file.commit();
}

QStringList take_cut_recordings()
{
	const QString path = note_path();
	QFile file(path);
	if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > k_max_note_bytes)
		return {};
	const QJsonObject note = QJsonDocument::fromJson(file.readAll()).object();
	file.close();
	// A damaged note parses to an empty object whose pid reads as 0. It therefore passes this
	// check, is removed and yields no files.
	if (note.value(QStringLiteral("pid")).toInteger() == qint64(::getpid()))
		return {};
	// Removed once read, so a cut recording is reported one time only.
	QFile::remove(path);
	QStringList cut;
	for (const QJsonValue &value : note.value(QStringLiteral("recordings")).toArray()) {
		const QString recording = value.toString();
		if (!recording.isEmpty() && QFileInfo(recording).isFile())
			cut << recording;
	}
	return cut;
}
