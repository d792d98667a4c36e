#pragma once
// The laboratory: experimental features offered in a catalogue, some of them
// downloaded as zip packages, some bringing a libobs module of their own.
//
// Everything a lab leaves on disk lives in one per-user tree
// ("VeltoCast/laboratory/", 0700): the catalogue, the download records, the
// packages "<id>.zip" and their folders "<id>/", and the plug-in modules in
// "lab-plugins/64bit" with their data in "lab-plugins/data/<name>". File
// names come from the numeric lab id or from checked segments, never from a
// URL's path, and nothing outside that tree is written or deleted.
//
// Downloaded code is trusted only as far as the server can vouch for it:
// catalogue and packages come over https from the configured lab host alone,
// the download record keeps every unpacked file's SHA-256, and a lab module
// loads only while its file still matches and the user has switched its lab
// on.

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariantMap>

#include <atomic>
#include <functional>

class VTOCancel;
class QUrl;

enum DownloadZipErrorType : int {
	NoError = 0,
	InvalidLabId = 1,
	DownloadFailed = 2,
	UnzipFailed = 3,
	CopyPluginFailed = 4,
	PluginAlreadyLoaded = 6,
	// The lab host answered that it has no such package, or the package's
	// address is not on the lab host: nothing the network did.
	PackageNotServed = 7,
};

using LabDownloadCallback = std::function<void(bool success, DownloadZipErrorType error)>;

class VTOLaboratoryManage : public QObject {
public:
	static VTOLaboratoryManage *instance();
	~VTOLaboratoryManage() override;

	// ---- catalogue ----
	// Fetches the server's catalogue for the next start; one request at a
	// time. While the catalogue in use is the installed one, which names no
	// lab host, the fetched one replaces it at once.
	void requestLabJsonData();
	bool isRequestingLabJson() const { return m_requestingLabJson; }
	void initLaboratoryData();
	bool checkLaboratoryJsonFile(const QString &path);
	QStringList getLabIdList();
	QString getLabString(const QString &id, const QString &key);
	bool getLabBool(const QString &id, const QString &key);
	QString getLabSettingString(const QString &id, const QString &key);
	bool isPluginLab(const QString &id);
	static int compareVersion(const QString &a, const QString &b);
	bool isLabVersionTooHigh(const QString &id);
	bool hasLab(const QString &id) const { return m_LaboratoryInfos.contains(id); }

	void logStatus(const QString &message);
	// For messages naming a local path.
	void logStatusPrivate(const QString &message);

	// ---- paths ----
	static QString lastUrlSegment(const QString &text);
	// A file or folder name the lab tree accepts.
	static bool isSafeSegment(const QString &name);
	// The lab tree's folder, made (0700) when missing.
	QString getLabRootPath() const;
	QString getLabUserFilePath(const QString &name) const;
	QString getDetailPagePath(const QString &id);
	QString getAppDetailPagePath(const QString &id);
	QString getZipFilePath(const QString &id);
	QString getUnzipFolderPath(const QString &id);
	// The module's name: "dllName" up to its first "."; empty unless it is
	// a plain ".so" file name.
	QString getDllBaseName(const QString &id);
	// Whether path, resolved through every link, lies strictly inside the
	// lab tree.
	bool isInsideLabTree(const QString &path) const;
	// Whether url may deliver lab files: https (or http to the loopback)
	// from the configured lab host.
	static bool isLabHostUrl(const QUrl &url);

	// ---- download records ----
	void initDownloadData();
	void saveDownloadLabJson();
	bool getLabUsedState(const QString &id) const;
	void saveLabUsedState(const QString &id, bool state);
	bool createNoInstallLabCache(const QString &id);
	bool checkFileList(const QStringList &paths);
	bool isLabValid(const QString &id);
	void deleteLabFiles(const QString &id);
	void deleteFileOrFolder(const QString &path);
	static void listDllBaseNames(const QString &folder, QStringList &list);
	static void listFilesRecursively(const QString &folder, QStringList &list);
	QVariantMap downloadRecord(const QString &id) const { return downloadLabCache.value(id); }
	QStringList downloadedLabIds() const { return downloadLabCache.keys(); }

	// ---- downloads ----
	void initLaboratory();
	void saveDownloadCacheWhenIdle();
	void checkLabZipUpdate();
	void checkDownloadedLab(const QString &id);
	// Fetches the lab's detail page from the lab host into its folder.
	void downloadDetailPage(const QString &id);
	// callback runs at most once, on the main thread, while receiver exists.
	void downloadLabZipFile(VTOCancel &cancel, QObject *receiver, const QString &id, LabDownloadCallback callback);

	// ---- plug-in labs ----
	QString getLabPluginDir() const;
	QString getLabPluginDataRoot() const;
	QString getLabPluginDataDir(const QString &name) const;
	QString getLabPluginDataDirById(const QString &id);
	QString getLabPluginDllPath(const QString &id);
	QString readLabDllIni(const QString &folder, const QString &key) const;
	QString readLabDllIniByName(const QString &name, const QString &key) const;
	bool copyPluginToApp(const QVariantMap &record);
	bool copyFilesToDir(const QString &source, const QString &destination);
	bool copyDirRecursively(const QString &source, const QString &destination);
	bool isAppDllInstalled(const QString &name);
	bool isPluginLoaded(const QString &name);
	void refreshLoadedModules();
	// Asked for every module file before libobs opens it.
	bool isLabModuleAllowed(const QString &modulePath);
	bool checkLabDownloadedSuccessfully(const QString &id);
	void checkPluginLabCache();
	void deletePluginByName(const QString &name);
	void deletePluginById(const QString &id);
	void deletePluginFilesInDir(const QString &folder, const QString &name);
	void deletePluginByCacheRecord(const QVariantMap &record);
	// Whether an installed module file still holds the bytes its package
	// brought.
	bool isModuleFileUnchanged(const QVariantMap &record, const QString &modulePath) const;

	// The hex SHA-256 of a file; empty when it cannot be read.
	static QString fileSha256(const QString &path);

	// Forgets everything held in memory (tests start each case afresh).
	void resetForTesting();
	// Waits for the unzip tasks (tests and exit).
	void waitForUnzipTasks();

private:
	VTOLaboratoryManage();
	void adoptFetchedCatalogue();
	void downloadLabFailed(const QString &id, const LabDownloadCallback &callback, DownloadZipErrorType error);
	void startUnzipTask(QObject *receiver, const QString &id, const LabDownloadCallback &callback);
	void onUnzipTaskSucceeded(const QString &id, const QVariantMap &record, const LabDownloadCallback &callback);
	void unzipLabSucceeded(const QVariantMap &record, const QString &id, const LabDownloadCallback &callback);
	bool ensureLabRoot() const;

	QStringList m_labIdList;
	QMap<QString, QVariantMap> m_LaboratoryInfos;
	QMap<QString, QVariantMap> downloadLabCache;
	QMap<QString, QVariantMap> downloadPluginLabCache;
	QThreadPool m_threadPool;
	QStringList m_loadedModulePaths;
	VTOCancel *m_cancel = nullptr;
	std::atomic<bool> m_requestingLabJson{false};
	bool m_downloadDataLoaded = false;
	// The catalogue in memory is the one the program ships.
	bool m_catalogueIsInstalled = false;
	int m_unzipTasks = 0;
};
