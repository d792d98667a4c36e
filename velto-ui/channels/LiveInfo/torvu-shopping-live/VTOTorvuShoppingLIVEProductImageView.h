#pragma once
// A product's picture in a product row: rounded, with the live badge when the
// product has a live discount, and its page opened by a click.

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEImageLoadThread.h"

#include <QLabel>
#include <QPixmap>

class VTOTorvuShoppingLIVEProductImageView : public QLabel, public VTOTorvuShoppingLIVEImageProcessFinished {
	Q_OBJECT
public:
	explicit VTOTorvuShoppingLIVEProductImageView(QWidget *parent = nullptr);

	// The images held stay until new ones arrive; a view not yet sized (1 x 1) asks for none.
	void setImageInfo(const QString &linkUrl, const QString &imageUrl, const QString &imagePath, bool liveBadge,
			  bool liveInfo, double opacity);
	void setImagePixmap(const QString &linkUrl, const QPixmap &image, const QPixmap &imageHover, bool liveBadge,
			    bool liveInfo, double opacity);
	void hoverEnter();
	void hoverLeave();

	// Answers of the image pipeline; an answer for another URL is ignored.
	void processFinished(bool ok, QThread *thread, const QString &url, const QPixmap &image,
			     const QPixmap &imageSelected, const QPixmap &badgeImage,
			     const QPixmap &badgeImageSelected) override;
	// No answer of an earlier request reaches the view any more.
	void dropPendingImage();

	QString imageUrl() const { return m_imageUrl; }
	QString linkUrl() const { return m_linkUrl; }
	const QPixmap &image() const { return m_image; }
	bool isHovered() const { return m_hovered; }
	bool liveBadge() const { return m_liveBadge; }
	double opacity() const { return m_opacity; }
	QLabel *borderLabel() const { return m_borderLabel; }

protected:
	bool event(QEvent *event) override;
	void paintEvent(QPaintEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;

private:
	void loadAtCurrentSize();
	void applyImages(const QString &url, const QPixmap &image, const QPixmap &imageHover);

	bool m_liveBadge = false;
	bool m_hovered = false;
	bool m_liveInfo = false;
	double m_opacity = 1.0;
	QString m_linkUrl;
	QString m_imageUrl;
	QString m_imagePath;
	QPixmap m_image;
	QPixmap m_imageHover;
	QPixmap m_badge;
	QLabel *m_borderLabel = nullptr;
};
