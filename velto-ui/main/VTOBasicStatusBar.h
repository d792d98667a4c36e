#pragma once
// The main frame's status bar (object name "bottomArea"). Stream, record and
// statistics areas come with their own work; for now it shows the CPU use
// the main window's timer asks it to refresh.

#include <QFrame>

class QLabel;

class VTOBasicStatusBar : public QFrame {
	Q_OBJECT
public:
	explicit VTOBasicStatusBar(QWidget *parent = nullptr);
	~VTOBasicStatusBar() override;

	QString cpuUsageText() const;

public slots:
	void UpdateCPUUsage();

private:
	QLabel *cpuUsage = nullptr;
};
