#pragma once
// The three workers of the file manager: turning the user's files into "MY"
// items, deleting their thumbnails, and building the tiles' pixmaps.

#include "MotionData.h"
#include "VTOResourcesProcessThread.h"

#include <libbasekit/basekit.h>

#include <QImage>
#include <QObject>
#include <QPixmap>

#include <tuple>

// What a tile implements to receive its pixmaps. thread is the thread that
// makes the call; pixmaps may be null.
class VTOResourcesThumbnailProcessFinished {
public:
	virtual ~VTOResourcesThumbnailProcessFinished() = default;
	virtual void thumbnailProcessFinished(QThread *thread, const QString &itemId, const QPixmap &normal,
					      const QPixmap &selected) = 0;
};

// Error bits of one added file, ORed per view and round.
enum VTOAddError : int {
	AddErrorTooLarge = 1,
	AddErrorOpen = 2,
	AddErrorNoFrame = 4,
	AddErrorKind = 8,
	AddErrorNotFile = 16,
	AddErrorThumbnail = 32,
};

class VTOAddMyResourcesThread;

class VTOAddMyResourcesProcessor : public QObject {
	Q_OBJECT

public:
	int addMyResource(MotionData &md, QObject *sourceUi, const QString &path, VTOAddMyResourcesThread *queue);
	bool saveThumbnailImage(QString &thumbnailPath, const QImage &frame, const QSize &frameSize,
				const QString &itemId, const QString &sourcePath);

signals:
	void addResourceFinished(QObject *sourceUi, const MotionData &md, bool isLast);
	void addResourcesFinished(QObject *sourceUi, int error);
};

class VTODeleteMyResourcesProcessor : public QObject {
	Q_OBJECT

public:
	void deleteMyResource(QObject *sourceUi, const MotionData &md);

signals:
	void addResourceFinished(QObject *sourceUi, const MotionData &md, bool isLast);
	void addResourcesFinished(QObject *sourceUi, int error);
};

class VTOResourcesThumbnailProcessor : public QObject {
	Q_OBJECT

public:
	void createThumbnail(VTOResourcesThumbnailProcessFinished *receiver, const vto::QObjectPtr<QObject> &guard,
			     const MotionData &md, bool style);
};

class VTOAddMyResourcesThread : public VTOResourcesBatchProcessThread<VTOAddMyResourcesProcessor, QString> {
public:
	VTOAddMyResourcesProcessor *processor() const { return this->worker(); }
	// No other file of that view is waiting.
	bool isLastOf(QObject *sourceUi);

protected:
	void process() override;
};

class VTODeleteResourcesThread : public VTOResourcesBatchProcessThread<VTODeleteMyResourcesProcessor, MotionData> {
protected:
	void process() override;
};

// (receiver, a guard of the receiver's object, item, style flag): an answer
// for a receiver that is gone is dropped.
using VTOThumbnailRequest =
	std::tuple<VTOResourcesThumbnailProcessFinished *, vto::QObjectPtr<QObject>, MotionData, bool>;

class VTOResourcesThumbnailThread : public VTOMotionProcessThread<VTOResourcesThumbnailProcessor, VTOThumbnailRequest> {
protected:
	void process() override;
};
