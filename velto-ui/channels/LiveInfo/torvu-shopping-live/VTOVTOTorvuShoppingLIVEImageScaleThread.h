#pragma once
// The worker that makes the thumbnail-sized, rounded copies of the
// schedules' pictures for the live-information dialog, on a thread of its
// own. A copy is saved next to its picture and found again by later dialogs.

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEImageLoadThread.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

class VTOPlatformTorvuShoppingLIVE;

struct VTOTorvuShoppingImageScaleTask {
	VTOPlatformTorvuShoppingLIVE *platform = nullptr;
	QString path;
	QSize size;
	// Travels with the task; the copy is made at the button's size as it is.
	double scaleFactor = 1.0;
};

class VTOTorvuShoppingImageScaleProcessor : public QObject {
	Q_OBJECT
public:
	// On the worker: reads, scales, rounds and saves; touches no widget.
	void process(VTOPlatformTorvuShoppingLIVE *platform, const QString &path, const QSize &size);
};

class VTOVTOTorvuShoppingLIVEImageScaleThread
	: public VTOResourcesProcessThread<VTOTorvuShoppingImageScaleProcessor, VTOTorvuShoppingImageScaleTask> {
public:
	VTOVTOTorvuShoppingLIVEImageScaleThread() = default;
	// Clears the flag, wakes the loop and waits for the task in progress; the queued ones are dropped.
	~VTOVTOTorvuShoppingLIVEImageScaleThread() override;

	void addTask(const QSize &size, const QString &path, VTOPlatformTorvuShoppingLIVE *platform,
		     double scaleFactor = 1.0);
	// Test seam: runs on the worker with each task it is about to process.
	void setTaskTakenForTesting(std::function<void(const VTOTorvuShoppingImageScaleTask &)> hook);

protected:
	void processLoop() override;

private:
	std::function<void(const VTOTorvuShoppingImageScaleTask &)> m_taskTaken;
};
