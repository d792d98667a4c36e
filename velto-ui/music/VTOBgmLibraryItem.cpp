/*
 * Shows one library song and keeps its own copy of the record, whose duration_type is the chosen
 * cut. Clicks leave as signals carrying the row; the row does not start playback or change the
 * selection itself. The answers come back through onMediaStateChanged, setSelectedState and
 * selectDuration, which set the visible state. Cuts are numbered 0 to 2 for the three short ones,
 * and any other number counts as the full song.
 */
#include "VTOBgmLibraryItem.h"

#include "ui_VTOBgmLibraryItem.h"

#include "music/VTOBgmSharedStore.h"

#include "locale.hpp"
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOStyle.h>

#include <QEnterEvent>
#include <QFontMetrics>

VTOBgmLibraryItem::VTOBgmLibraryItem(const VTOBgmItemData &data_, QWidget *parent)
	: QFrame(parent), ui(new Ui::VTOBgmLibraryItem), data(data_)
{
	// The dialog connects the row's signals queued, and a queued argument needs a type known to
	// the meta-object system.
	qRegisterMetaType<VTOBgmLibraryItem *>("VTOBgmLibraryItem*");
	ui->setupUi(this);
	ui->nameLabel->setText(data.title);
	// Resizes of the label are watched because the title has to be shortened again for each new
	// width.
	ui->nameLabel->installEventFilter(this);
	ui->itemProducerLabel->setText(data.producer);
	ui->fullButton->setChecked(true);
	ui->loadingBtn->hide();
	ui->checkBtn->hide();
	ui->listenBtn->setToolTip(lookup_text("Bgm.library.preview.on"));
	ui->itemDurationLabel->setText(TimeText(data.duration(data.duration_type)));
	updateDurationButtons();
	setProperty("showHandCursor", true);
}

VTOBgmLibraryItem::~VTOBgmLibraryItem()
{
	// Frees only the struct of pointers; the widgets are children of the frame and go with it.
	delete ui;
}

bool VTOBgmLibraryItem::hasUrl(const QString &url) const
{
	// url_types maps each URL of the song to the number of its cut.
	return data.url_types.contains(url);
}

void VTOBgmLibraryItem::setSelectedState(bool sel)
{
	selected = sel;
	// Exactly one of the two buttons is shown at a time.
	ui->addBtn->setVisible(!sel);
	ui->checkBtn->setVisible(sel);
}

void VTOBgmLibraryItem::markInPlayList(const QString &url)
{
	const auto found = data.url_types.constFind(url);
	if (found == data.url_types.constEnd())
		return;
	QPushButton *buttons[] = {ui->fifteenButton, ui->thirtyButton, ui->sixtyButton, ui->fullButton};
	const int type = *found;
	// The array follows the cut numbers: 1 picks thirtyButton, while 3 or any number outside 0 to
	// 2 picks fullButton. This marks the button's style and does not check it.
	vto_flush_style(buttons[type >= 0 && type <= 2 ? type : 3], "selected", true);
}

void VTOBgmLibraryItem::onMediaStateChanged(QString url, obs_media_state state)
{
	// The dialog sends every state to all its rows; this lookup lets only the song that owns the
	// URL react.
	const auto found = data.url_types.constFind(url);
	if (found == data.url_types.constEnd())
		return;
	const int type = *found;
	switch (state) {
	case OBS_MEDIA_STATE_PLAYING:
		ui->loadingBtn->hide();
		ui->listenBtn->show();
		ui->listenBtn->setToolTip(lookup_text("Bgm.library.preview.off"));
		showPreviewState(true);
		loadingEvent.stopLoadingTimer();
		selectDuration(type);
		break;
	case OBS_MEDIA_STATE_OPENING:
		ui->loadingBtn->show();
		ui->listenBtn->hide();
		// The animation runs on loadingBtn in place of the listen button. Both the playing case
		// and the resting cases stop its timer, so it ends whether the opening succeeds or fails.
		loadingEvent.startLoadingTimer(ui->loadingBtn, 100);
		selectDuration(type);
		break;
	case OBS_MEDIA_STATE_NONE:
	case OBS_MEDIA_STATE_STOPPED:
	case OBS_MEDIA_STATE_ENDED:
	case OBS_MEDIA_STATE_ERROR:
		ui->loadingBtn->hide();
		ui->listenBtn->show();
		ui->listenBtn->setToolTip(lookup_text("Bgm.library.preview.on"));
		showPreviewState(false);
		loadingEvent.stopLoadingTimer();
		// Even at rest the row turns to the cut the state belongs to. If the user has just chosen
		// another one, the dialog sets that again from the number in DurationTypeChangeSignal.
		selectDuration(type);
		break;
	default:
		// Buffering and pausing leave the row as it is.
		break;
	}
}

void VTOBgmLibraryItem::showPreviewState(bool playing)
{
	vto_flush_style(ui->listenBtn, "play", playing);
	for (QWidget *label :
	     {static_cast<QWidget *>(ui->nameLabel), static_cast<QWidget *>(ui->itemPointLabel),
	      static_cast<QWidget *>(ui->itemProducerLabel), static_cast<QWidget *>(ui->itemDurationLabel)})
		vto_flush_style(label, "selected", playing);
}

void VTOBgmLibraryItem::on_listenBtn_clicked()
{
	// Nothing changes here yet: the button's look follows once the dialog reports a state back.
	emit ListenButtonClickedSignal(this);
}

void VTOBgmLibraryItem::on_checkBtn_clicked()
{
	emit CheckedButtonClickedSignal(this);
}

void VTOBgmLibraryItem::on_addBtn_clicked()
{
	emit AddButtonClickedSignal(this);
}

// The checked state does not matter: clicking the checked cut again is a
// choice too (it stops that cut's preview).
void VTOBgmLibraryItem::on_fifteenButton_clicked(bool)
{
	chooseDuration(0);
}

void VTOBgmLibraryItem::on_thirtyButton_clicked(bool)
{
	chooseDuration(1);
}

void VTOBgmLibraryItem::on_sixtyButton_clicked(bool)
{
	chooseDuration(2);
}

void VTOBgmLibraryItem::on_fullButton_clicked(bool)
{
	chooseDuration(3);
}

void VTOBgmLibraryItem::chooseDuration(int durationType)
{
	// The record is changed before the signal goes out, so GetData already names the new cut for a
	// receiver. The button needs no update, as the click came from it.
	data.duration_type = durationType;
	ui->itemDurationLabel->setText(TimeText(data.duration(durationType)));
	emit DurationTypeChangeSignal(this, durationType);
}

void VTOBgmLibraryItem::selectDuration(int durationType)
{
	QPushButton *buttons[] = {ui->fifteenButton, ui->thirtyButton, ui->sixtyButton, ui->fullButton};
	// Checking a button by code does not emit clicked, so chooseDuration is not entered and no
	// signal goes back to the dialog that may have called this.
	buttons[durationType >= 0 && durationType <= 2 ? durationType : 3]->setChecked(true);
	data.duration_type = durationType;
	ui->itemDurationLabel->setText(TimeText(data.duration(durationType)));
}

void VTOBgmLibraryItem::updateDurationButtons()
{
	// A cut without a URL cannot be played or added, so its button is hidden.
	ui->fifteenButton->setVisible(!data.url(0).isEmpty());
	ui->thirtyButton->setVisible(!data.url(1).isEmpty());
	ui->sixtyButton->setVisible(!data.url(2).isEmpty());
	ui->fullButton->setVisible(!data.url(3).isEmpty());
}

bool VTOBgmLibraryItem::eventFilter(QObject *watched, QEvent *event)
{
	// The label has its new width only once the resize is over.
	if (watched == ui->nameLabel && event->type() == QEvent::Resize)
		vto_async_call(this, [this] { elideTitle(); });
	// The event is passed on, so the label still handles its own resize.
	return QFrame::eventFilter(watched, event);
}

void VTOBgmLibraryItem::elideTitle()
{
	const QFontMetrics metrics(ui->nameLabel->font());
	const int width = ui->nameLabel->width();
	// Measures the record's title, not the label's text, which may already be shortened. A title
	// 180 wide is cut in a label of 120 and returns whole when the label grows to 200.
	ui->nameLabel->setText(metrics.horizontalAdvance(data.title) > width
				       ? metrics.elidedText(data.title, Qt::ElideRight, width)
				       : data.title);
}

void VTOBgmLibraryItem::enterEvent(QEnterEvent *event)
{
	hovered = true;
	QFrame::enterEvent(event);
	vto_flush_style(this, "status", QStringLiteral("hover"));
}

void VTOBgmLibraryItem::leaveEvent(QEvent *event)
{
	hovered = false;
	QFrame::leaveEvent(event);
	vto_flush_style(this, "status", QStringLiteral("normal"));
}
