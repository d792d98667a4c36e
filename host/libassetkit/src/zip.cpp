/*
 * Packs a folder's files and subfolders into a zip archive that takes its final name only once
 * complete. zip() collects and sorts the relative paths, adds folders and then files to an archive
 * beside the target, and renames it at the end. libzip reads the files during zip_close(), so they
 * must stay in place until then, and read errors surface there. While the handle is open, failures
 * go through discard(); a successful close frees it, so later ones call zip_failed() directly.
 */
#include "libassetkit/assetkit.h"

#include <libjournal/journal.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vto::rsm {

namespace {

constexpr const char *k_module = "libassetkit";

bool zip_failed(QString *error, const QString &text)
{
	if (error)
		*error = text;
	const QByteArray line = text.toUtf8();
	vto_warn(false, k_module, __FILE__, __LINE__, 1, "zip failed: %s", line.constData());
	return false;
}

} // namespace

bool zip(const QString &folder, const QString &zipFile, QString *error)
{
	const QFileInfo root(folder);
	if (folder.isEmpty() || !root.isDir() || root.isSymLink())
		return zip_failed(error, QStringLiteral("%1 is no folder").arg(folder));
	if (zipFile.isEmpty())
		return zip_failed(error, QStringLiteral("no archive path"));
	const QString base = QDir(folder).absolutePath();
	const QString target = QFileInfo(zipFile).absoluteFilePath();
	// The slash keeps siblings apart: for the folder /d/a, /d/a/x.zip is refused and /d/ab.zip is
	// not. An archive inside would pack its own older copy.
	if (target.startsWith(base + QLatin1Char('/')))
		return zip_failed(error, QStringLiteral("the archive would lie inside the folder it holds"));
	if (!QDir().mkpath(QFileInfo(target).absolutePath()))
		return zip_failed(error, QStringLiteral("%1: folder not made").arg(QFileInfo(target).absolutePath()));

	// Written beside the target and renamed over it once complete, so an
	// older archive of that name survives a failure.
	const QString partial = target + QStringLiteral(".") +
				QUuid::createUuid().toString(QUuid::WithoutBraces).left(8) + QStringLiteral(".part");
	int code = 0;
	zip_t *archive = zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
	if (!archive) {
		zip_error_t why;
		zip_error_init_with_code(&why, code);
		const QString text = QStringLiteral("%1: %2").arg(target, QString::fromUtf8(zip_error_strerror(&why)));
		zip_error_fini(&why);
		return zip_failed(error, text);
	}
	// Callers build the text from the archive's error before this frees the handle, which must not
	// be used afterwards.
	auto discard = [&](const QString &text) {
		zip_discard(archive);
		QFile::remove(partial);
		return zip_failed(error, text);
	};

	// Links are left out: what they point at is not the folder's.
	QDirIterator it(base, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
			QDirIterator::Subdirectories);
	QStringList files;
	QStringList dirs;
	while (it.hasNext()) {
		it.next();
		const QFileInfo info = it.fileInfo();
		if (info.isSymLink())
			continue;
		const QString relative = QDir(base).relativeFilePath(info.filePath());
		bool underLink = false;
		// Tests the folders between the entry and base: for base /d and the file /d/a/b/f these
		// are /d/a/b and /d/a.
		for (QString up = QFileInfo(info.filePath()).path(); up.length() > base.length();
		     up = QFileInfo(up).path()) {
			if (QFileInfo(up).isSymLink()) {
				underLink = true;
				break;
			}
		}
		if (underLink)
			continue;
		// Sockets, pipes and devices match neither test and are left out.
		if (info.isDir())
			dirs.append(relative);
		else if (info.isFile())
			files.append(relative);
	}
	// Directories are read in no fixed order; sorting gives the same names the same entry order.
	dirs.sort();
	files.sort();
	for (const QString &dir : dirs) {
		// Folders get entries of their own, so that empty ones are kept.
		if (zip_dir_add(archive, dir.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
			return discard(QStringLiteral("%1: %2").arg(dir, QString::fromUtf8(zip_strerror(archive))));
	}
	for (const QString &file : files) {
		const QByteArray path = QFile::encodeName(base + QLatin1Char('/') + file);
		zip_source_t *source = zip_source_file(archive, path.constData(), 0, -1);
		if (!source)
			return discard(QStringLiteral("%1: %2").arg(file, QString::fromUtf8(zip_strerror(archive))));
		if (zip_file_add(archive, file.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
			// The archive takes over the source only when the add succeeds.
			zip_source_free(source);
			return discard(QStringLiteral("%1: %2").arg(file, QString::fromUtf8(zip_strerror(archive))));
		}
	}
	// A failed close leaves the handle open, so discard() still has to free it.
	if (zip_close(archive) < 0) {
		const QString text = QStringLiteral("%1: %2").arg(target, QString::fromUtf8(zip_strerror(archive)));
		return discard(text);
	}
	// An archive of an empty folder is no file at all to libzip.
	if (!QFileInfo::exists(partial)) {
		QFile empty(partial);
		// Four bytes are given and the language zeroes the other 18.
		static const char k_empty_zip[22] = {'P', 'K', 5, 6};
		if (!empty.open(QIODevice::WriteOnly) || empty.write(k_empty_zip, sizeof k_empty_zip) != 22)
			return zip_failed(error, QStringLiteral("%1: %2").arg(partial, empty.errorString()));
		empty.close();
	}
	// rename(2) replaces an older archive in one step.
	if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
		// Taken before the remove, which may change errno.
		const QString why = QString::fromLocal8Bit(std::strerror(errno));
		QFile::remove(partial);
		return zip_failed(error, QStringLiteral("%1: %2").arg(target, why));
	}
	return true;
}

} // namespace vto::rsm
