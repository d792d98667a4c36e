#pragma once

#include <QFrame>
#include <QString>

namespace Ui {
class VTORemoteControlHistoryView;
}

// Covers the QR code while a mobile device is connected: its name and a
// button that drops it.
class VTORemoteControlHistoryView : public QFrame {
	Q_OBJECT

public:
	explicit VTORemoteControlHistoryView(QWidget *parent = nullptr);
	~VTORemoteControlHistoryView() override;

	void setClientName(const QString &name);
	QString getClientName() const { return clientName; }

private:
	Ui::VTORemoteControlHistoryView *ui;
	QString clientName;
};
