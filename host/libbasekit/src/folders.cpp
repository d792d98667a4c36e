/*
 * Finds the program's, a loaded library's and the user's data folders, and reads, writes, copies
 * and searches files below such folders. Writes and copies go through QSaveFile, so a target
 * changes only when commit() succeeds. The JSON readers share read_json_document and the JSON
 * writers end in vto_write_data. The state kept between calls is the program folder: a test
 * override behind a mutex, and the real folder, looked up once.
 */
#include "libbasekit/basekit-files.h"
#include "libbasekit/basekit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

#include <mutex>
#include <optional>

#include <climits>
#include <link.h>
#include <unistd.h>

namespace {

std::mutex g_app_dir_mutex;
QString g_app_dir_override;

QString read_exe_dir()
{
	char buffer[PATH_MAX];
	const ssize_t len = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
	if (len <= 0)
		return {};
	// readlink writes no terminator, so the length must be passed on.
	const QString exe = QString::fromLocal8Bit(buffer, len);
	const qsizetype slash = exe.lastIndexOf(QLatin1Char('/'));
	if (slash < 0)
		return {};
	// "/usr/bin/tool" gives "/usr/bin". For "/tool" the slash is at 0 and cutting there would
	// leave nothing, so the root is returned.
	return slash == 0 ? QStringLiteral("/") : exe.left(slash);
}

} // namespace

QString vto_get_app_dir()
{
	{
		// The override is looked at on every call, ahead of the cached folder, so it can be set or
		// cleared at any time.
		std::lock_guard lock(g_app_dir_mutex);
		if (!g_app_dir_override.isEmpty())
			return g_app_dir_override;
	}
	// The program does not move while it runs.
	static const QString exe_dir = read_exe_dir();
	return exe_dir;
}

QString vto_get_dll_dir(const QString &name)
{
	// What the callback below needs. It is handed to a C function and can capture nothing, so this
	// travels through the data pointer.
	struct Search {
		QByteArray plain;
		QByteArray versioned;
		QString found;
	} search{(name + QStringLiteral(".so")).toLocal8Bit(), (name + QStringLiteral(".so.")).toLocal8Bit(), {}};
	if (name.isEmpty() || name.contains(QLatin1Char('/')))
		return {};
	dl_iterate_phdr(
		[](dl_phdr_info *info, size_t, void *data) {
			auto *s = static_cast<Search *>(data);
			const QByteArray path(info->dlpi_name ? info->dlpi_name : "");
			const QByteArray base = path.mid(path.lastIndexOf('/') + 1);
			// The main program is reported with an empty path. For "libassetkit", both
			// "libassetkit.so" and "libassetkit.so.2" match, but "libassetkit-extra.so" does not.
			if (path.isEmpty() || (base != s->plain && !base.startsWith(s->versioned)))
				return 0;
			s->found = QFileInfo(QString::fromLocal8Bit(path)).absolutePath();
			// A non-zero answer ends the iteration, so the first match wins.
			return 1;
		},
		&search);
	return search.found;
}

void vto_set_app_dir_override(const QString &dir)
{
	QString cleaned = dir;
	// Stops at one character so that "/" stays the root; "/opt/app//" becomes "/opt/app".
	while (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/')))
		cleaned.chop(1);
	std::lock_guard lock(g_app_dir_mutex);
	g_app_dir_override = cleaned;
}

QString vto_get_app_data_dir(const QString &name)
{
	// With XDG_CONFIG_HOME unset and HOME "/home/u", the name "VeltoCast" gives
	// "/home/u/.config/VeltoCast". The folder is not created here.
	QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
	if (base.isEmpty()) {
		QString home = qEnvironmentVariable("HOME");
		if (home.isEmpty())
			home = QDir::homePath();
		base = home + QStringLiteral("/.config");
	}
	if (name.isEmpty())
		return base;
	return base + QLatin1Char('/') + name;
}

QString vto_get_path_file_name(const QString &path)
{
	// Both kinds of slash count. Without either the maximum is -1, so mid(0) returns the whole
	// path; a path that ends in a slash gives an empty name.
	const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
	return path.mid(slash + 1);
}

bool vto_write_data(const QString &path, const QByteArray &data)
{
	if (path.isEmpty())
		return false;
	QSaveFile file(path);
	// A half-written file would be worse than none, so no direct-write fallback.
	file.setDirectWriteFallback(false);
	if (!file.open(QIODevice::WriteOnly))
		return false;
	if (file.write(data) != data.size()) {
		file.cancelWriting();
		return false;
	}
	return file.commit();
}

QByteArray vto_read_data(const QString &path)
{
	QFile file(path);
	if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
		return {};
	return file.readAll();
}

QJsonObject vto_to_json_object(const QByteArray &data)
{
	QJsonParseError error;
	const QJsonDocument document = QJsonDocument::fromJson(data, &error);
	if (error.error != QJsonParseError::NoError || !document.isObject())
		return {};
	return document.object();
}

namespace {

// The document of a whole file, or why there is none.
std::optional<QJsonDocument> read_json_document(const QString &path, QString *error)
{
	auto fail = [error](const QString &why) -> std::optional<QJsonDocument> {
		if (error)
			*error = why;
		return std::nullopt;
	};
	if (path.isEmpty())
		return fail(QStringLiteral("no path"));
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly))
		return fail(file.errorString());
	QJsonParseError parseError;
	QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
	if (parseError.error != QJsonParseError::NoError)
		return fail(QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
	return document;
}

} // namespace

bool vto_read_json(QJsonObject &out, const QString &path, QString *error)
{
	// Cleared first, so that no failure leaves the caller with old content.
	out = QJsonObject();
	const std::optional<QJsonDocument> document = read_json_document(path, error);
	if (!document)
		return false;
	// Checked because object() on an array document gives an empty object without any error.
	if (!document->isObject()) {
		if (error)
			*error = QStringLiteral("the document holds no object");
		return false;
	}
	out = document->object();
	return true;
}

bool vto_read_json(QJsonArray &out, const QString &path, QString *error)
{
	out = QJsonArray();
	const std::optional<QJsonDocument> document = read_json_document(path, error);
	if (!document)
		return false;
	if (!document->isArray()) {
		if (error)
			*error = QStringLiteral("the document holds no array");
		return false;
	}
	out = document->array();
	return true;
}

bool vto_write_json(const QString &path, const QJsonObject &object)
{
	return vto_write_data(path, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

bool vto_write_json(const QString &path, const QJsonArray &array)
{
	return vto_write_data(path, QJsonDocument(array).toJson(QJsonDocument::Indented));
}

namespace {

// Declared ahead because the two search functions call each other.
std::optional<QJsonValue> find_in(const QJsonValue &value, const QString &key,
				  const std::optional<QJsonValue::Type> &type);

std::optional<QJsonValue> find_in_object(const QJsonObject &object, const QString &key, bool recursive,
					 const std::optional<QJsonValue::Type> &type)
{
	// The object's own key is tried before anything nested. One of the wrong type does not end the
	// search: looking for a number "id" in {"a":{"id":7},"id":"x"} passes over "x" and, when
	// recursive, finds 7.
	const auto own = object.constFind(key);
	if (own != object.constEnd() && (!type || own->type() == *type))
		return *own;
	if (!recursive)
		return std::nullopt;
	// Depth-first: everything inside one value is searched before the next, so a deep match there
	// comes before a shallower one in a later value.
	for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
		if (auto found = find_in(*it, key, type))
			return found;
	}
	return std::nullopt;
}

std::optional<QJsonValue> find_in(const QJsonValue &value, const QString &key,
				  const std::optional<QJsonValue::Type> &type)
{
	if (value.isObject())
		return find_in_object(value.toObject(), key, true, type);
	if (value.isArray()) {
		for (const QJsonValue &element : value.toArray()) {
			if (auto found = find_in(element, key, type))
				return found;
		}
	}
	return std::nullopt;
}

} // namespace

std::optional<QJsonValue> vto_find_attr(const QJsonObject &object, const QString &key, bool recursive,
					std::optional<QJsonValue::Type> type)
{
	return find_in_object(object, key, recursive, type);
}

namespace {

// Keeps the first reason: vto_copy_dir goes on after a failure with the same string, and later
// failures must not overwrite it. The constant false lets callers fail in one statement.
bool copy_failed(QString *error, const QString &why)
{
	if (error && error->isEmpty())
		*error = why;
	return false;
}

} // namespace

bool vto_copy_file(const QString &src, const QString &dst, QString *error)
{
	const QFileInfo info(src);
	if (src.isEmpty() || dst.isEmpty())
		return copy_failed(error, QStringLiteral("empty path"));
	// A link to a file passes this test and its target's content is copied; vto_copy_dir skips
	// links before it gets here.
	if (!info.isFile())
		return copy_failed(error, QStringLiteral("%1 is no file").arg(src));
	QFile in(src);
	if (!in.open(QIODevice::ReadOnly))
		return copy_failed(error, QStringLiteral("%1: %2").arg(src, in.errorString()));
	if (!QDir().mkpath(QFileInfo(dst).absolutePath()))
		return copy_failed(error, QStringLiteral("%1: folder not made").arg(QFileInfo(dst).absolutePath()));
	QSaveFile out(dst);
	out.setDirectWriteFallback(false);
	if (!out.open(QIODevice::WriteOnly))
		return copy_failed(error, QStringLiteral("%1: %2").arg(dst, out.errorString()));
	// Copied in pieces of up to 65536 bytes, so a large file is never held whole: 150000 bytes
	// take two full pieces and one of 18928. An empty source skips the loop and still commits an
	// empty file.
	while (!in.atEnd()) {
		const QByteArray chunk = in.read(1 << 16);
		// An empty piece alone is no failure; the device's error tells a broken read from the end
		// of the file.
		if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
			out.cancelWriting();
			return copy_failed(error, QStringLiteral("%1: %2").arg(src, in.errorString()));
		}
		if (out.write(chunk) != chunk.size()) {
			out.cancelWriting();
			return copy_failed(error, QStringLiteral("%1: %2").arg(dst, out.errorString()));
		}
	}
	if (!out.commit())
		return copy_failed(error, QStringLiteral("%1: %2").arg(dst, out.errorString()));
	return true;
}

bool vto_copy_dir(const QString &src, const QString &dst, QString *error)
{
	const QFileInfo info(src);
	if (src.isEmpty() || dst.isEmpty())
		return copy_failed(error, QStringLiteral("empty path"));
	// isDir() is also true for a link to a folder, hence the second test.
	if (!info.isDir() || info.isSymLink())
		return copy_failed(error, QStringLiteral("%1 is no folder").arg(src));
	// An existing target is merged into: files of the same name are replaced, others stay.
	if (!QDir().mkpath(dst))
		return copy_failed(error, QStringLiteral("%1: folder not made").arg(dst));
	bool ok = true;
	const QFileInfoList entries =
		QDir(src).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
	for (const QFileInfo &entry : entries) {
		// A link could lead anywhere; what it points at is not ours to copy.
		if (entry.isSymLink())
			continue;
		const QString target = dst + QLatin1Char('/') + entry.fileName();
		// The call stands before "&& ok" so that it still runs after an earlier failure; one bad
		// entry makes the result false but does not stop the rest. Entries that are neither folder
		// nor file, such as sockets, are passed over without counting as failures.
		if (entry.isDir())
			ok = vto_copy_dir(entry.filePath(), target, error) && ok;
		else if (entry.isFile())
			ok = vto_copy_file(entry.filePath(), target, error) && ok;
	}
	return ok;
}

// Returns the folder that holds the file, not the file's path, and compares the whole name with
// its extension. One round of the loop handles one depth, so the match nearest to dir wins.
QString vto_find_subdir_contains_spec_file(const QString &dir, const QString &fileName, bool caseSensitive)
{
	if (dir.isEmpty() || fileName.isEmpty() || !QFileInfo(dir).isDir())
		return {};
	const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
	QStringList level{QDir::cleanPath(dir)};
	// Bounded: a folder tree deeper than this is no package.
	for (int depth = 0; depth < 32 && !level.isEmpty(); ++depth) {
		QStringList next;
		for (const QString &folder : level) {
			const QFileInfoList entries = QDir(folder).entryInfoList(
				QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
			for (const QFileInfo &entry : entries) {
				if (!entry.isSymLink() && entry.isFile() && entry.fileName().compare(fileName, cs) == 0)
					return folder;
			}
			for (const QFileInfo &entry : entries) {
				if (!entry.isSymLink() && entry.isDir())
					next.append(entry.filePath());
			}
		}
		level = next;
	}
	return {};
}

namespace {

// False once the entry callback asked to stop.
bool enum_dir_level(const QString &dir, const vto_enum_dir_entry_cb &entry, const vto_enum_dir_entry_cb &skip,
		    bool recursive, QDir::Filters filters, QDir::SortFlags sort, int depth)
{
	// Bounded: a tree deeper than this is no template.
	if (depth > 32)
		return true;
	// Folders are always listed, even if the caller's filters leave them out, because the
	// recursion needs them.
	const QFileInfoList entries = QDir(dir).entryInfoList(filters | QDir::Dirs | QDir::NoDotAndDotDot, sort);
	for (const QFileInfo &info : entries) {
		// False for a folder the caller did not ask for: with QDir::Files alone it is walked but
		// not handed to the callbacks.
		const bool handed = !(info.isDir() && !(filters & QDir::Dirs));
		// skip only keeps an entry from the entry callback; a skipped folder is still entered when
		// recursive. Either callback may be empty.
		if (handed && !(skip && skip(info.fileName(), info)) && entry && !entry(info.fileName(), info))
			return false;
		// A folder is handed over before its content. The false of a stopped walk passes up
		// through every level, whereas the depth limit answers true, so only that branch ends.
		if (recursive && info.isDir() && !info.isSymLink() &&
		    !enum_dir_level(info.filePath(), entry, skip, recursive, filters, sort, depth + 1))
			return false;
	}
	return true;
}

} // namespace

bool vto_enum_dir(const QString &dir, const vto_enum_dir_entry_cb &entry, const vto_enum_dir_entry_cb &skip,
		  bool recursive, QDir::Filters filters, QDir::SortFlags sort)
{
	if (dir.isEmpty() || !QFileInfo(dir).isDir())
		return false;
	// The result is dropped: a walk stopped by the callback still counts as done, and false means
	// only that dir is empty or no folder.
	enum_dir_level(dir, entry, skip, recursive, filters, sort, 0);
	return true;
}
