#pragma once
// Unpacks one downloaded lab package on the manager's pool and describes the
// result as its download record. Everything it needs of the manager is taken
// when it is made, on the main thread, so the pool thread reads no map the
// main thread may change.

#include <QObject>
#include <QRunnable>
#include <QString>
#include <QVariantMap>

class VTOLabDownloadFile : public QObject, public QRunnable {
	Q_OBJECT
public:
	explicit VTOLabDownloadFile(const QString &labId);
	~VTOLabDownloadFile() override;

	void run() override;
	bool unzipFile(const QString &zipFilePath);
	bool writeDownloadMap();

	// Whether every entry of the zip is a plain file or a folder with a
	// name that stays inside its folder; links, devices and the like make
	// the package unusable.
	static bool checkZipEntries(const QString &zipFilePath, QString *error);

signals:
	// Queued to the main thread: the task never waits for it, so a main
	// thread that waits for the pool (at exit) is never waited for.
	void taskSucceeded(const QVariantMap &downloadMap);
	void taskFailed();
	void taskRelease();

private:
	QString m_zipFilePath;
	QString m_unzipFolderPath;
	QString m_labId;
	QString m_title;
	QString m_version;
	QString m_type;
	QString m_dllBaseName;
	bool m_pluginLab = false;
	bool m_useState = false;
	QVariantMap m_downloadMap;
};
