#pragma once
// The worker that makes the thumbnail-sized copies of the schedules'
// pictures for the live-information dialog, on a thread of its own.

#include "VTOPlatformApi/torvu-shopping-live/VTOPlatformTorvuShoppingLIVE.h"
#include <QMutex>

#include <QPointer>
#include <QQueue>
#include <QSemaphore>
#include <QSize>
#include <QString>
#include <QThread>

#include <atomic>

class VTOVTOTorvuShoppingLIVEImageScaleThread : public QThread {
	Q_OBJECT

public:
	explicit VTOVTOTorvuShoppingLIVEImageScaleThread(QObject *parent = nullptr);
	// Stops the loop and joins the thread.
	~VTOVTOTorvuShoppingLIVEImageScaleThread() override;

	void addTask(const QSize &size, const QString &path, VTOPlatformTorvuShoppingLIVE *platform);
	// Tasks taken so far.
	int takenCount() const { return m_taken.load(); }

protected:
	void run() override;

private:
	struct Task {
		QSize size;
		QString path;
		QPointer<VTOPlatformTorvuShoppingLIVE> platform;
	};

	QMutex m_mutex;
	QQueue<Task> m_tasks;
	QSemaphore m_semaphore;
	std::atomic_bool m_stop{false};
	std::atomic_int m_taken{0};
};
