#include "VTOCropImage.h"
#include "ui_VTOCropImage.h"

#include "slider-ignore-scroll.hpp"

#include <libjournal/journal.h>
#include <libwidgetkit/VTOStyle.h>

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRect>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const char k_crop_module[] = "VTOCropImage";

// Draws the picture scaled to its own geometry, clipped to what is painted:
// QLabel would keep a scaled copy of the whole label, hundreds of megabytes
// for a large picture zoomed to three times its size.
class VTOCropPictureLabel : public QLabel {
public:
	using QLabel::QLabel;

protected:
	void paintEvent(QPaintEvent *event) override
	{
		const QPixmap shown = pixmap();
		if (shown.isNull())
			return;
		QPainter painter(this);
		painter.setRenderHint(QPainter::SmoothPixmapTransform);
		painter.setClipRegion(event->region());
		painter.drawPixmap(rect(), shown);
	}
};

QFrame *crop_mask_frame(QWidget *parent, const char *name)
{
	auto *frame = new QFrame(parent);
	frame->setObjectName(QString::fromLatin1(name));
	frame->setFrameShape(QFrame::NoFrame);
	frame->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 0.5)"));
	frame->setAttribute(Qt::WA_TransparentForMouseEvents);
	return frame;
}

} // namespace

VTOCropImage::VTOCropImage(const QPixmap &picture, const QSize &cropSize, QWidget *parent)
	: VTODialogView(parent), ui(std::make_unique<Ui::VTOCropImage>()), m_cropSize(cropSize), m_picture(picture)
{
	vto_add_css(this, {QStringLiteral("VTOCropImage")});
	setResizeEnabled(false);
	ui->setupUi(content());
	setWindowTitle(tr("CropImage.Title"));

	m_imageLabel = new VTOCropPictureLabel(ui->preview);
	m_imageLabel->setObjectName(QStringLiteral("cropPicture"));
	m_imageLabel->setFrameShape(QFrame::NoFrame);
	m_imageLabel->setScaledContents(true);
	m_imageLabel->setPixmap(m_picture);
	m_imageLabel->move(0, 0);
	m_imageLabel->setMouseTracking(true);
	m_imageLabel->installEventFilter(this);

	// Made after the picture, so they lie over it.
	QFrame *left = crop_mask_frame(ui->preview, "left");
	QFrame *top = crop_mask_frame(ui->preview, "top");
	QFrame *right = crop_mask_frame(ui->preview, "right");
	QFrame *bottom = crop_mask_frame(ui->preview, "bottom");

	m_cropFrame = new QFrame(ui->preview);
	m_cropFrame->setObjectName(QStringLiteral("middle"));
	m_cropFrame->setFixedSize(m_cropSize);
	m_cropFrame->setStyleSheet(QStringLiteral("QFrame { border: /*hdpi*/ 1px solid #effc35; background-color: "
						  "rgba(216, 216, 216, 0); margin: 0; padding: 0; }"));
	m_cropFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
	m_cropFrame->installEventFilter(this);

	// The frame sits in the middle; the masks darken everything around it.
	auto *row = new QHBoxLayout(ui->preview);
	row->setContentsMargins(0, 0, 0, 0);
	row->setSpacing(0);
	auto *column = new QVBoxLayout;
	column->setContentsMargins(0, 0, 0, 0);
	column->setSpacing(0);
	column->addWidget(top, 1);
	column->addWidget(m_cropFrame, 0);
	column->addWidget(bottom, 1);
	row->addWidget(left, 1);
	row->addLayout(column);
	row->addWidget(right, 1);

	// setupUi binds the content's slots; the handlers are the dialog's.
	QMetaObject::connectSlotsByName(this);
	initSize(510, 478);
}

VTOCropImage::VTOCropImage(const QString &picturePath, const QSize &cropSize, QWidget *parent)
	: VTOCropImage(QPixmap(picturePath), cropSize, parent)
{
}

VTOCropImage::~VTOCropImage() = default;

void VTOCropImage::setButtons(int flags)
{
	ui->backButton->setVisible(flags & Back);
	ui->okButton->setVisible(flags & Ok);
	ui->cancelButton->setVisible(flags & Cancel);
}

int VTOCropImage::cropImage(QPixmap &cropped, const QPixmap &picture, const QSize &cropSize, int buttons,
			    QWidget *parent)
{
	VTOCropImage dialog(picture, cropSize, parent);
	dialog.setButtons(buttons);
	const int result = dialog.exec();
	if (result == Ok)
		cropped = dialog.croppedImage();
	return result;
}

int VTOCropImage::cropImage(QPixmap &cropped, const QString &picturePath, const QSize &cropSize, int buttons,
			    QWidget *parent)
{
	return cropImage(cropped, QPixmap(picturePath), cropSize, buttons, parent);
}

bool VTOCropImage::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == m_cropFrame && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
		placePicture();
	else if (watched == m_imageLabel && dragEvent(event))
		return true;
	return VTODialogView::eventFilter(watched, event);
}

// The smallest size at which the picture covers the frame, placed so that
// the frame shows its middle.
void VTOCropImage::placePicture()
{
	const QRect crop(m_cropFrame->pos(), m_cropFrame->size());
	const QSize preview = ui->preview->size();
	const QSize picture = m_picture.size();
	if (preview.isEmpty() || picture.isEmpty() || crop.isEmpty())
		return;

	int x = 0;
	int y = 0;
	int width = 0;
	int height = 0;
	if (qint64(picture.width()) * crop.height() < qint64(picture.height()) * crop.width()) {
		width = crop.width();
		height = qMax(qRound(double(crop.width()) * picture.height() / picture.width()), crop.height());
		y = qMin((preview.height() - height) / 2, crop.y());
		x = crop.x();
	} else {
		height = crop.height();
		width = qMax(qRound(double(crop.height()) * picture.width() / picture.height()), crop.width());
		x = qMin((preview.width() - width) / 2, crop.x());
		y = crop.y();
	}
	m_imageLabel->setGeometry(x, y, width, height);

	m_minScale = double(width) / picture.width();
	{
		const QSignalBlocker blocker(ui->slider);
		ui->slider->setRange(int(m_minScale * 1000), int(m_maxScale * 1000));
	}
	ui->slider->setValue(int(m_minScale * 1000));
}

bool VTOCropImage::dragEvent(QEvent *event)
{
	switch (event->type()) {
	case QEvent::MouseButtonPress:
		m_dragging = true;
		m_lastMousePos = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
		setCursor(Qt::PointingHandCursor);
		return true;
	case QEvent::MouseButtonRelease:
		m_dragging = false;
		setCursor(Qt::ArrowCursor);
		return true;
	case QEvent::MouseMove: {
		if (!m_dragging)
			return false;
		const QPoint position = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
		if (position == m_lastMousePos)
			return true;
		const QPoint moved = m_imageLabel->pos() + (position - m_lastMousePos);
		// The frame never shows anything but the picture.
		if (QRect(moved, m_imageLabel->size()).contains(m_cropFrame->geometry()))
			m_imageLabel->move(moved);
		m_lastMousePos = position;
		return true;
	}
	default:
		return false;
	}
}

void VTOCropImage::on_slider_valueChanged(int value)
{
	const QRect image = m_imageLabel->geometry();
	const QRect crop = m_cropFrame->geometry();
	if (image.isEmpty() || crop.isEmpty())
		return;

	// The point under the frame's centre stays there.
	const QPoint centre = crop.center() - image.topLeft();
	const QSize size(qMax(qRound(m_picture.width() * value / 1000.0), crop.width()),
			 qMax(qRound(m_picture.height() * value / 1000.0), crop.height()));
	const double grow = 1.0 - double(size.width()) / image.width();
	QRect placed(QPoint(qRound(centre.x() * grow) + image.left(), qRound(centre.y() * grow) + image.top()), size);

	// Zoomed out near an edge, the picture is pulled back over the frame.
	if (!placed.contains(crop)) {
		if (placed.left() > crop.left())
			placed.moveLeft(crop.left());
		if (placed.top() > crop.top())
			placed.moveTop(crop.top());
		if (placed.right() < crop.right())
			placed.moveRight(crop.right());
		if (placed.bottom() < crop.bottom())
			placed.moveBottom(crop.bottom());
	}
	m_imageLabel->setGeometry(placed);
}

void VTOCropImage::on_smallButton_clicked()
{
	vto_ui_step(false, k_crop_module, "Crop Image's Zoom Out Button", "Click", __FILE__, __LINE__);
	ui->slider->setValue(int(m_minScale * 1000));
}

void VTOCropImage::on_largeButton_clicked()
{
	vto_ui_step(false, k_crop_module, "Crop Image's Zoom In Button", "Click", __FILE__, __LINE__);
	ui->slider->setValue(int(m_maxScale * 1000));
}

void VTOCropImage::on_backButton_clicked()
{
	vto_ui_step(false, k_crop_module, "Crop Image's Back Button", "Click", __FILE__, __LINE__);
	done(Back);
}

void VTOCropImage::on_okButton_clicked()
{
	vto_ui_step(false, k_crop_module, "Crop Image's OK Button", "Click", __FILE__, __LINE__);
	// Without a picture there is nothing to crop: the result stays empty.
	if (!m_picture.isNull()) {
		const QPoint topLeft = m_cropFrame->pos() - m_imageLabel->pos();
		m_cropped = m_imageLabel->grab(QRect(topLeft, m_cropFrame->size()));
	}
	done(Ok);
}

void VTOCropImage::on_cancelButton_clicked()
{
	vto_ui_step(false, k_crop_module, "Crop Image's Cancel Button", "Click", __FILE__, __LINE__);
	done(Cancel);
}
