#pragma once
// The docks of the main window. The close warning comes with its own work.

#include <libwidgetkit/VTODock.h>

class OBSDock : public VTODock {
	Q_OBJECT

public:
	explicit OBSDock(QWidget *parent = nullptr);
	~OBSDock() override;
};
