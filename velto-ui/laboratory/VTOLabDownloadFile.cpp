/*
 * Turns a downloaded lab zip into an installed folder and a record of it. On a pool thread, run()
 * has unzipFile check and unpack the entries, and then writeDownloadMap lists and hashes what was
 * unpacked, so the two can't be swapped. The outcome leaves by signal: taskSucceeded with the
 * record or taskFailed, and then taskRelease from the destructor.
 */
#include "VTOLabDownloadFile.h"
#include "VTOLaboratoryManage.h"

#include <libassetkit/assetkit.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <sys/stat.h>
#include <zip.h>

#include <memory>

namespace {

VTOLaboratoryManage *unzip_task_manager()
{
	return VTOLaboratoryManage::instance();
}

} // namespace

VTOLabDownloadFile::VTOLabDownloadFile(const QString &labId)
	: m_zipFilePath(unzip_task_manager()->getZipFilePath(labId)),
	  m_unzipFolderPath(unzip_task_manager()->getUnzipFolderPath(labId)), m_labId(labId),
	  m_title(unzip_task_manager()->getLabString(labId, QStringLiteral("title"))),
	  m_version(unzip_task_manager()->getLabString(labId, QStringLiteral("version"))),
	  m_type(unzip_task_manager()->getLabString(labId, QStringLiteral("type"))),
	  m_dllBaseName(unzip_task_manager()->getDllBaseName(labId)),
	  m_pluginLab(unzip_task_manager()->isPluginLab(labId)),
	  m_useState(unzip_task_manager()->getLabUsedState(labId))
{
	// The pool deletes the task after run(), so signals must be connected before it is started and
	// the pointer not used afterwards.
	setAutoDelete(true);
}

VTOLabDownloadFile::~VTOLabDownloadFile()
{
	unzip_task_manager()->logStatus(
		QStringLiteral("the unzip file task class released, lab id is %1").arg(m_labId));
	emit taskRelease();
}

void VTOLabDownloadFile::run()
{
	unzip_task_manager()->logStatus(QStringLiteral("start run the unzip file task, lab id is %1").arg(m_labId));
	if (!unzipFile(m_zipFilePath)) {
		unzip_task_manager()->logStatus(QStringLiteral("unzip zip file error, lab id is %1").arg(m_labId));
		emit taskFailed();
		return;
	}
	if (writeDownloadMap()) {
		unzip_task_manager()->logStatus(
			QStringLiteral("end run the unzip file task, lab id is %1").arg(m_labId));
		emit taskSucceeded(m_downloadMap);
		return;
	}
	unzip_task_manager()->logStatus(QStringLiteral("write download map cache error , lab id is %1").arg(m_labId));
	emit taskFailed();
}

bool VTOLabDownloadFile::checkZipEntries(const QString &zipFilePath, QString *error)
{
	int code = 0;
	std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
		zip_open(QFile::encodeName(zipFilePath).constData(), ZIP_RDONLY, &code), &zip_discard);
	if (!archive) {
		if (error)
			*error = QStringLiteral("not a zip archive");
		return false;
	}
	const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
	for (zip_int64_t i = 0; i < count; ++i) {
		const char *raw = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
		const QString name = raw ? QString::fromUtf8(raw) : QString();
		zip_uint8_t opsys = 0;
		zip_uint32_t attributes = 0;
		if (name.isEmpty() ||
		    zip_file_get_external_attributes(archive.get(), zip_uint64_t(i), 0, &opsys, &attributes) != 0) {
			if (error)
				*error = QStringLiteral("entry %1 unreadable").arg(i);
			return false;
		}
		// For entries made on Unix the upper 16 bits hold the file mode. A symbolic link with
		// 0xA1FF0000 shifts to 0xA1FF, octal 120777, whose type bits say link, so it is refused; a
		// mode without type bits passes.
		const mode_t mode = mode_t(attributes >> 16);
		if (opsys == ZIP_OPSYS_UNIX && (mode & S_IFMT) != 0 && !S_ISREG(mode) && !S_ISDIR(mode)) {
			if (error)
				*error = QStringLiteral("entry \"%1\" is neither a file nor a folder").arg(name);
			return false;
		}
		// Names are tested part by part: "a/../b" is refused, while "a..b" passes because no part
		// equals two dots. A backslash is refused anywhere, since the split at "/" would not see a
		// step up written with one.
		if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
		    name.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
			if (error)
				*error = QStringLiteral("entry \"%1\" leaves the folder").arg(name);
			return false;
		}
	}
	return true;
}

bool VTOLabDownloadFile::unzipFile(const QString &zipFilePath)
{
	if (zipFilePath.isEmpty() || m_unzipFolderPath.isEmpty())
		return false;
	QString error;
	if (!checkZipEntries(zipFilePath, &error)) {
		unzip_task_manager()->logStatus(QStringLiteral("the lab package is refused: ") + error);
		return false;
	}
	// The package goes into a fresh folder first; a package whose only entry
	// is one folder gives that folder's content.
	const QString staging = m_unzipFolderPath + QStringLiteral(".unpack");
	// Clears what an interrupted earlier run may have left, which could otherwise mix with the new
	// files.
	QDir(staging).removeRecursively();
	if (!vto::rsm::unzip(zipFilePath, staging, true, &error)) {
		unzip_task_manager()->logStatus(QStringLiteral("the lab package could not be unpacked: ") + error);
		QDir(staging).removeRecursively();
		return false;
	}
	QString root = staging;
	// Hidden and system entries count too, so a folder beside a hidden file isn't taken for a
	// single entry. A package with just "lab/" makes staging/lab the root; one with "lab/" and
	// "readme" keeps staging itself.
	const QFileInfoList top =
		QDir(staging).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
	if (top.size() == 1 && top.first().isDir() && !top.first().isSymLink())
		root = top.first().absoluteFilePath();
	// The old folder stays until the new content is fully unpacked, and then has to go before the
	// rename, which needs the name free. Staging is a sibling of the target, so the move stays
	// within one parent folder.
	QDir(m_unzipFolderPath).removeRecursively();
	const bool moved = QDir().rename(root, m_unzipFolderPath);
	// Removes the emptied outer folder when the inner one was moved, or the unpacked files when
	// the rename failed; if staging itself was moved, nothing is left to remove.
	QDir(staging).removeRecursively();
	return moved;
}

// A false return may leave m_downloadMap partly filled; run() emits it only after true.
bool VTOLabDownloadFile::writeDownloadMap()
{
	m_downloadMap.clear();
	if (m_labId.isEmpty()) {
		unzip_task_manager()->logStatus(QStringLiteral("download lab id is empty"));
		return false;
	}
	m_downloadMap.insert(QStringLiteral("id"), m_labId);
	// A plugin lab is recorded under its module's base name, so an empty base name fails the check
	// below even if the lab has a title.
	if (m_pluginLab)
		m_title = m_dllBaseName;
	if (m_title.isEmpty()) {
		unzip_task_manager()->logStatus(QStringLiteral("download lab title is empty"));
		return false;
	}
	m_downloadMap.insert(QStringLiteral("name"), m_title);
	if (m_zipFilePath.isEmpty()) {
		unzip_task_manager()->logStatus(QStringLiteral("download lab zip path is empty"));
		return false;
	}
	m_downloadMap.insert(QStringLiteral("zipFilePath"), m_zipFilePath);
	if (m_unzipFolderPath.isEmpty()) {
		unzip_task_manager()->logStatus(QStringLiteral("download lab unzip folder path is empty"));
		return false;
	}
	m_downloadMap.insert(QStringLiteral("unzipFolderPath"), m_unzipFolderPath);
	if (m_version.isEmpty()) {
		unzip_task_manager()->logStatus(QStringLiteral("download lab version is empty"));
		return false;
	}
	m_downloadMap.insert(QStringLiteral("version"), m_version);
	if (m_type.isEmpty()) {
		unzip_task_manager()->logStatus(QStringLiteral("download lab type is empty"));
		return false;
	}
	m_downloadMap.insert(QStringLiteral("type"), m_type);
	QStringList dlls;
	VTOLaboratoryManage::listDllBaseNames(m_unzipFolderPath, dlls);
	m_downloadMap.insert(QStringLiteral("dllFileNameList"), dlls);
	QStringList files;
	VTOLaboratoryManage::listFilesRecursively(m_unzipFolderPath, files);
	if (files.isEmpty()) {
		unzip_task_manager()->logStatus(QStringLiteral("download lab all file list is empty"));
		return false;
	}
	m_downloadMap.insert(QStringLiteral("fileListPath"), files);
	m_downloadMap.insert(QStringLiteral("useState"), m_useState);
	// What a module's file must still hold when it is loaded.
	QVariantMap hashes;
	// Keyed by the same path strings as fileListPath. One unreadable file fails the whole record,
	// so a finished record has a hash for each listed file.
	for (const QString &file : files) {
		const QString hash = VTOLaboratoryManage::fileSha256(file);
		if (hash.isEmpty()) {
			unzip_task_manager()->logStatus(QStringLiteral("download lab file could not be read"));
			return false;
		}
		hashes.insert(file, hash);
	}
	m_downloadMap.insert(QStringLiteral("fileSha256"), hashes);
	return true;
}
