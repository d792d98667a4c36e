#include "VTOComplexHeaderIcon.h"
#include "ui_VTOComplexHeaderIcon.h"

#include "log/log-wrappers.hpp"

#include <QEvent>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

VTOComplexHeaderIcon::VTOComplexHeaderIcon(QWidget *parent) : QLabel(parent), ui(new Ui::VTOComplexHeaderIcon)
{
	ui->setupUi(this);
	ui->PlatformLabel->hide();
}

VTOComplexHeaderIcon::~VTOComplexHeaderIcon() = default;

QLabel *VTOComplexHeaderIcon::platformLabel() const
{
	return ui->PlatformLabel;
}

void VTOComplexHeaderIcon::setPlatformPixmap(const QPixmap &pixmap)
{
	badge = pixmap;
	ui->PlatformLabel->setPixmap(pixmap);
	ui->PlatformLabel->show();
}

void VTOComplexHeaderIcon::setPlatformIcon(const QString &imagePath, const QSize &size)
{
	QPixmap drawing(size);
	drawing.fill(Qt::transparent);
	bool drawn = false;
	{
		QPainter painter(&drawing);
		painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
		if (imagePath.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
			QSvgRenderer renderer(imagePath);
			drawn = renderer.isValid();
			if (drawn)
				renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
		} else {
			const QImage image = QImageReader(imagePath).read();
			drawn = !image.isNull();
			if (drawn)
				painter.drawImage(QRect(QPoint(0, 0), size),
						  image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
		}
	}
	if (!drawn) {
		log_warn(false, "main/setting", __FILE__, __LINE__, "the account badge %s cannot be drawn",
			 imagePath.toUtf8().constData());
		drawing = QPixmap(size);
		drawing.fill(Qt::transparent);
	}
	setPlatformPixmap(drawing);
}

void VTOComplexHeaderIcon::changeEvent(QEvent *event)
{
	if (event->type() == QEvent::LanguageChange) {
		ui->retranslateUi(this);
		// A label's text replaces its pixmap: the badge comes back.
		if (!badge.isNull())
			ui->PlatformLabel->setPixmap(badge);
	}
	QLabel::changeEvent(event);
}
