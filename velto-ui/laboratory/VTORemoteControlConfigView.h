#pragma once

#include <libwidgetkit/VTODialogView.h>

#include <QJsonObject>
#include <QVariantList>

struct calldata;
class QComboBox;
class QLabel;
class VTORemoteControlHistoryView;
class VTOSwitchButton;

namespace Ui {
class VTORemoteControlConfigView;
}

// The remote-control panel: the switch of the studio's remote-control server
// and the address it listens on, a QR code of the connection information
// with the one-time pairing address, the store links, and the operation log.
class VTORemoteControlConfigView : public VTODialogView {
	Q_OBJECT

public:
	explicit VTORemoteControlConfigView(QWidget *parent = nullptr);
	~VTORemoteControlConfigView() override;

	void refreshQrCode();
	// The object the QR code holds, from the current port and addresses: the
	// server's own address and pairing address while a server of ours runs.
	// Starts or stops the server, as the switch does.
	void setServerOn(bool on);
	VTORemoteControlHistoryView *getHistoryView() const { return historyView; }

	friend void remote_control_socket_initialized(void *data, calldata *params);
	friend void remote_control_frontend_event(int event, const QVariantList &params, void *context);

protected:
	void resizeEvent(QResizeEvent *event) override;
	void closeEvent(QCloseEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;

private:
	void showClient(const QString &name, bool connected);
	void buildServerBar();
	void fillHosts();
	void showServerState(const QString &error = QString());

	Ui::VTORemoteControlConfigView *ui;
	VTORemoteControlHistoryView *historyView = nullptr;
	bool callbacksRegistered = false;
	bool clientConnected = false;
	bool networkMonitorStarted = false;
	VTOSwitchButton *serverSwitch = nullptr;
	QComboBox *hostCombo = nullptr;
	QLabel *serverHint = nullptr;
};

void remote_control_socket_initialized(void *data, calldata *params);
void remote_control_frontend_event(int event, const QVariantList &params, void *context);
