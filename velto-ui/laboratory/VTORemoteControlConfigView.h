#pragma once

#include <libwidgetkit/VTODialogView.h>

#include <QJsonObject>
#include <QVariantList>

struct calldata;
class VTORemoteControlHistoryView;

namespace Ui {
class VTORemoteControlConfigView;
}

// The companion app's connection dialog: a QR code of every usable address
// with the server's port, the store links, and the operation log.
class VTORemoteControlConfigView : public VTODialogView {
	Q_OBJECT

public:
	explicit VTORemoteControlConfigView(QWidget *parent = nullptr);
	~VTORemoteControlConfigView() override;

	void refreshQrCode();
	// The object the QR code holds, from the current port and addresses.
	static QJsonObject connectionInfo(quint16 port);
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

	Ui::VTORemoteControlConfigView *ui;
	VTORemoteControlHistoryView *historyView = nullptr;
	bool callbacksRegistered = false;
	bool networkMonitorStarted = false;
};

void remote_control_socket_initialized(void *data, calldata *params);
void remote_control_frontend_event(int event, const QVariantList &params, void *context);
