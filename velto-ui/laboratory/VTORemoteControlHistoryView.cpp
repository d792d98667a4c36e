/*
 * Shows the device's name and turns a click into a frontend event; it never hides itself, since
 * its owner sets its visibility.
 */
#include "VTORemoteControlHistoryView.h"
#include "ui_VTORemoteControlHistoryView.h"

#include <host-api/frontend-events.h>

VTORemoteControlHistoryView::VTORemoteControlHistoryView(QWidget *parent)
	: QFrame(parent), ui(new Ui::VTORemoteControlHistoryView)
{
	ui->setupUi(this);
	ui->releaseBtn->setText(tr("remotecontrol.connect.status.disconnect"));
	// The server drops the device; the new state comes back as its own event.
	connect(ui->releaseBtn, &QPushButton::clicked, this,
		[] { vto_on_frontend_event(VTO_FRONTEND_EVENT_REMOTE_CONTROL_ACTION, {}); });
}

VTORemoteControlHistoryView::~VTORemoteControlHistoryView()
{
	delete ui;
}

void VTORemoteControlHistoryView::setClientName(const QString &name)
{
	clientName = name;
	// A translation without "%1" is shown as it stands, where arg() would log a warning.
	ui->nameLabel->setText(tr("remotecontrol.connect.connect.hint").replace(QStringLiteral("%1"), name));
}
