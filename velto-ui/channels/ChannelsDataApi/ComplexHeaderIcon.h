#pragma once
// A channel's round avatar with the platform's badge at its bottom-right
// corner, dimmed while disabled, optionally inside a live ring. The picture
// is composed on the channel store's worker; the label only paints it.

#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QString>

class QTimer;

class ComplexHeaderIcon : public QLabel {
	Q_OBJECT
	Q_PROPERTY(bool Active READ isActive WRITE setActive)

public:
	explicit ComplexHeaderIcon(QWidget *parent = nullptr);
	~ComplexHeaderIcon() override;

	void setPixmap(const QString &path, const QSize &size = QSize(30, 30), bool round = true);
	void setPlatformPixmap(const QString &path, const QSize &size = QSize(16, 16), bool round = true);
	void setDefaultAvatarPath(const QString &path);
	void setActive(bool active);
	bool isActive() const { return m_liveRing; }
	void setPadding(int padding);
	void setUseContentsRect(bool use);

signals:
	void paintingFinished();

protected:
	void paintEvent(QPaintEvent *event) override;

private slots:
	void delayDraw();

private:
	QString m_avatarPath;
	QString m_badgePath;
	QString m_defaultAvatarPath;
	QSize m_avatarSize{30, 30};
	QSize m_badgeSize{16, 16};
	bool m_avatarRound = true;
	bool m_badgeRound = true;
	bool m_liveRing = false;
	bool m_useContentsRect = false;
	int m_padding = 6;
	QPixmap m_composed;
	QTimer *m_drawTimer = nullptr;
};
