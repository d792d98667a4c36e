#pragma once
// A round profile picture with the badge of the login service at its lower
// right, as the settings dialog's account section shows it.

#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <memory>

namespace Ui {
class VTOComplexHeaderIcon;
}

class VTOComplexHeaderIcon : public QLabel {
	Q_OBJECT

public:
	explicit VTOComplexHeaderIcon(QWidget *parent = nullptr);
	~VTOComplexHeaderIcon() override;

	// Shows the badge.
	void setPlatformPixmap(const QPixmap &pixmap);
	// The badge drawn from a file at size on a transparent ground: an SVG
	// rendered at that size, any other picture scaled to it. A file that
	// cannot be drawn leaves the badge empty.
	void setPlatformIcon(const QString &imagePath, const QSize &size);
	QLabel *platformLabel() const;

protected:
	void changeEvent(QEvent *event) override;

private:
	std::unique_ptr<Ui::VTOComplexHeaderIcon> ui;
	QPixmap badge;
};
