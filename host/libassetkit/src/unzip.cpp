/*
 * Unpacks a zip archive into a folder, taking nothing over unless the whole archive unpacked.
 * unzip() first judges the name, size and link target of the listed entries, then fills a
 * temporary folder inside the destination, files before links. At the end it renames the top-level
 * entries into place and keeps the replaced ones until the last rename has worked. Sizes in the
 * headers are only claims at first; stream_entry() holds the data to them as it is read.
 */
#include "libassetkit/assetkit.h"

#include <libjournal/journal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vto::rsm {

namespace {

constexpr const char *k_module = "libassetkit";

struct ZipCloser {
	// The archive is only read, so it is dropped without the write-back zip_close would attempt.
	void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
	void operator()(zip_file_t *file) const { zip_fclose(file); }
};

bool fail(QString *error, const QString &text)
{
	if (error)
		*error = text;
	const QByteArray line = text.toUtf8();
	vto_warn(false, k_module, __FILE__, __LINE__, 1, "unzip refused: %s", line.constData());
	return false;
}

// The entry's path components, or empty when it would leave the folder.
QStringList safe_components(const QString &name)
{
	// Backslashes count as separators, so that the ".." in a\..\b is seen. A name with no real
	// component, such as "./", gives the empty list too and is refused by the caller.
	QString path = name;
	path.replace(QLatin1Char('\\'), QLatin1Char('/'));
	if (path.startsWith(QLatin1Char('/')) ||
	    QRegularExpression(QStringLiteral("^[A-Za-z]:")).match(path).hasMatch())
		return {};
	QStringList parts;
	for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
		if (part == QLatin1String(".."))
			return {};
		if (part != QLatin1String("."))
			parts.append(part);
	}
	return parts;
}

// Whether a link at entry (components) pointing at target stays inside. It
// may climb only at its start, from its own folder (real folders, see
// behind_link): a ".." after a name could follow a link back out of the
// folder, wherever that link points.
bool link_stays_inside(const QStringList &entry, const QString &target)
{
	if (target.isEmpty() || target.startsWith(QLatin1Char('/')) || target.contains(QLatin1Char('\\')))
		return false;
	// Folders between the link and the root: for a/b/l the depth is 2, so ../../x passes and
	// ../../../x is refused. A ".." after a name, as in c/../d, is refused at any depth.
	qsizetype depth = entry.size() - 1;
	bool descended = false;
	for (const QString &part : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
		if (part == QLatin1String(".")) {
			continue;
		} else if (part == QLatin1String("..")) {
			if (descended || depth == 0)
				return false;
			--depth;
		} else {
			descended = true;
		}
	}
	return true;
}

// Whether one of the folders of entry is a link of the archive: what is
// made there would land where the link points.
bool behind_link(const QStringList &entry, const QSet<QString> &links)
{
	// Only the folders above the entry are looked up: a/b/c checks a and a/b. A link is therefore
	// not taken to lie behind itself.
	for (qsizetype i = 1; i < entry.size(); ++i)
		if (links.contains(entry.mid(0, i).join(QLatin1Char('/'))))
			return true;
	return false;
}

struct Entry {
	zip_uint64_t index = 0;
	QStringList parts;
	bool dir = false;
	bool link = false;
	QByteArray linkTarget;
	// The header's claim, until stream_entry() has counted the bytes.
	zip_uint64_t size = 0;
};

// A link's target is a path: anything longer is no link of a resource.
constexpr zip_uint64_t k_max_link_target = 4096;
constexpr zip_uint64_t k_read_chunk = 64 * 1024;

// Streams the entry to write(), chunk by chunk; false unless it holds
// exactly `size` bytes (a header that lies either way is refused, and never
// more than one chunk past it is read).
template<typename Write> bool stream_entry(zip_t *archive, zip_uint64_t index, zip_uint64_t size, Write &&write)
{
	std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, index, 0));
	if (!file)
		return false;
	// The extra byte lets a longer entry show itself: for size 10 the buffer takes 11 bytes, and
	// reading 11 fails the check below. For size 0 it keeps the buffer from being empty, where a
	// read of no bytes would look like the end.
	std::vector<char> chunk(size_t(std::min(size + 1, k_read_chunk)));
	zip_uint64_t done = 0;
	for (;;) {
		const zip_int64_t n = zip_fread(file.get(), chunk.data(), chunk.size());
		if (n < 0)
			return false;
		if (n == 0)
			return done == size;
		done += zip_uint64_t(n);
		// Counted before write() is called, so a chunk that runs past the size is not passed on.
		if (done > size || !write(chunk.data(), size_t(n)))
			return false;
	}
}

QByteArray read_link_target(zip_t *archive, zip_uint64_t index, zip_uint64_t size, bool &ok)
{
	QByteArray target;
	// The size test short-circuits, so an overlong target is never read. An empty target still
	// gives ok as true and is turned down by link_stays_inside().
	ok = size <= k_max_link_target && stream_entry(archive, index, size, [&](const char *data, size_t n) {
		     target.append(data, qsizetype(n));
		     return true;
	     });
	return ok ? target : QByteArray();
}

} // namespace

bool unzip(const QString &zipFile, const QString &dest, bool keepZip, QString *error, const UnzipLimits &limits)
{
	const QString target = QDir::cleanPath(dest.isEmpty() ? QFileInfo(zipFile).absolutePath() : dest);
	int code = 0;
	std::unique_ptr<zip_t, ZipCloser> archive(zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &code));
	if (!archive)
		return fail(error, QStringLiteral("cannot open %1 (libzip %2)").arg(zipFile).arg(code));

	// Every entry is judged before anything is written.
	std::vector<Entry> entries;
	quint64 total = 0;
	const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
	if (count < 0 || quint64(count) > limits.entryCount)
		return fail(error, QStringLiteral("the archive holds %1 entries, more than the %2 allowed")
					   .arg(count)
					   .arg(limits.entryCount));
	for (zip_int64_t i = 0; i < count; ++i) {
		zip_stat_t stat;
		zip_stat_init(&stat);
		if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
			return fail(error, QStringLiteral("entry %1 unreadable").arg(i));
		const QString name = QString::fromUtf8(stat.name);
		Entry entry;
		entry.index = zip_uint64_t(i);
		entry.parts = safe_components(name);
		if (entry.parts.isEmpty())
			return fail(error, QStringLiteral("entry \"%1\" leaves the folder").arg(name));
		entry.dir = name.endsWith(QLatin1Char('/'));
		if (!(stat.valid & ZIP_STAT_SIZE))
			return fail(error, QStringLiteral("entry \"%1\" gives no size").arg(name));
		entry.size = stat.size;
		if (entry.size > limits.entryBytes)
			return fail(error,
				    QStringLiteral("entry \"%1\" claims %2 bytes, larger than the %3 an entry may hold")
					    .arg(name)
					    .arg(entry.size)
					    .arg(limits.entryBytes));
		total += entry.size;
		if (total > limits.totalBytes)
			return fail(error, QStringLiteral("the archive unpacks to more than the %1 bytes allowed")
						   .arg(limits.totalBytes));
		zip_uint8_t opsys = 0;
		zip_uint32_t attributes = 0;
		// For entries made on Unix the upper 16 bits hold the file mode: 0xA1FF0000 shifted gives
		// 0xA1FF, octal 120777, a symbolic link. An entry from another system is taken as a file
		// or folder by its name.
		if (zip_file_get_external_attributes(archive.get(), entry.index, 0, &opsys, &attributes) == 0 &&
		    opsys == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16)) {
			bool ok = false;
			entry.link = true;
			entry.linkTarget = read_link_target(archive.get(), entry.index, entry.size, ok);
			if (!ok || !link_stays_inside(entry.parts, QString::fromUtf8(entry.linkTarget)))
				return fail(error, QStringLiteral("link \"%1\" leads out").arg(name));
		}
		entries.push_back(std::move(entry));
	}
	// Needs its own pass: an archive may list l/file before the link l, so the set must be
	// complete before entries are compared with it.
	QSet<QString> links;
	for (const Entry &entry : entries)
		if (entry.link)
			links.insert(entry.parts.join(QLatin1Char('/')));
	for (const Entry &entry : entries)
		if (behind_link(entry.parts, links))
			return fail(error, QStringLiteral("entry \"%1\" lies behind a link")
						   .arg(entry.parts.join(QLatin1Char('/'))));

	if (!QDir().mkpath(target))
		return fail(error, QStringLiteral("cannot make %1").arg(target));
	// Inside the destination, so that the renames below normally stay on one file system. It
	// deletes itself with its contents on return, which cleans up after each failure below.
	QTemporaryDir staging(target + QStringLiteral("/.unzip-XXXXXX"));
	if (!staging.isValid())
		return fail(error, QStringLiteral("cannot make a folder in %1").arg(target));
	const QString root = staging.path();

	// Links last, so that no file is ever written through one.
	for (const Entry &entry : entries) {
		if (entry.link)
			continue;
		const QString path = root + QLatin1Char('/') + entry.parts.join(QLatin1Char('/'));
		if (entry.dir) {
			if (!QDir().mkpath(path))
				return fail(error, QStringLiteral("cannot make %1").arg(path));
			continue;
		}
		if (!QDir().mkpath(QFileInfo(path).absolutePath()))
			return fail(error, QStringLiteral("cannot make the folder of %1").arg(path));
		QFile file(path);
		if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
			return fail(error, QStringLiteral("cannot unpack %1").arg(entry.parts.join(QLatin1Char('/'))));
		// stream_entry() returns false for a failed write and for bad data alike; this flag tells
		// them apart for the message.
		bool written = true;
		const bool whole =
			stream_entry(archive.get(), entry.index, entry.size, [&](const char *data, size_t n) {
				written = file.write(data, qint64(n)) == qint64(n);
				return written;
			});
		// QFile buffers, so a full disk may only show when flushed; it has to be noticed before
		// the swap.
		if (!written || !file.flush())
			return fail(error, QStringLiteral("cannot write %1").arg(entry.parts.join(QLatin1Char('/'))));
		if (!whole)
			return fail(error,
				    QStringLiteral("entry %1 is not the %2 bytes its header gives, or is damaged")
					    .arg(entry.parts.join(QLatin1Char('/')))
					    .arg(entry.size));
	}
	for (const Entry &entry : entries) {
		if (!entry.link)
			continue;
		const QString path = root + QLatin1Char('/') + entry.parts.join(QLatin1Char('/'));
		// A name already taken fails the unpack. exists() follows links and misses a dangling one,
		// but QFile::link then fails on it.
		if (!QDir().mkpath(QFileInfo(path).absolutePath()) || QFileInfo::exists(path) ||
		    !QFile::link(QString::fromUtf8(entry.linkTarget), path))
			return fail(error,
				    QStringLiteral("cannot make link %1").arg(entry.parts.join(QLatin1Char('/'))));
	}

	// The complete copy replaces the old one, top-level entry by entry; a
	// failed step puts back what was moved.
	struct Swap {
		QString live;
		// Empty when nothing stood at live.
		QString old;
	};
	std::vector<Swap> done;
	bool swapped = true;
	// Hidden brings in dot names and System brings in dangling links; left out, they would be
	// deleted with the staging folder.
	const QStringList tops =
		QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
	// A top-level folder is replaced whole, not merged: if the archive holds lib/a, an existing
	// lib/b is gone afterwards. Top-level names the archive lacks stay.
	for (const QString &top : tops) {
		Swap swap{target + QLatin1Char('/') + top, {}};
		if (QFileInfo(swap.live).exists() || QFileInfo(swap.live).isSymLink()) {
			swap.old = target + QStringLiteral("/.old-") + QUuid::createUuid().toString(QUuid::Id128);
			if (!QDir().rename(swap.live, swap.old)) {
				swapped = false;
				break;
			}
		}
		if (!QDir().rename(root + QLatin1Char('/') + top, swap.live)) {
			// This entry is not in done yet, so its old copy is put back here; the rollback below
			// covers the earlier ones.
			if (!swap.old.isEmpty())
				QDir().rename(swap.old, swap.live);
			swapped = false;
			break;
		}
		done.push_back(swap);
	}
	if (!swapped) {
		for (auto it = done.rbegin(); it != done.rend(); ++it) {
			// Moving the new copy back into staging frees the name for the old one, and the new
			// copy is deleted with the folder.
			QDir().rename(it->live, root + QLatin1Char('/') + QFileInfo(it->live).fileName());
			if (!it->old.isEmpty())
				QDir().rename(it->old, it->live);
		}
		return fail(error, QStringLiteral("cannot replace the copy in %1").arg(target));
	}
	for (const Swap &swap : done) {
		if (swap.old.isEmpty())
			continue;
		// isDir() follows links, so a link to a folder is singled out: the link is removed, not
		// the contents it points at.
		if (QFileInfo(swap.old).isDir() && !QFileInfo(swap.old).isSymLink())
			QDir(swap.old).removeRecursively();
		else
			QFile::remove(swap.old);
	}
	archive.reset();
	if (!keepZip)
		QFile::remove(zipFile);
	if (error)
		error->clear();
	return true;
}

} // namespace vto::rsm
