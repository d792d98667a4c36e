/*
 * Draws a text, or a JSON object as compact text, as a square QR code with an optional logo in the
 * middle. Each module gets a whole number of pixels, and what is left over widens the white
 * border. A null image means that the sizes do not fit or the text could not be encoded.
 */
#include "libwidgetkit/VTOQrImage.h"

#include <QJsonDocument>
#include <QPainter>

#include <qrencode.h>

#include <memory>

QImage vto_generate_qr_image(const QJsonObject &info, int size, int margin, const QPixmap &logo)
{
	return vto_generate_qr_image(QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)), size,
				     margin, logo);
}

QImage vto_generate_qr_image(const QString &content, int size, int margin, const QPixmap &logo)
{
	if (size <= 0 || margin < 0 || 2 * margin >= size)
		return {};
	const QByteArray text = content.toUtf8();
	// Version 0 lets the library pick the symbol size, and level H gives the most error
	// correction, which the logo uses up in part. QRcode_free runs on every return.
	std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_H),
							     &QRcode_free);
	if (!code || code->width <= 0)
		return {};

	const int modules = code->width;
	const int inner = size - 2 * margin;
	// Whole pixels per module keep the edges sharp for a reader.
	const int cell = inner / modules;
	if (cell <= 0)
		return {};
	// For size 200, margin 10 and 33 modules: inner is 180, cell 5, the code 165 wide and offset
	// 17, more than the margin asked for.
	const int offset = (size - cell * modules) / 2;

	QImage image(size, size, QImage::Format_RGB32);
	image.fill(Qt::white);
	QPainter painter(&image);
	painter.setPen(Qt::NoPen);
	painter.setBrush(Qt::black);
	// Only the lowest bit of each byte tells dark from light; the library keeps other flags in the
	// rest.
	for (int y = 0; y < modules; ++y)
		for (int x = 0; x < modules; ++x)
			if (code->data[y * modules + x] & 1)
				painter.drawRect(offset + x * cell, offset + y * cell, cell, cell);
	if (!logo.isNull()) {
		// A seventh of the side: larger logos hide enough of a dense code
		// (many addresses) that readers give up, level H or not.
		const int room = cell * modules / 7;
		// Small logos are not enlarged. With a code 165 wide, room is 23.
		const QPixmap fitted = logo.width() > room || logo.height() > room
					       ? logo.scaled(room, room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
					       : logo;
		const QRect area((size - fitted.width()) / 2, (size - fitted.height()) / 2, fitted.width(),
				 fitted.height());
		painter.setBrush(Qt::white);
		// A white patch reaches half a module past the logo, 2 pixels for a cell of 5, and sets it
		// off from the dark modules.
		painter.drawRect(area.adjusted(-cell / 2, -cell / 2, cell / 2, cell / 2));
		painter.drawPixmap(area.topLeft(), fitted);
	}
	return image;
}
