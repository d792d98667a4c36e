/*
 * Shows a fixed-size dialog, laid out by a generated form, with a broadcast's title and start
 * time. The full title stays in the object; the label holds only as much of it as fits, and Ok
 * closes the dialog as accepted.
 */
#include "VTOScheLiveNotice.h"
#include "ui_VTOScheLiveNotice.h"

#include <libjournal/journal.h>
#include <libwidgetkit/VTOStyle.h>

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

VTOScheLiveNotice::VTOScheLiveNotice(VTOPlatformBase *platform, const QString &title, const QString &startTime,
				     QWidget *parent)
	: VTODialogView(parent), ui(std::make_unique<Ui::VTOScheLiveNotice>()), m_title(title)
{
	Q_UNUSED(platform)
	vto_add_css(this, {QStringLiteral("VTOScheLiveNotice")});
	setResizeEnabled(false);
	ui->setupUi(content());
	// setupUi binds the content's slots; the handler is the dialog's.
	QMetaObject::connectSlotsByName(this);
	setWindowTitle(tr("Alert.Title"));
	initSize(410, 297);

	m_message = tr("Schedule.Live.Notice.Message");
	ui->messageLabel->setText(m_message);
	ui->scheLiveTitleLabel->setText(m_title);
	ui->scheLiveStartTimeLabel->setText(startTime);
	// The title follows the label's width, never the other way round.
	ui->scheLiveTitleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
	// The label starts with the whole title; the filter cuts it when the label gets a resize
	// event.
	ui->scheLiveTitleLabel->installEventFilter(this);
	activateWindow();
}

VTOScheLiveNotice::~VTOScheLiveNotice() = default;

bool VTOScheLiveNotice::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == ui->scheLiveTitleLabel && event->type() == QEvent::Resize) {
		QLabel *label = ui->scheLiveTitleLabel;
		// Cuts from m_title, not from the label's present text, so a label that grows again
		// regains what a narrower width dropped.
		label->setText(label->fontMetrics().elidedText(m_title, Qt::ElideRight, label->width()));
	}
	return VTODialogView::eventFilter(watched, event);
}

void VTOScheLiveNotice::on_okButton_clicked()
{
	vto_ui_step(false, "VTOScheLiveNotice", "Schedule Live Notice's Ok Button", "Click", __FILE__, __LINE__);
	accept();
}
