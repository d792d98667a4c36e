#pragma once

#include "libwidgetkit/VTOWidgetCloseHook.h"

#include <QDockWidget>

class VTODockTitle;

// A dock whose close can be refused by its checkers.
class VTODock : public VTOWidgetCloseHookQt<QDockWidget> {
	Q_OBJECT

public:
	explicit VTODock(QWidget *parent = nullptr);
	~VTODock() override;

	void setWidget(QWidget *widget);
	// Made and put in place on first use; until then Qt draws the title.
	VTODockTitle *titleWidget();
	void closeEvent(QCloseEvent *event) override;
	// One log line of where the dock is (docked or floating, its area and
	// geometry), headed by why.
	void printChatGeometryLog(const QString &why) const;
};
