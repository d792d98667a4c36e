#pragma once
// Remuxing a finished recording into another container. The auto mode of the
// dialog remuxes one file in a worker thread and closes itself afterwards;
// the queue of the full remux window is not offered yet.

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <string>

class QProgressBar;
class QLabel;

class RemuxWorker : public QObject {
	Q_OBJECT
public:
	// Asks a running job to stop; it ends as a failure.
	void requestStop() { stopRequested = true; }

signals:
	void updateProgress(float percent);
	void remuxFinished(bool success);

public slots:
	void remux(const QString &source, const QString &target);

private:
	std::atomic<bool> stopRequested{false};
};

class OBSRemux : public QDialog {
	Q_OBJECT
public:
	OBSRemux(const char *recordingFolder, QWidget *parent = nullptr, bool autoRemux = false);
	~OBSRemux() override;

	// Auto mode only: remuxes source into target.
	void runAutoRemux(const QString &source, const QString &target);

	bool isWorking() const { return working; }
	// Both names lead to one file (the same path however spelt, or a link).
	static bool SameFile(const QString &a, const QString &b);
	QString autoOutputPath() const { return autoOutput; }
	const std::string &recordingFolder() const { return folder; }

signals:
	void remux(const QString &source, const QString &target);
	// After the job: whether the target was written completely.
	void autoRemuxDone(bool success, const QString &target);

public slots:
	void updateProgress(float percent);
	void remuxFinished(bool success);

private:
	std::string folder;
	bool autoRemux;
	bool working = false;
	QString autoOutput;
	QThread workerThread;
	QPointer<RemuxWorker> worker;
	QProgressBar *progress = nullptr;
	QLabel *label = nullptr;
};
