#pragma once
// A channel's round avatar with the platform's badge at its bottom-right
// corner, dimmed while disabled, optionally inside a live ring. The picture
// is composed on the channel store's worker; the label only paints it.

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QTimer;

class ComplexHeaderIcon : public QLabel {
	Q_OBJECT
	Q_PROPERTY(bool Active READ isActive WRITE setActive)

public:
	explicit ComplexHeaderIcon(QWidget *parent = nullptr);
	~ComplexHeaderIcon() override;

	// scale: the caller's screen scale; the avatar is read at that much more detail.
	void setPixmap(const QString &path, const QSize &size = QSize(30, 30), bool round = true, double scale = 1.0);
	void setPlatformPixmap(const QString &path, const QSize &size = QSize(16, 16), bool round = true);
	void setDefaultAvatarPath(const QString &path);
	// Only stores the path: the next drawing uses it.
	void setPixmapPath(const QString &path);
	// What the last setPixmap and setPlatformPixmap asked for.
	QString pixmapPath() const { return m_avatarPath; }
	QString platformPixmapPath() const { return m_badgePath; }
	QSize platformPixmapSize() const { return m_badgeSize; }
	void setActive(bool active);
	bool isActive() const { return m_liveRing; }
	void setPadding(int padding);
	void setUseContentsRect(bool use);
	// Compositions asked of the worker that have neither finished nor been skipped.
	int pendingCompositions() const;

signals:
	void paintingFinished();

protected:
	void paintEvent(QPaintEvent *event) override;

private slots:
	void delayDraw();

private:
	// Inputs of one composition, copied on the GUI thread.
	struct Snapshot {
		QString avatarPath;
		QString badgePath;
		QString defaultAvatarPath;
		QSize avatarSize;
		QSize badgeSize;
		double avatarScale = 1.0;
		bool avatarRound = true;
		bool badgeRound = true;
		bool enabled = true;
		bool useContentsRect = false;
		int padding = 0;
		QRect contentsRect;
		QRect widgetRect;
		int deviceWidth = 0;
		int deviceHeight = 0;
		double ratio = 1.0;
	};
	struct Composition {
		QImage avatar;
		QImage badge;
		QImage composed;
	};
	// Any thread: images only, no pixmap.
	static Composition compose(const Snapshot &snapshot);

	struct DrawState;
	void takeComposition(const Composition &composition);

	QString m_avatarPath;
	QString m_badgePath;
	QString m_defaultAvatarPath;
	QSize m_avatarSize{30, 30};
	QSize m_badgeSize{16, 16};
	double m_avatarScale = 1.0;
	bool m_avatarRound = true;
	bool m_badgeRound = true;
	bool m_liveRing = false;
	bool m_useContentsRect = false;
	int m_padding = 6;
	QPixmap m_avatar;
	QPixmap m_badge;
	QPixmap m_composed;
	bool m_enabled = true;
	QRect m_contentsRect;
	QRect m_widgetRect;
	int m_deviceWidth = 0;
	int m_deviceHeight = 0;
	double m_ratio = 1.0;
	QTimer *m_drawTimer = nullptr;
	QPixmap m_liveRingPixmap;
	QPixmap m_liveRingScaled;
	double m_liveRingScaledRatio = 0.0;
	// Shared with the queued tasks, which outlive the label.
	std::shared_ptr<DrawState> m_state;
};
