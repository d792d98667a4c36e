#pragma once
// The main window's status bar. Output state, counters and messages come
// with its own work.

#include <QStatusBar>

class OBSBasicStatusBar : public QStatusBar {
	Q_OBJECT

public:
	explicit OBSBasicStatusBar(QWidget *parent = nullptr);
	~OBSBasicStatusBar() override;
};
