#pragma once
// One sticker of the Giphy picker: downloads its preview, plays it from
// decoded frames while it is visible, and on a left click downloads the
// original and announces it. Results of the downloader are kept only when
// their owner is this label (the preview) or its original token.

#include "GiphyTypes.h"

#include <QBasicTimer>
#include <QLabel>
#include <QPointer>
#include <QVariant>

#include <vector>

class VTOLoadingEvent;

class MovieLabel : public QLabel {
	Q_OBJECT

public:
	static constexpr int k_draw_max = 56;

	explicit MovieLabel(QWidget *parent = nullptr);

	void SetStickerData(const GiphyData &data);
	const GiphyData &StickerData() const { return sticker; }
	void SetClicked(bool clicked);
	bool IsClicked() const { return clicked; }

	// For checks: the kept frames, where they are drawn, the frame shown.
	int FrameCount() const { return int(frames.size()); }
	QImage FrameImage(int index) const { return frames.at(size_t(index)).toImage(); }
	QRect DrawRect() const { return drawRect; }
	int FrameIndex() const { return frameIndex; }
	int FrameDelay() const { return frameDelay; }
	// The draw size of a preview of size inside 56×56.
	static QSize FitDrawSize(const QSize &size);

signals:
	void excuteTask(const DownloadTaskData &taskData);
	void OriginalDownloaded(const GiphyData &taskData, const QString &fileName,
				const QVariant &extraData = QVariant());
	void DownLoadError();
	void Clicked(const GiphyData &taskData);

public slots:
	void downloadCallback(const TaskResponData &responData);

protected:
	void timerEvent(QTimerEvent *event) override;
	void mousePressEvent(QMouseEvent *event) override;
	void paintEvent(QPaintEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;

private:
	void requestPreview();
	void requestOriginal();
	void setLoadingIconVisible(bool visible);
	void setUseDefaultIcon(bool value);
	void computeDrawRect();
	void loadFrames();
	void centreLoadingIcon();

	GiphyData sticker;
	QLabel *loadingIcon = nullptr;
	QObject *originalToken = nullptr;
	TaskResponData thumbnail;
	bool clicked = false;
	QBasicTimer timer;
	int frameIndex = -1;
	int frameDelay = 0;
	std::vector<QPixmap> frames;
	QSize drawSize;
	QRect drawRect;
	QPointer<VTOLoadingEvent> loadingEvent;
};
