#pragma once
// One sticker of the reaction-sticker panel: an 80x80 button drawing its
// thumbnail, a loading icon while the sticker is fetched, and a selection
// border. Thumbnails are kept in a versioned cache file per URL.

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>
#include <QUrl>

class VTOThumbnailLabel : public QPushButton {
	Q_OBJECT
	Q_PROPERTY(QSize loadingIconSize READ LoadingIconSize WRITE SetLoadingIconSize)
	Q_PROPERTY(double radio READ Radio WRITE SetRadio)

public:
	explicit VTOThumbnailLabel(QWidget *parent = nullptr);

	void SetFileName(const QString &path, bool download, qint64 version);
	void SetSelected(bool on);
	void AdvanceLoadingFrame();
	void UpdatePixmapRect();
	QString GetCacheFilePath(const QUrl &url) const;
	bool LoadFromCache();
	// Whether a thumbnail may come from url: the network or the program's
	// own resources, never a file of the machine.
	static bool IsAllowedThumbnailUrl(const QUrl &url);

	QSize LoadingIconSize() const { return loadingIconSize; }
	void SetLoadingIconSize(const QSize &size);
	double Radio() const { return radio; }
	void SetRadio(double value);
	QRect PixmapRect() const { return pixmapRect; }
	QRect LoadingRect() const { return loadingRect; }
	const QPixmap &Pixmap() const { return pixmap; }

	bool loading = false;
	int loadingIndex = 1;
	QString cacheDir;
	QUrl url;
	qint64 version = 0;

public slots:
	void RefreshDownload(const QByteArray &data);

protected:
	void paintEvent(QPaintEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
	void showEvent(QShowEvent *event) override;

private:
	void showBytes(const QByteArray &bytes);
	void pictureShown();
	void updatePixmapRectLater();

	QPixmap pixmap;
	QRect pixmapRect;
	QRect loadingRect;
	QLabel *border = nullptr;
	QSvgRenderer svgRenderer;
	QSize loadingIconSize;
	double radio = 1.0;
};
