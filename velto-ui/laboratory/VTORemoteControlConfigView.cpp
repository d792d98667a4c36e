/*
 * Runs the remote-control panel: a switch starts or stops the server, a combo box picks its
 * address, and a QR code carries the pairing address. A click and a call from code both end in
 * setServerOn, which then updates the hint line and the code. News from elsewhere (a socket
 * signal, a client event, a network change) is posted to the application object with a QPointer,
 * so a dialog that has been deleted meanwhile is left alone. Closing the panel merely hides it;
 * the destructor is what stops a running server and takes the callbacks off.
 */
#include "VTORemoteControlConfigView.h"
#include "VTORemoteControlActions.h"
#include "VTORemoteControlHistoryView.h"
#include "app-access.hpp"
#include "ui_VTORemoteControlConfigView.h"

#include "folder-opener.hpp"
#include "main/VTOApp.h"
#include "main/VTOMainView.h"
#include "obs-app.hpp"

#include <host-api/frontend-callbacks.h>
#include <host-api/frontend-events.h>
#include <host-api/remote-control.h>
#include <host-api/settings.h>
#include <host-api/toast.h>
#include <host-api/window-config.h>
#include <libbasekit/basekit.h>
#include <libbasekit/network-hosts.h>
#include <libwidgetkit/VTOQrImage.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOSvg.h>
#include <libwidgetkit/VTOSwitchButton.h>
#include <libwidgetkit/VTOTitleBar.h>

#include <obs.h>
#include <util/config-file.h>

#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// The main view knows the panel's button by this number: both the shown state and the tooltip are
// set through it, so the two uses must agree.
constexpr int k_remote_control_side_bar_id = 12;
// Where the chosen address is kept: written when the user picks an entry in the combo box, read
// back by fillHosts.
constexpr const char *k_config_section = "RemoteControl";
constexpr const char *k_config_host = "Host";

// libobs' global signals, once the engine runs.
signal_handler_t *remote_control_view_signals()
{
	// Asking for the handler without a running engine is avoided here, so callers must accept
	// null; showEvent and the destructor then skip connecting or disconnecting.
	return obs_initialized() ? obs_get_signal_handler() : nullptr;
}

// Does nothing while there is no main view, as can be the case when the panel is shown or hidden
// outside the window's life.
void remote_control_side_bar_shown(bool shown)
{
	if (VTOMainView *frame = VTOApp::getMainView())
		frame->updateSideBarButtonShowMode(k_remote_control_side_bar_id, shown);
}

// Builds the page's address in one of two shapes. With asQuery the id is a parameter: prefix
// "/store/apps/details" and id "abc" give "/store/apps/details?id=abc". Otherwise it is joined to
// the path: "/app/id" and "123" give "/app/id123". An empty id opens nothing.
void open_remote_control_store(const char *key, const QString &scheme_host, const QString &prefix, bool asQuery)
{
	const QString id = vto::settings::value(QString::fromLatin1(key));
	if (id.isEmpty())
		return;
	QUrl url(scheme_host);
	if (asQuery) {
		url.setPath(prefix);
		QUrlQuery query;
		query.addQueryItem(QStringLiteral("id"), id);
		url.setQuery(query);
	} else {
		url.setPath(prefix + id);
	}
	QDesktopServices::openUrl(url);
}

} // namespace

VTORemoteControlConfigView::VTORemoteControlConfigView(QWidget *parent)
	: VTODialogView(DialogInfo{550, 600, 0, 12}, parent), ui(new Ui::VTORemoteControlConfigView)
{
	ui->setupUi(content());
	vto_add_css(this, {QStringLiteral("VTORemoteControlConfigView")});

	// Belongs to no layout, since it has to lie over the content frame. Its geometry is therefore
	// set by hand in showClient and resizeEvent, and showEvent decides whether it is visible.
	historyView = new VTORemoteControlHistoryView(content());

	// The studio's own caption, as the side bar's other panels: its title
	// and close button show on any desktop.
	disableWinSystemBorder();
	setHasMaxResButton(true);
	setWindowTitle(tr("sidebar.remotecontrol.tooltip"));
	setTitleCustomWidth(400);
	if (VTOTitleBar *bar = titleBar()) {
		// The bar's own text is emptied because a label inside titleLabel() shows the title, with
		// an icon next to it; both texts would otherwise be drawn in the same place.
		bar->setTitle(QString());
		if (QLabel *title = titleLabel()) {
			auto *layout = new QHBoxLayout(title);
			layout->setContentsMargins(0, 0, 0, 0);
			layout->setSpacing(4);
			auto *text = new QLabel(tr("sidebar.remotecontrol.tooltip"), title);
			text->setObjectName(QStringLiteral("titleText"));
			layout->addWidget(text);
			auto *iconLayout = new QVBoxLayout;
			iconLayout->setObjectName(QStringLiteral("titleIconLayout"));
			iconLayout->setSpacing(0);
			iconLayout->setContentsMargins(0, 1, 0, 0);
			auto *icon = new QLabel(title);
			icon->setObjectName(QStringLiteral("titleIcon"));
			iconLayout->addWidget(icon);
			layout->addLayout(iconLayout);
			layout->addStretch(1);
		}
	}

	// Shown once there is a code to show.
	ui->qrImageLabel->clear();
	// An empty label would still take its space in the layout; refreshQrCode shows it again
	// together with the first pixmap.
	ui->qrImageLabel->hide();
	ui->titleLabel->setText(tr("remotecontrol.connect.guide.title"));
	ui->hintLabel->setText(tr("remotecontrol.connect.guide.text"));
	// Two lines where the guide needs them, not cut at the panel's edge.
	ui->hintLabel->setWordWrap(true);
	ui->historyDescLabel->setText(tr("remotecontrol.history.guide.text"));
	ui->historyBtn->setText(tr("remotecontrol.history.button.text"));
	// Comes before the switch exists, so no server can be started from this panel while its
	// requests have no actions to run.
	vto_register_remote_control_actions();
	buildServerBar();

	// A badge opens its store's page: without the app's id there it would open nothing.
	ui->googleBtn->setVisible(
		!vto::settings::value(QString::fromLatin1(vto::settings::k_remote_control_google_play_id)).isEmpty());
	ui->appleBtn->setVisible(
		!vto::settings::value(QString::fromLatin1(vto::settings::k_remote_control_app_store_id)).isEmpty());
	// Asks isHidden() and not isVisible(): the dialog itself is not on screen yet, so isVisible()
	// would be false for both badges and the container would stay hidden even with an id
	// configured.
	ui->buttonsContainer->setVisible(!ui->googleBtn->isHidden() || !ui->appleBtn->isHidden());
	if (auto *badges = qobject_cast<QBoxLayout *>(ui->buttonsContainer->layout()))
		badges->setSpacing(12);
	connect(ui->googleBtn, &QPushButton::clicked, this, [] {
		open_remote_control_store(vto::settings::k_remote_control_google_play_id,
					  QStringLiteral("https://play.google.com"),
					  QStringLiteral("/store/apps/details"), true);
	});
	connect(ui->appleBtn, &QPushButton::clicked, this, [] {
		open_remote_control_store(vto::settings::k_remote_control_app_store_id,
					  QStringLiteral("https://apps.apple.com"), QStringLiteral("/app/id"), false);
	});
	connect(ui->historyBtn, &QPushButton::clicked, this, [this] {
		QString path;
		vto_get_remote_control_log_file(path);
		vto::showFolder(this, path);
	});

	QPointer<VTORemoteControlConfigView> self(this);
	// Queued, so the first refresh runs from the event loop after construction has finished; the
	// guard covers a dialog destroyed before its turn comes.
	QMetaObject::invokeMethod(
		qApp,
		[self] {
			if (self)
				self->refreshQrCode();
		},
		Qt::QueuedConnection);
}

VTORemoteControlConfigView::~VTORemoteControlConfigView()
{
	// The server runs only while its panel exists.
	if (vto_remote_control_server_running())
		vto_stop_remote_control_server();
	// Function and data pointer must be the same pair that showEvent registered, or the entry
	// stays behind with a dangling pointer. The signal is disconnected only while the engine still
	// runs, as its handler is gone after that.
	if (callbacksRegistered) {
		if (signal_handler_t *handler = remote_control_view_signals())
			signal_handler_disconnect(handler, "remote_control_socket_initialized",
						  remote_control_socket_initialized, this);
		vto_frontend_remove_event_callback(remote_control_frontend_event, this);
	}
	delete ui;
}

// Adds the row with label, address and switch, and the hint under it, by hand to the form's
// layout. The address list is filled before the handlers are connected, and the hint comes last
// because it reads the server's state.
void VTORemoteControlConfigView::buildServerBar()
{
	auto *bar = new QWidget(ui->contentFrame);
	bar->setObjectName(QStringLiteral("serverBar"));
	auto *column = new QVBoxLayout(bar);
	column->setContentsMargins(0, 14, 0, 0);
	column->setSpacing(6);
	auto *row = new QHBoxLayout;
	row->setSpacing(8);
	auto *label = new QLabel(tr("remotecontrol.server.switch"), bar);
	label->setObjectName(QStringLiteral("serverLabel"));
	hostCombo = new QComboBox(bar);
	hostCombo->setObjectName(QStringLiteral("hostCombo"));
	hostCombo->setToolTip(tr("remotecontrol.server.address"));
	serverSwitch = new VTOSwitchButton(bar);
	serverSwitch->setObjectName(QStringLiteral("serverSwitch"));
	serverSwitch->setCheckable(true);
	row->addWidget(label);
	row->addStretch(1);
	row->addWidget(hostCombo);
	row->addWidget(serverSwitch);
	column->addLayout(row);
	serverHint = new QLabel(bar);
	serverHint->setObjectName(QStringLiteral("serverHint"));
	serverHint->setWordWrap(true);
	column->addWidget(serverHint);
	// Above the code, below the dialog's top edge.
	ui->verticalLayout->insertWidget(1, bar);

	fillHosts();
	connect(serverSwitch, &QAbstractButton::toggled, this, [this](bool on) { setServerOn(on); });
	// The activated signal comes from a choice by the user, not from setCurrentIndex, so a
	// selection made by fillHosts is never written to the configuration as if the user had made
	// it.
	connect(hostCombo, &QComboBox::activated, this, [this](int) {
		if (config_t *config = global_config())
			config_set_string(config, k_config_section, k_config_host,
					  hostCombo->currentData().toString().toUtf8().constData());
		// A new address needs a new listener and a new code.
		if (serverSwitch->isChecked())
			setServerOn(true);
	});
	showServerState();
}

// Rebuilds the list and keeps the choice where possible: first the entry selected so far, then the
// stored one, then the first in the list. If A was selected and has gone while the stored B is
// present, B is chosen. With no address from vto_get_valid_hosts, the first entry is the local
// one.
void VTORemoteControlConfigView::fillHosts()
{
	// Has to be read before clear(), which drops the selection. On the first call the box is
	// empty, so this is an empty string and the stored address decides.
	const QString current = hostCombo->currentData().toString();
	QString stored;
	if (config_t *config = global_config())
		stored = QString::fromUtf8(config_get_string(config, k_config_section, k_config_host));
	QSignalBlocker blocker(hostCombo);
	hostCombo->clear();
	for (const QString &host : vto_get_valid_hosts())
		hostCombo->addItem(host, host);
	// For trying the page on this computer; never the default.
	const QString local = QStringLiteral("127.0.0.1");
	hostCombo->addItem(tr("remotecontrol.server.local").arg(local), local);
	for (const QString &wanted : {current, stored}) {
		// Searches the item data, not the visible text, because the local entry's text is a
		// translated phrase around the address.
		const int index = wanted.isEmpty() ? -1 : hostCombo->findData(wanted);
		if (index >= 0) {
			hostCombo->setCurrentIndex(index);
			return;
		}
	}
	hostCombo->setCurrentIndex(0);
}

// When the switch does not yet show the wanted state, only the switch is changed and its signal
// does the work in a second call, so a start or stop happens once. Called with true while the
// switch is already on, as after a new address, it goes straight to starting the server on that
// address.
void VTORemoteControlConfigView::setServerOn(bool on)
{
	if (serverSwitch->isChecked() != on) {
		// The toggled handler comes back here with the same state.
		serverSwitch->setChecked(on);
		return;
	}
	if (!on) {
		vto_stop_remote_control_server();
		// The code on show held a token that has just ended; no empty
		// square stands in its place.
		ui->qrImageLabel->clear();
		ui->qrImageLabel->hide();
		showServerState();
		return;
	}
	const QString host = hostCombo->currentData().toString();
	QString error;
	if (!vto_start_remote_control_server(host, &error)) {
		// Without the blocker, switching back would call setServerOn(false), whose
		// showServerState() without an error would replace the failure text with the plain "off"
		// hint.
		QSignalBlocker blocker(serverSwitch);
		serverSwitch->setChecked(false);
		showServerState(tr("remotecontrol.server.failed").arg(host, error));
		return;
	}
	showServerState();
	refreshQrCode();
}

// An error takes precedence over the running state, so the reason for a failed start is what the
// user reads; the next call without an error clears it.
void VTORemoteControlConfigView::showServerState(const QString &error)
{
	const bool on = vto_remote_control_server_running();
	QString host;
	QString url;
	vto_get_remote_control_pairing(host, url);
	if (!error.isEmpty())
		serverHint->setText(error);
	else if (on)
		serverHint->setText(tr("remotecontrol.server.on").arg(host));
	else
		serverHint->setText(tr("remotecontrol.server.off"));
	// A style sheet rule that depends on a property is not evaluated again when the property
	// changes; unpolish and polish make the label take the colours for the new value.
	serverHint->setProperty("failed", !error.isEmpty());
	serverHint->style()->unpolish(serverHint);
	serverHint->style()->polish(serverHint);
}

// Each early return leaves the label as it is. Taking an outdated code off the screen is therefore
// the task of setServerOn(false), not of this method.
void VTORemoteControlConfigView::refreshQrCode()
{
	quint16 port = 0;
	vto_get_remote_control_server_info(port);
	QString host;
	QString url;
	vto_get_remote_control_pairing(host, url);
	// The page's address with its one-time token: any phone's camera opens
	// it, no app of ours needed. No server of ours, no address to give.
	if (port == 0 || url.isEmpty())
		return;
	const QPixmap logo =
		vto_shared_paint_svg(QStringLiteral(":/resource/images/remote-control/img-logo.svg"), QSize(108, 108));
	const QImage image = vto_generate_qr_image(url, 570, 24, logo);
	if (!image.isNull()) {
		ui->qrImageLabel->setPixmap(QPixmap::fromImage(image));
		ui->qrImageLabel->show();
	}
}

// Reached from showEvent with the state just asked for and from the client event with the state it
// reports. Either way the cover, the button's tooltip and clientConnected change together.
void VTORemoteControlConfigView::showClient(const QString &name, bool connected)
{
	historyView->setClientName(name);
	historyView->setVisible(connected);
	historyView->setGeometry(ui->contentFrame->geometry());
	// The studio shows a paired phone with the panel closed too: its
	// side-bar button names it, and a toast tells when it comes.
	const bool arrived = connected && !clientConnected;
	// Overwritten only after the comparison above. Reports of true, true, false, true give a toast
	// for the first and the last: a repeated "connected" is no new arrival.
	clientConnected = connected;
	if (VTOMainView *frame = VTOApp::getMainView())
		frame->setSideBarButtonToolTip(k_remote_control_side_bar_id,
					       connected ? tr("remotecontrol.connected.tooltip").arg(name)
							 : tr("sidebar.remotecontrol.tooltip"));
	if (arrived)
		vto_toast_message(VTO_TOAST_SUCCESS, tr("remotecontrol.connected.toast").arg(name), 5000);
}

void VTORemoteControlConfigView::showEvent(QShowEvent *event)
{
	// Asked for directly, because the client event is not received before the first show and a
	// device could have connected by then.
	QString name;
	bool connected = false;
	vto_get_remote_control_client_info(name, connected);
	showClient(name, connected);

	// Done once, on the first show. The registrations stay while the panel is hidden, which keeps
	// the side-bar tooltip current, and the destructor removes them.
	if (!callbacksRegistered) {
		if (signal_handler_t *handler = remote_control_view_signals())
			signal_handler_connect(handler, "remote_control_socket_initialized",
					       remote_control_socket_initialized, this);
		vto_frontend_add_event_callback(remote_control_frontend_event, this);
		callbacksRegistered = true;
	}

	// The computer's addresses may have changed while the panel was hidden.
	if (!serverSwitch->isChecked())
		fillHosts();
	remote_control_side_bar_shown(true);
	vto_window_right_margin_fit(this);
	VTODialogView::showEvent(event);
	refreshQrCode();

	// The callback is handed over once per dialog and not taken back, which is why it holds a
	// guarded pointer and not this.
	if (!networkMonitorStarted) {
		if (vto_frontend_callbacks *table = vto_frontend_get_callbacks()) {
			QPointer<VTORemoteControlConfigView> self(this);
			table->vto_network_state_monitor([self](bool) {
				vto_async_call(qApp, [self] {
					// A hidden panel needs no update here, since showEvent refreshes the addresses
					// and the code itself. With the server on, the list is left alone so that the
					// box keeps naming the address in use.
					if (self && self->isVisible()) {
						if (!self->serverSwitch->isChecked())
							self->fillHosts();
						self->refreshQrCode();
					}
				});
			});
		}
		networkMonitorStarted = true;
	}
}

void VTORemoteControlConfigView::hideEvent(QHideEvent *event)
{
	remote_control_side_bar_shown(false);
	VTODialogView::hideEvent(event);
}

void VTORemoteControlConfigView::resizeEvent(QResizeEvent *event)
{
	VTODialogView::resizeEvent(event);
	historyView->setGeometry(ui->contentFrame->geometry());
}

// The close request is refused after hiding, so the dialog object lives on, and with it the server
// and a connected device.
void VTORemoteControlConfigView::closeEvent(QCloseEvent *event)
{
	hide();
	event->ignore();
}

// The port in the signal merely tells that a socket exists, zero meaning none; refreshQrCode asks
// for the current port itself.
void remote_control_socket_initialized(void *data, calldata *params)
{
	const long long port = calldata_int(params, "port");
	if (port == 0 || !data)
		return;
	// libobs' thread: only a guarded task reaches the dialog.
	QPointer<VTORemoteControlConfigView> self(static_cast<VTORemoteControlConfigView *>(data));
	vto_async_call(qApp, [self] {
		if (self)
			self->refreshQrCode();
	});
}

// Expects the name and then the connected flag, and ignores shorter lists. Both are copied out
// first, because params is the caller's and the queued task runs after this function has returned.
void remote_control_frontend_event(int event, const QVariantList &params, void *context)
{
	if (event != k_vto_remote_control_client_event || !context || params.size() < 2)
		return;
	const QString name = params.at(0).toString();
	const bool connected = params.at(1).toBool();
	QPointer<VTORemoteControlConfigView> self(static_cast<VTORemoteControlConfigView *>(context));
	QMetaObject::invokeMethod(
		qApp,
		[self, name, connected] {
			if (self)
				self->showClient(name, connected);
		},
		Qt::QueuedConnection);
}
