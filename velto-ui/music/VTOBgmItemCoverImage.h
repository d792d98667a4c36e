#pragma once
// A label that paints its own picture stretched to its size, optionally
// clipped to a rounded square: the cover and the blurred panel behind it.

#include <QLabel>
#include <QPixmap>

class VTOBgmItemCoverImage : public QLabel {
	Q_OBJECT

public:
	using QLabel::QLabel;

	void SetPixmap(const QPixmap &pixmap);
	void SetRounded(bool on) { rounded = on; }
	QPixmap Pixmap() const { return pixmap; }

protected:
	void paintEvent(QPaintEvent *event) override;

private:
	QPixmap pixmap;
	bool rounded = false;
};
