#pragma once
// The export's file work, on a thread of its own: copies into the staging
// folder, then the package, in the order they were asked for.

#include <QObject>
#include <QString>

class CopyFileWorker : public QObject {
	Q_OBJECT

signals:
	// One copy request is done, whether or not it succeeded.
	void copyFinished();
	void zipFinished(bool ok);

public slots:
	void doCopyFile(const QString &src, const QString &dest);
	void doCopyDir(const QString &src, const QString &dest);
	// Zips the staging folder into the package and removes the staging
	// folder; an older package is replaced only by a complete one.
	void doZip(const QString &stagingDir, const QString &packagePath);
	// Removes the staging folder of an export that failed, after its copies.
	void doDiscard(const QString &stagingDir);
};
