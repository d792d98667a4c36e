#pragma once
// The picture buttons of the properties view's image-group rows and colour
// lists, and the camera's virtual-background state button.

#include <QFrame>
#include <QPixmap>
#include <QPushButton>
#include <QSize>

#include <functional>

class QButtonGroup;
class QLabel;
class VTOApngLabel;

class ImageButton : public QPushButton {
	Q_OBJECT
public:
	ImageButton(QButtonGroup *group, int type, const QString &imagePath, int id, bool checked);

protected:
	void paintEvent(QPaintEvent *event) override;

private:
	QPixmap picture;
};

// A picture given by style sheet, or (isImage false) a colour dot of a
// libobs colour (0xAABBGGRR) in decimal.
class BorderImageButton : public QPushButton {
	Q_OBJECT
public:
	BorderImageButton(QButtonGroup *group, int type, const QString &text, int id, bool checked, bool isImage);

protected:
	void paintEvent(QPaintEvent *event) override;

private:
	QLabel *borderLabel = nullptr;
	bool isImage = false;
};

class ImageAPNGButton : public QPushButton {
	Q_OBJECT
public:
	ImageAPNGButton(QButtonGroup *group, int type, const QString &moviePath, int id, bool checked,
			const QSize &movieSize);
	VTOApngLabel *movie() const { return m_movie; }

private:
	QSize movieSize;
	VTOApngLabel *m_movie = nullptr;
};

class CameraVirtualBackgroundStateButton : public QFrame {
	Q_OBJECT
public:
	CameraVirtualBackgroundStateButton(const QString &text, QWidget *parent, std::function<void()> clickedCallback);

signals:
	void clicked();

protected:
	bool event(QEvent *event) override;

private:
	void setHovered(bool value);
	void setPressed(bool value);

	bool hovered = false;
	bool pressed = false;
};
