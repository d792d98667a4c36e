#pragma once
// Polls, on the controller's worker thread, whether the camera app runs, so
// that the UI thread never waits on the process list. Only changes are told.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class CheckCamProcessWorker : public QObject {
	Q_OBJECT

public:
	CheckCamProcessWorker() = default;
	~CheckCamProcessWorker() override;

	// The poll period of workers started from now on; 0 or less restores
	// the two seconds.
	static void setPollIntervalMs(int ms);
	static int pollIntervalMs();

signals:
	void checkFinished(bool isExisted);

public slots:
	// A later call only replaces the name; the first poll comes one period
	// after the first call.
	void CheckCamProcessIsExisted(const QString &processName);
	// The app was just started and its mark set: an end the next poll finds
	// is a change, even when no poll saw it run.
	void TakeAsRunning();
	void Check();

private:
	QPointer<QTimer> checkTimer;
	bool isExisted = false;
	QString processName;
};
