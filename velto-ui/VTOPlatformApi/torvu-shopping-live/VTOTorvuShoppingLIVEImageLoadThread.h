#pragma once
// The product image pipeline's worker: a queue that one thread drains, and
// the receiver that product image views implement.

#include <QImage>
#include <QList>
#include <QMargins>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPixmap>
#include <QSemaphore>
#include <QSize>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <optional>

class VTOTorvuShoppingLIVEDataManager;

// Answers of the image pipeline. Always called on the GUI thread; a receiver
// that is destroyed is withdrawn from every pipeline first.
class VTOTorvuShoppingLIVEImageProcessFinished {
public:
	virtual ~VTOTorvuShoppingLIVEImageProcessFinished();
	virtual void processFinished(bool ok, QThread *thread, const QString &url, const QPixmap &image,
				     const QPixmap &imageSelected, const QPixmap &badgeImage,
				     const QPixmap &badgeImageSelected) = 0;
};

// A thread that takes items first in, first out and hands each to its processor.
template<typename Processor, typename Item> class VTOResourcesProcessThread : public QThread {
public:
	VTOResourcesProcessThread() : processor(new Processor) { processor->moveToThread(this); }
	~VTOResourcesProcessThread() override
	{
		requestStop();
		wait();
		// Never started: the loop did not get to delete it.
		delete processor;
		processor = nullptr;
	}

	void setRunning(bool value) { running.store(value); }
	bool runningFlag() const { return running.load(); }
	// Clears the flag and wakes the loop; what is queued stays unanswered.
	void requestStop()
	{
		if (running.exchange(false))
			semaphore.release();
	}
	void push(const Item &item)
	{
		{
			QMutexLocker lock(&mutex);
			queue.append(item);
		}
		semaphore.release();
	}
	// Drops the queued items that match; the semaphore's extra counts only
	// make the loop find an empty queue.
	template<typename Predicate> qsizetype removeIf(Predicate predicate)
	{
		QMutexLocker lock(&mutex);
		return queue.removeIf(predicate);
	}
	qsizetype queuedCount()
	{
		QMutexLocker lock(&mutex);
		return queue.size();
	}

protected:
	void run() override
	{
		processLoop();
		delete processor;
		processor = nullptr;
	}
	virtual void processLoop() = 0;

	std::optional<Item> takeFirst()
	{
		QMutexLocker lock(&mutex);
		if (queue.isEmpty())
			return std::nullopt;
		return queue.takeFirst();
	}

	std::atomic<bool> running{false};
	QSemaphore semaphore{0};
	QMutex mutex;
	QList<Item> queue;
	Processor *processor = nullptr;
};

// One request: each carries its own size and look, so that requests queued
// back to back at different sizes are each drawn at their own.
struct VTOTorvuShoppingLIVEImageRequest {
	VTOTorvuShoppingLIVEImageProcessFinished *receiver = nullptr;
	QString url;
	QString path;
	QSize size;
	QMargins margins;
	int radius = 0;
	QSize badgeSize;
	quint64 ticket = 0;
};

// Drawn on the worker as images; the GUI thread makes the pixmaps.
struct VTOTorvuShoppingLIVEImages {
	QImage image;
	QImage imageSelected;
	QImage badgeImage;
	QImage badgeImageSelected;
	// Set only when the file was read for this request.
	QImage loaded;
};

class VTOVTOTorvuShoppingLIVEImageLoadProcessor : public QObject {
	Q_OBJECT
public:
	void process(VTOTorvuShoppingLIVEDataManager *manager, const VTOTorvuShoppingLIVEImageRequest &request);
};

class VTOVTOTorvuShoppingLIVEImageLoadThread
	: public VTOResourcesProcessThread<VTOVTOTorvuShoppingLIVEImageLoadProcessor,
					   VTOTorvuShoppingLIVEImageRequest> {
public:
	explicit VTOVTOTorvuShoppingLIVEImageLoadThread(VTOTorvuShoppingLIVEDataManager *manager);
	~VTOVTOTorvuShoppingLIVEImageLoadThread() override;

	// Test seam: runs on the worker with each item taken, before it is
	// processed, so that a test can hold the worker there.
	void setItemTakenForTesting(std::function<void(const VTOTorvuShoppingLIVEImageRequest &)> hook);

protected:
	void processLoop() override;

private:
	VTOTorvuShoppingLIVEDataManager *manager;
	std::function<void(const VTOTorvuShoppingLIVEImageRequest &)> itemTaken;
};
