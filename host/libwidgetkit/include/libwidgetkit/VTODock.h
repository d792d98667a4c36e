#pragma once

#include "libwidgetkit/VTOWidgetCloseHook.h"

#include <QDockWidget>

// A dock whose close can be refused by its checkers.
class VTODock : public VTOWidgetCloseHookQt<QDockWidget> {
	Q_OBJECT

public:
	explicit VTODock(QWidget *parent = nullptr);
	~VTODock() override;

	void setWidget(QWidget *widget);
	void closeEvent(QCloseEvent *event) override;
};
