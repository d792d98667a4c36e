// Any bytes as a downloaded archive: unzip unpacks them below its folder or
// refuses them with a reason, and nothing it makes points or lies outside.
#include "fuzz-support.h"

#include <libassetkit/assetkit.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

// Whether every link below dest that leads somewhere leads inside it.
bool unzip_fuzz_links_inside(const QString &dest)
{
	const QString inside = QFileInfo(dest).canonicalFilePath();
	QDirIterator it(dest, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
			QDirIterator::Subdirectories);
	while (it.hasNext()) {
		const QFileInfo info(it.next());
		if (!info.isSymLink())
			continue;
		const QString to = info.canonicalFilePath();
		if (!to.isEmpty() && to != inside && !to.startsWith(inside + QLatin1Char('/')))
			return false;
	}
	return true;
}

// Every input writes and removes a few files: in memory where the machine
// has a tmpfs, several times as many inputs a second as on a disk.
QString unzip_fuzz_root()
{
	static QTemporaryDir shm(QStringLiteral("/dev/shm/vto-fuzz-unzip-XXXXXX"));
	return shm.isValid() ? shm.path() : vto::fuzz::scratch() + QStringLiteral("/unzip");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	vto::fuzz::app();
	vto::fuzz::quiet();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const QString root = unzip_fuzz_root();
	const QString folder = root + QStringLiteral("/library");
	const QString zip = root + QStringLiteral("/input.zip");
	QDir(root).removeRecursively();
	QDir().mkpath(folder);
	QFile file(zip);
	if (!file.open(QIODevice::WriteOnly) ||
	    file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
		std::abort();
	file.close();

	// Bounds of the size of the inputs, so that a refusal by them is reached.
	const vto::rsm::UnzipLimits limits{1 << 20, 4 << 20, 64};
	QString error;
	const bool unpacked = vto::rsm::unzip(zip, folder, true, &error, limits);
	if (unpacked != error.isEmpty())
		std::abort(); // a refusal says why, a success says nothing
	const QStringList beside =
		QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
	if (beside != QStringList{QStringLiteral("input.zip"), QStringLiteral("library")})
		std::abort(); // written beside the folder
	if (!unzip_fuzz_links_inside(folder))
		std::abort();
	if (!unpacked && !QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
		std::abort(); // a refusal leaves the folder as it was
	return 0;
}
