/*
 * Builds a cover panel from a blurred background, a sharp cover with an equalizer in its corner,
 * and two text lines. Both SetImage overloads give one pixmap to background and cover and then
 * call ResizeUI, which places the children by hand because the layout holds only the background.
 * Equalizer placement is queued separately, after a resize or a change of playing state. A press
 * away from the side edges starts a drag, reported through CoverPressed until the release.
 */
#include "VTOBgmItemCoverView.h"

#include "VTOBgmItemCoverImage.h"

#include <libwidgetkit/VTOScrollingLabel.h>

#include <QGraphicsBlurEffect>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QMovie>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// The blur follows the panel's width: 30 % of it.
int coverBlurRadius(int width)
{
	// Multiplied before dividing, as 90 / 300 alone is 0 in integers. A width of 343 gives 30870 /
	// 300 = 102.
	return width * 90 / 300;
}

QFrame *coverTextFrame(QWidget *parent, const char *name, VTOScrollingLabel *&label, const char *labelName)
{
	auto *frame = new QFrame(parent);
	frame->setObjectName(name);
	auto *layout = new QHBoxLayout(frame);
	layout->setContentsMargins(20, 0, 20, 0);
	// label is a reference to the caller's pointer, so this fills the member passed in.
	label = new VTOScrollingLabel(frame);
	label->setObjectName(labelName);
	label->setAlignment(Qt::AlignCenter);
	layout->addWidget(label);
	return frame;
}

} // namespace

void VTOBgmItemCoverView::Form::setupUi(QFrame *form)
{
	if (form->objectName().isEmpty())
		form->setObjectName("VTOBgmItemCoverView");
	form->resize(343, 280);
	form->setStyleSheet(QString());
	form->setWindowTitle(QStringLiteral("Form"));
	verticalLayout = new QVBoxLayout(form);
	verticalLayout->setObjectName("verticalLayout");
	verticalLayout->setSpacing(0);
	verticalLayout->setContentsMargins(0, 0, 0, 0);
	backgroundLabel = new VTOBgmItemCoverImage(form);
	backgroundLabel->setObjectName("backgroundLabel");
	backgroundLabel->setText(QString());
	verticalLayout->addWidget(backgroundLabel);
	QMetaObject::connectSlotsByName(form);
}

VTOBgmItemCoverView::VTOBgmItemCoverView(QWidget *parent) : QFrame(parent), ui(std::make_unique<Form>())
{
	ui->setupUi(this);

	blurEffect = new QGraphicsBlurEffect(ui->backgroundLabel);
	blurEffect->setBlurRadius(coverBlurRadius(width()));
	ui->backgroundLabel->setGraphicsEffect(blurEffect);

	// A child of the panel, not of backgroundLabel: an effect also covers a widget's children, and
	// the cover would be blurred too.
	imageLabel = new VTOBgmItemCoverImage(this);
	imageLabel->setObjectName("imageLabel");
	imageLabel->SetRounded(true);
	auto *shadow = new QGraphicsDropShadowEffect(imageLabel);
	shadow->setOffset(0, 0);
	shadow->setColor(QColor(0, 0, 0, 128));
	shadow->setBlurRadius(5);
	imageLabel->setGraphicsEffect(shadow);

	titleFrame = coverTextFrame(this, "titleFrame", titleLabel, "titleLabel");
	producerFrame = coverTextFrame(this, "producerFrame", producerLabel, "producerLabel");
	// A widget holds one graphics effect at a time and owns it, so the blur, the shadow and this
	// opacity each sit on a different widget.
	auto *opacity = new QGraphicsOpacityEffect(producerLabel);
	opacity->setOpacity(0.6);
	producerLabel->setGraphicsEffect(opacity);

	// Lies inside the cover, so its position is counted from the cover's corner and moves with it.
	playingLabel = new QLabel(imageLabel);
	playingLabel->setObjectName("playingLabel");
	// Has no parent, so the destructor must dispose of it.
	playingMovie = new QMovie(QStringLiteral(":/resource/images/bgm/BGM_equalizer.gif"));
	playingMovie->setScaledSize(QSize(16, 16));
	playingLabel->setMovie(playingMovie);
	playingLabel->hide();
}

VTOBgmItemCoverView::~VTOBgmItemCoverView()
{
	// The label shows the movie until it goes with this panel.
	playingMovie->deleteLater();
}

void VTOBgmItemCoverView::SetImage(const QString &path)
{
	// An empty path keeps the picture already shown. The QImage overload differs: a null image
	// gives a null pixmap and blanks both labels.
	if (path.isEmpty())
		return;
	coverPath = path;
	const QPixmap pixmap(path);
	ui->backgroundLabel->SetPixmap(pixmap);
	imageLabel->SetPixmap(pixmap);
	ResizeUI();
}

void VTOBgmItemCoverView::SetImage(const QImage &image)
{
	const QPixmap pixmap = QPixmap::fromImage(image);
	ui->backgroundLabel->SetPixmap(pixmap);
	imageLabel->SetPixmap(pixmap);
	ResizeUI();
}

void VTOBgmItemCoverView::SetTitleAndProducer(const QString &title, const QString &producer)
{
	if (!titleLabel || !producerLabel)
		return;
	titleLabel->SetText(title);
	producerLabel->SetText(producer);
}

void VTOBgmItemCoverView::SetPlaying(bool playing)
{
	if (!playingMovie || !playingLabel)
		return;
	if (playing)
		playingMovie->start();
	else
		playingMovie->stop();
	playingLabel->setVisible(playing);
	// Queued, so the label is placed once the caller has returned to the event loop.
	QMetaObject::invokeMethod(this, &VTOBgmItemCoverView::PlaceEqualizer, Qt::QueuedConnection);
}

void VTOBgmItemCoverView::PlaceEqualizer()
{
	// Keeps 7 px to the left and bottom edges of the cover: with a 130 px cover and a 16 px label,
	// y is 107.
	if (playingLabel)
		playingLabel->setGeometry(7, imageLabel->height() - playingLabel->height() - 7, playingLabel->width(),
					  playingLabel->height());
}

void VTOBgmItemCoverView::ResizeUI()
{
	// Only the width is followed here; the vertical positions are fixed. In a 343 px panel a 130
	// px cover would start at x = 106.
	blurEffect->setBlurRadius(coverBlurRadius(width()));
	imageLabel->move((width() - imageLabel->width()) / 2, 35);
	titleFrame->setGeometry(0, 180, width(), titleLabel->height());
	producerFrame->setGeometry(0, 209, width(), producerLabel->height());
	if (playingLabel)
		QMetaObject::invokeMethod(this, &VTOBgmItemCoverView::PlaceEqualizer, Qt::QueuedConnection);
}

void VTOBgmItemCoverView::mousePressEvent(QMouseEvent *event)
{
	if (event->button() != Qt::LeftButton)
		return;
	const int x = event->position().toPoint().x();
	// The outer 10 px on each side go to the base class and start no drag. At a width of 343,
	// presses from x = 10 to 333 count.
	if (x < 10 || x > width() - 10) {
		QFrame::mousePressEvent(event);
		return;
	}
	// Not passed on to QFrame, whose handler would ignore the press and let it go to the parent
	// widget.
	pressPos = event->position().toPoint();
	pressed = true;
}

void VTOBgmItemCoverView::mouseMoveEvent(QMouseEvent *event)
{
	QFrame::mouseMoveEvent(event);
	// The offset is measured from the press, not from the previous move: pressed at (100, 50) and
	// now at (110, 55), it is (10, 5).
	if (pressed)
		emit CoverPressed(event->position().toPoint() - pressPos);
}

void VTOBgmItemCoverView::mouseReleaseEvent(QMouseEvent *event)
{
	// The release of any button ends the drag.
	pressed = false;
	QFrame::mouseReleaseEvent(event);
}

void VTOBgmItemCoverView::resizeEvent(QResizeEvent *event)
{
	// Found by its name at run time, so ResizeUI must stay known to the meta-object system; a
	// rename would still compile but stop the layout from following. Queued, so it runs after this
	// resize has been handled.
	QMetaObject::invokeMethod(this, "ResizeUI", Qt::QueuedConnection);
	QFrame::resizeEvent(event);
}
