/*
 * Installs laboratory plugins from their unpacked download into the lab's own plugin and data
 * folders, decides which of them may load, and deletes them again. A download record, a map kept
 * in downloadLabCache, drives the work: copyPluginToApp clears the old files, copies the new ones
 * and notes the version in labDll.ini, after which checkLabDownloadedSuccessfully compares the
 * object with the record's hash and loads it. checkPluginLabCache brings the folders in line with
 * the catalogue in m_LaboratoryInfos and with the download cache. Plugin names and target folders
 * come from stored data, so they go through isSafeSegment or isInsideLabTree before plugin files
 * are copied or deleted.
 */
#include "VTOLaboratoryManage.h"

#include <libobs-vto/load-plugin.h>

#include <obs-module.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {

// Section of labDll.ini shared by readLabDllIni and copyPluginToApp. If the two used different
// names, an installed version would read back as empty and the plugin would be copied again at
// each check.
const QString k_ini_group = QStringLiteral("LabDllMessageInfo");

// Cuts at the first dot, not the last, so "/x/foo.so" and "/x/foo.1.so" both give "foo". Plugin
// names are compared in this form throughout, and a name that itself holds a dot can't match any
// result.
QString base_name(const QString &path)
{
	return QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
}

} // namespace

QString VTOLaboratoryManage::getLabPluginDir() const
{
	return getLabUserFilePath(QStringLiteral("lab-plugins/64bit"));
}

QString VTOLaboratoryManage::getLabPluginDataRoot() const
{
	return getLabUserFilePath(QStringLiteral("lab-plugins/data"));
}

// The name becomes a path segment, so one that isSafeSegment refuses gives an empty path. Callers
// treat empty as "no such folder". Only the parent folder is created on the way, so the data
// folder's existence still tells whether a plugin was installed.
QString VTOLaboratoryManage::getLabPluginDataDir(const QString &name) const
{
	if (!isSafeSegment(name))
		return {};
	return getLabUserFilePath(QStringLiteral("lab-plugins/data/") + name);
}

// An id without a usable dllName gives an empty base name, which getLabPluginDataDir turns into an
// empty path.
QString VTOLaboratoryManage::getLabPluginDataDirById(const QString &id)
{
	return getLabPluginDataDir(getDllBaseName(id));
}

// getDllBaseName is used here as a check: it is empty unless dllName is a single plain segment
// ending in ".so". That is why the raw setting can be appended to the folder afterwards. For
// dllName "foo.so" the result ends in "lab-plugins/64bit/foo.so".
QString VTOLaboratoryManage::getLabPluginDllPath(const QString &id)
{
	if (getDllBaseName(id).isEmpty())
		return {};
	return getLabPluginDir() + QLatin1Char('/') + getLabSettingString(id, QStringLiteral("dllName"));
}

QString VTOLaboratoryManage::readLabDllIni(const QString &folder, const QString &key) const
{
	// Without this an empty folder would turn into "/labDll.ini" at the root of the file system.
	if (folder.isEmpty())
		return {};
	QSettings ini(folder + QStringLiteral("/labDll.ini"), QSettings::IniFormat);
	// A missing file or key yields an empty string, which checkPluginLabCache sees as a version
	// that differs from the downloaded one.
	return ini.value(k_ini_group + QLatin1Char('/') + key).toString();
}

QString VTOLaboratoryManage::readLabDllIniByName(const QString &name, const QString &key) const
{
	return readLabDllIni(getLabPluginDataDir(name), key);
}

// Installs one downloaded plugin and returns true only when the object files, the data folder and
// labDll.ini are all written. The checks on type, name and folders come before the first deletion,
// so a record they refuse leaves the installed files alone.
bool VTOLaboratoryManage::copyPluginToApp(const QVariantMap &record)
{
	if (record.value(QStringLiteral("type")).toString() != QLatin1String("DLLType"))
		return false;
	const QString name = record.value(QStringLiteral("name")).toString();
	if (name.isEmpty()) {
		logStatus(QStringLiteral("The downloaded dll is invalid, downloaded lab info, dllName is empty"));
		return false;
	}
	const QString unzipped = record.value(QStringLiteral("unzipFolderPath")).toString();
	const QString dataDir = getLabPluginDataDir(name);
	// dataDir is empty when the name isn't a plain segment. The unpacked folder must lie below the
	// lab root, since its files are about to be copied to where modules load from; the root itself
	// doesn't count as inside.
	if (dataDir.isEmpty() || !isInsideLabTree(unzipped)) {
		logStatus(QStringLiteral("The downloaded plugin names a folder outside the laboratory, lab id is %1")
				  .arg(record.value(QStringLiteral("id")).toString()));
		return false;
	}
	// Old files go first because QFile::copy doesn't overwrite: a foo.so left in the plugin folder
	// makes copyFilesToDir fail.
	deletePluginByCacheRecord(record);
	if (!checkFileList(record.value(QStringLiteral("fileListPath")).toStringList())) {
		logStatus(QStringLiteral("The list of downloaded files is invalid, downloaded lab info, lab id is %1, "
					 "dllName is %2")
				  .arg(record.value(QStringLiteral("id")).toString(), name));
		return false;
	}
	logStatus(QStringLiteral("Copy the locally downloaded plugin file to the program's plugin directory"));
	if (!copyFilesToDir(unzipped, getLabPluginDir())) {
		logStatus(QStringLiteral(
			"failed to copy the locally downloaded plug-in file to the program's plug-in directory"));
		return false;
	}
	logStatus(
		QStringLiteral("suceess to copy the locally downloaded plugin file to the program's plugin directory"));
	logStatus(QStringLiteral(
		"Copy the locally downloaded plugin data folder to the program's plugin data directory"));
	// The package's data folder has to be copied separately, as copyFilesToDir takes just the
	// files at the top level.
	if (!copyDirRecursively(unzipped + QStringLiteral("/data"), dataDir)) {
		logStatus(QStringLiteral("The locally downloaded plugin data is copied to the program's plugin data "
					 "directory failed"));
		return false;
	}
	logStatus(QStringLiteral(
		"suceess to copy the locally downloaded plugin data folder to the program's plugin data directory"));
	const QString version = record.value(QStringLiteral("version")).toString();
	logStatus(QStringLiteral("save app dll info to app data/velto-plugins folder , appDllVersion id is %1 , "
				 "appDllName is %2")
			  .arg(version, name));
	{
		// Written after both copies have succeeded, because checkPluginLabCache skips the copy
		// when this version equals the record's. Noting it earlier would make a half-copied plugin
		// look up to date.
		QSettings ini(dataDir + QStringLiteral("/labDll.ini"), QSettings::IniFormat);
		ini.setValue(k_ini_group + QStringLiteral("/LabDllVersionInfo"), version);
		ini.setValue(k_ini_group + QStringLiteral("/LabDllNameInfo"), name);
		// QSettings delays its writes. sync() forces them out now, so that status() can report a
		// file that couldn't be written.
		ini.sync();
		if (ini.status() != QSettings::NoError)
			return false;
	}
	logStatus(QStringLiteral("save app dll info to app data/velto-plugins folder success"));
	return true;
}

// Copies the files directly in source, without subfolders, and stops at the first failure. Files
// copied before that stay in place. Existing targets aren't replaced, so the caller has to clear
// them beforehand.
bool VTOLaboratoryManage::copyFilesToDir(const QString &source, const QString &destination)
{
	if (!isInsideLabTree(destination))
		return false;
	// mkdir makes a single level. That is enough for the plugin folder, whose parent
	// getLabUserFilePath has already created.
	if (!QFileInfo::exists(destination) && !QDir().mkdir(destination))
		return false;
	const QFileInfoList files = QDir(source).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
	for (const QFileInfo &file : files) {
		// QFile::copy follows links, so copying one would bring in the content of a file that may
		// lie outside the package.
		if (file.isSymLink())
			continue;
		const QString target = destination + QLatin1Char('/') + file.fileName();
		QFile copy(file.absoluteFilePath());
		if (!copy.copy(target)) {
			logStatus(QStringLiteral(
					  "copy source file to destination folder failed, source file name is %1 , "
					  "destination dir name is %2 , failed reason is %3")
					  .arg(file.fileName(), QFileInfo(destination).fileName(), copy.errorString()));
			logStatusPrivate(
				QStringLiteral("copy source file to destination folder failed, source file path is ") +
				file.absoluteFilePath() + QStringLiteral(" , destination dir path is ") + destination +
				QStringLiteral(" , failed reason is %1").arg(copy.errorString()));
			return false;
		}
		logStatus(QStringLiteral("copy source file to destination folder success, source file name is %1 , "
					 "destination dir name is %2")
				  .arg(file.fileName(), QFileInfo(destination).fileName()));
		logStatusPrivate(
			QStringLiteral("copy source file to destination folder success, source file path is ") +
			file.absoluteFilePath() + QStringLiteral(" , destination dir path is ") + destination);
	}
	return true;
}

// Copies a whole tree, hidden entries included, and replaces files that already exist. Files found
// only in the destination are kept. A source that doesn't exist lists no entries, so the call
// succeeds and leaves an empty destination folder; a package without data therefore still gets the
// folder that isAppDllInstalled asks for.
bool VTOLaboratoryManage::copyDirRecursively(const QString &source, const QString &destination)
{
	// Checked again at each level of the recursion, so a subfolder that resolves to a place
	// outside the lab tree stops the copy.
	if (!isInsideLabTree(destination) || !QDir().mkpath(destination)) {
		logStatus(QStringLiteral("create copy recursive destination dir failed"));
		return false;
	}
	const QFileInfoList entries =
		QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
	for (const QFileInfo &entry : entries) {
		// Must come before isDir(), which follows links: a link to a folder would otherwise be
		// walked like a real one, and a link to its own parent would recurse without end.
		if (entry.isSymLink())
			continue;
		const QString target = destination + QLatin1Char('/') + entry.fileName();
		if (entry.isDir()) {
			if (!copyDirRecursively(entry.absoluteFilePath(), target))
				return false;
			continue;
		}
		// QFile::copy fails on an existing target, so the old file is removed first. The result
		// isn't needed, since a file that can't be removed shows up as a failed copy.
		QFile::remove(target);
		QFile copy(entry.absoluteFilePath());
		if (!copy.copy(target)) {
			logStatus(QStringLiteral("copy recursive copy desination path failed failed reason is %1")
					  .arg(copy.errorString()));
			return false;
		}
	}
	return true;
}

// A plugin counts as installed when both its object file and its data folder exist. For "foo"
// these are lab-plugins/64bit/foo.so and lab-plugins/data/foo. The content isn't looked at here;
// isModuleFileUnchanged does that before loading.
bool VTOLaboratoryManage::isAppDllInstalled(const QString &name)
{
	logStatus(QStringLiteral("start checking if the %1.dll file existed in app plugin folder").arg(name));
	if (name.isEmpty() || !isSafeSegment(name)) {
		logStatus(QStringLiteral("dll name is empty"));
		return false;
	}
	const QString path = getLabPluginDir() + QLatin1Char('/') + name + QStringLiteral(".so");
	logStatusPrivate(QStringLiteral("app dll file path is ") + path);
	if (!QFileInfo(path).isFile()) {
		logStatus(QStringLiteral("the %1.dll file is not existed in app plugin folder").arg(name));
		return false;
	}
	const QString data = getLabPluginDataDir(name);
	logStatusPrivate(QStringLiteral("app dll data folder path is ") + data);
	if (QFileInfo(data).isDir()) {
		logStatus(QStringLiteral("the %1.dll file existed in app plugin folder").arg(name));
		return true;
	}
	logStatus(QStringLiteral("the %1.dll data folder is not existed in app plugin data folder").arg(name));
	return false;
}

// Takes a new snapshot of the module paths OBS knows. The list isn't updated when modules load
// later, so code that reads m_loadedModulePaths calls this first.
void VTOLaboratoryManage::refreshLoadedModules()
{
	m_loadedModulePaths.clear();
	// obs_enum_modules takes a plain C callback, so the lambda captures nothing and receives the
	// list through param.
	obs_enum_modules(
		[](void *param, obs_module_t *module) {
			if (const char *path = obs_get_module_binary_path(module))
				static_cast<QStringList *>(param)->append(QString::fromUtf8(path));
		},
		&m_loadedModulePaths);
}

// Compares base names without regard to the folder, so a module called foo that was loaded from
// outside the lab folder counts too. deletePluginByCacheRecord needs the stricter test and makes
// its own.
bool VTOLaboratoryManage::isPluginLoaded(const QString &name)
{
	refreshLoadedModules();
	logStatus(QStringLiteral("start checking if the plugin has been loaded by the plugin name, plugin name is %1")
			  .arg(name));
	for (const QString &path : m_loadedModulePaths) {
		if (base_name(path) == name) {
			logStatus(QStringLiteral("plugin name is loaded , plugin name is %1").arg(name));
			return true;
		}
	}
	logStatus(QStringLiteral("plugin name is not loaded , plugin name is %1").arg(name));
	return false;
}

// The record holds one hash per unpacked file, keyed by its path in the unpack folder, so the
// installed path is mapped back first. With unzipFolderPath "/u/lab/12", the module
// "/u/lab/lab-plugins/64bit/foo.so" is looked up as "/u/lab/12/foo.so". The unpacked file itself
// need not exist any more.
bool VTOLaboratoryManage::isModuleFileUnchanged(const QVariantMap &record, const QString &modulePath) const
{
	const QString unzipped = record.value(QStringLiteral("unzipFolderPath")).toString();
	const QString expected = record.value(QStringLiteral("fileSha256"))
					 .toMap()
					 .value(unzipped + QLatin1Char('/') + QFileInfo(modulePath).fileName())
					 .toString();
	// fileSha256 returns an empty string for a file it can't read. Without the isEmpty test, a
	// missing hash and an unreadable module would compare as equal.
	return !expected.isEmpty() && fileSha256(modulePath) == expected;
}

// Decides whether a module file may load. Files outside the lab tree are none of its concern and
// are allowed. A file in the plugin folder needs an enabled DLLType record of its name, a version
// requirement that is met, and a matching hash. Files elsewhere in the lab tree are refused.
bool VTOLaboratoryManage::isLabModuleAllowed(const QString &modulePath)
{
	const QFileInfo info(modulePath);
	// Both folders are resolved through links before they are compared. canonicalFilePath() is
	// empty for a folder that doesn't exist, and the isEmpty test below keeps two missing folders
	// from counting as the same.
	const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
	const QString labPlugins = QFileInfo(getLabPluginDir()).canonicalFilePath();
	const bool inPluginFolder = !folder.isEmpty() && folder == labPlugins;
	// Anything else inside the lab tree is an unpacked package, never a
	// module folder.
	if (!inPluginFolder && !isInsideLabTree(info.absoluteFilePath()))
		return true;

	// Module loading comes before the start-up sequence: the records a
	// decision needs are read here when nothing is loaded yet.
	if (m_LaboratoryInfos.isEmpty())
		initLaboratoryData();
	// useState, name and hash come from the download cache, while the version test by id reads the
	// catalogue; both must be in memory before the loop.
	if (!m_downloadDataLoaded)
		initDownloadData();

	const QString name = base_name(modulePath);
	bool allowed = false;
	// inPluginFolder is part of the loop condition, so a file elsewhere in the lab tree skips the
	// search and keeps allowed at false.
	for (auto it = downloadLabCache.cbegin(); inPluginFolder && it != downloadLabCache.cend(); ++it) {
		const QVariantMap &record = it.value();
		if (record.value(QStringLiteral("type")).toString() == QLatin1String("DLLType") &&
		    record.value(QStringLiteral("name")).toString() == name &&
		    record.value(QStringLiteral("useState")).toBool() && !isLabVersionTooHigh(it.key())) {
			allowed = isModuleFileUnchanged(record, info.absoluteFilePath());
			if (!allowed)
				logStatus(QStringLiteral("laboratory plugin object %1 differs from its download")
						  .arg(name));
			// The first record that fits decides, even when its hash differs; a later record of
			// the same name isn't tried.
			break;
		}
	}
	logStatus(QStringLiteral("laboratory plugin object is %1 ,loaded is %2")
			  .arg(name, allowed ? QStringLiteral("success") : QStringLiteral("failed")));
	return allowed;
}

// More than a query: for a plugin lab it may copy the files into place and it loads the plugin.
// Other lab types need just a valid file list. For plugins that list matters only when the
// installed copy is missing and has to be made again.
bool VTOLaboratoryManage::checkLabDownloadedSuccessfully(const QString &id)
{
	logStatus(QStringLiteral("start checking if the current lab is downloaded successfully, lab id is %1").arg(id));
	if (!downloadLabCache.contains(id)) {
		logStatus(
			QStringLiteral("the current lab is not downloaded successfully, downloadLabCache not contains "
				       "lab id , lab id is %1")
				.arg(id));
		return false;
	}
	const QVariantMap record = downloadLabCache.value(id);
	const QStringList files = record.value(QStringLiteral("fileListPath")).toStringList();
	if (record.value(QStringLiteral("type")).toString() != QLatin1String("DLLType")) {
		if (checkFileList(files)) {
			logStatus(QStringLiteral(
					  "the current lab is downloaded successfully, non-plugin type file list is "
					  "valid, lab id is %1")
					  .arg(id));
			return true;
		}
		logStatus(QStringLiteral("the current lab is not downloaded successfully, non-plugin type file list is "
					 "invalid, lab id is %1")
				  .arg(id));
		return false;
	}

	const QString name = record.value(QStringLiteral("name")).toString();
	logStatus(QStringLiteral("start to check if the %1.dll exists in the app plugin directory,lab id is %2")
			  .arg(name, id));
	if (!isAppDllInstalled(name)) {
		logStatus(QStringLiteral("the %1.dll does not exist in the app plugin directory , lab id is %2")
				  .arg(name, id));
		if (!checkFileList(files)) {
			logStatus(QStringLiteral(
					  "the current lab is not downloaded successfully, plugin type file list is "
					  "invalid , lab id is %1")
					  .arg(id));
			return false;
		}
		if (!copyPluginToApp(record)) {
			logStatus(QStringLiteral(
					  "the current lab is not downloaded successfully, failed to copy the current "
					  "plugin file, lab id is %1")
					  .arg(id));
			return false;
		}
	}
	logStatus(QStringLiteral("the %1.dll file exist in the App plugin directory, lab id is %2").arg(name, id));
	logStatus(QStringLiteral("start calling the load plugin function, lab id is %1").arg(id));
	const QString dll = getLabPluginDllPath(id);
	const QString data = getLabPluginDataDirById(id);
	// The file that loads must be the one the package brought.
	const bool unchanged = !dll.isEmpty() && base_name(dll) == name && isModuleFileUnchanged(record, dll);
	if (unchanged && vto_load_plugin(dll.toUtf8().constData(), data.toUtf8().constData())) {
		logStatus(QStringLiteral("success to load current plugin"));
		logStatus(QStringLiteral("the current lab is downloaded successfully, lab id is %1").arg(id));
		return true;
	}
	logStatus(
		QStringLiteral("the current lab is not downloaded successfully, failed to load current plugin, lab id "
			       "is %1")
			.arg(id));
	return false;
}

// Runs in two passes. The first repairs or drops cached plugins, the second removes plugin labs of
// the catalogue that aren't in the cache. The catalogue must be loaded beforehand: a cached id
// that m_LaboratoryInfos lacks is taken as withdrawn, and its files are deleted.
void VTOLaboratoryManage::checkPluginLabCache()
{
	logStatus(QStringLiteral("Check the validity of the downloadPluginLabCache plugin"));
	for (auto it = downloadPluginLabCache.cbegin(); it != downloadPluginLabCache.cend(); ++it) {
		const QString &id = it.key();
		// Held by value, because the entry may be removed from downloadLabCache below while the
		// record is still needed for its paths. The loop runs over downloadPluginLabCache, a
		// separate container, so those removals don't disturb the iterator.
		const QVariantMap record = downloadLabCache.value(id, it.value());
		const QString name = record.value(QStringLiteral("name")).toString();
		const QString version = record.value(QStringLiteral("version")).toString();
		if (m_LaboratoryInfos.contains(id)) {
			const QString installed = readLabDllIniByName(name, QStringLiteral("LabDllVersionInfo"));
			logStatus(QStringLiteral(
					  "the downloaded object existed in web server , downloaded dll id is %1 , "
					  "downloaded dll name is %2 , downloaded dll version is %3 , app plugin "
					  "dll version is %4 ")
					  .arg(id, name, version, installed));
			// Both tests are needed: labDll.ini may hold the right version while foo.so is gone.
			// With 1.2 installed and 1.3 downloaded, the copy is made again.
			if (installed == version && isAppDllInstalled(name))
				continue;
			logStatus(QStringLiteral("Perform copy downloaded plugin operation, downloaded dll id is %1, "
						 "downloaded dll name is %2 ")
					  .arg(id, name));
			if (!copyPluginToApp(record)) {
				// Dropping the record makes the lab count as not downloaded, and the second pass
				// then also clears what a partial copy left behind.
				downloadLabCache.remove(id);
				deleteFileOrFolder(record.value(QStringLiteral("zipFilePath")).toString());
				deleteFileOrFolder(record.value(QStringLiteral("unzipFolderPath")).toString());
			}
		} else {
			logStatus(QStringLiteral(
					  "the lab id in downloadLab.json cannot be found in laboratory.json file, "
					  "downloaded dll info, lab id is %1, dll name is %2 ")
					  .arg(id, name));
			downloadLabCache.remove(id);
			deletePluginByCacheRecord(record);
			deleteFileOrFolder(record.value(QStringLiteral("zipFilePath")).toString());
			deleteFileOrFolder(record.value(QStringLiteral("unzipFolderPath")).toString());
		}
	}

	logStatus(QStringLiteral("There are plugins in m_LaboratoryInfos, and plugins not in downloadLabCache are "
				 "deleted"));
	// Has to follow the first pass, so that records dropped there are covered. keys() returns a
	// copy, so the loop doesn't depend on the map staying unchanged.
	for (const QString &id : m_LaboratoryInfos.keys()) {
		if (downloadLabCache.contains(id) || !isPluginLab(id))
			continue;
		logStatus(QStringLiteral(
				  "laboratory.json lab object is not contains download.json file, title is %1 , lab "
				  "id is %2 ")
				  .arg(m_LaboratoryInfos.value(id).value(QStringLiteral("title")).toString(), id));
		deleteLabFiles(id);
		deletePluginById(id);
	}
}

void VTOLaboratoryManage::deletePluginByName(const QString &name)
{
	logStatus(QStringLiteral("start delete plugin object by plugin name, plugin name is %1").arg(name));
	// A name from a record on disk picks files by base name in the lab's own
	// folders only; the program's modules are never touched.
	if (!isSafeSegment(name)) {
		logStatus(QStringLiteral("the plugin name is not a plain name; nothing deleted"));
		return;
	}
	logStatus(QStringLiteral("delete %1.dll object in lab-plugins directory").arg(name));
	deletePluginFilesInDir(getLabPluginDir(), name);
	logStatus(QStringLiteral("delete plugin data folder in data/lab-plugins/%1 directory").arg(name));
	logStatusPrivate(
		QStringLiteral("delete plugin folder in data/lab-plugins directory, the data/lab-plugins path is ") +
		getLabPluginDataDir(name));
	deleteFileOrFolder(getLabPluginDataDir(name));
	logStatus(QStringLiteral("end delete plugin object by plugin name, plugin name is %1").arg(name));
}

// Matches by base name, so for "foo" both foo.so and foo.1.so go, while foo-extra.so stays.
void VTOLaboratoryManage::deletePluginFilesInDir(const QString &folder, const QString &name)
{
	bool found = false;
	// QDir::System makes the listing include links whose target no longer exists, which
	// QDir::Files alone leaves out.
	const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
	for (const QFileInfo &file : files) {
		if (base_name(file.fileName()) != name)
			continue;
		found = true;
		deleteFileOrFolder(file.absoluteFilePath());
	}
	logStatus(QStringLiteral("plugins directory %1 %2.dll")
			  .arg(found ? QStringLiteral("contain") : QStringLiteral("not contain"), name));
}

// Finds the name through the catalogue, so it works only while the id is still listed there. For a
// withdrawn lab checkPluginLabCache uses the cache record instead.
void VTOLaboratoryManage::deletePluginById(const QString &id)
{
	const QString name = getDllBaseName(id);
	logStatus(QStringLiteral("start delete plugin object by plugin id, plugin id is %1 , plugin name is %2")
			  .arg(id, name));
	if (name.isEmpty())
		return;
	deletePluginByName(name);
	logStatus(QStringLiteral("end delete plugin object by plugin id, plugin id is %1 , plugin name is %2")
			  .arg(id, name));
}

// Deletes each plugin named in dllFileNameList, or the one under "name" when that list is empty.
// The entries are compared as base names: "foo" finds foo.so, whereas "foo.so" finds nothing.
void VTOLaboratoryManage::deletePluginByCacheRecord(const QVariantMap &record)
{
	const QStringList names = record.value(QStringLiteral("dllFileNameList")).toStringList();
	if (names.isEmpty()) {
		deletePluginByName(record.value(QStringLiteral("name")).toString());
		return;
	}
	// Only the lab's own copy in use is kept: a module of that name loaded
	// from the engine's folders is another file.
	refreshLoadedModules();
	const QString labDir = QFileInfo(getLabPluginDir()).canonicalFilePath();
	for (const QString &name : names) {
		const bool ownCopyLoaded =
			std::any_of(m_loadedModulePaths.begin(), m_loadedModulePaths.end(), [&](const QString &path) {
				// The loaded path is resolved through links before its folder is compared, because
				// labDir is canonical as well.
				return base_name(path) == name &&
				       QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath() == labDir;
			});
		if (!ownCopyLoaded)
			deletePluginByName(name);
	}
}
