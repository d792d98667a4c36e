#pragma once
// The docks of the main window. Closing one only hides it (the Docks menu
// brings it back), which users are told until they ask not to be.

#include <libwidgetkit/VTODock.h>

#include <QDockWidget>

class OBSDock : public VTODock {
	Q_OBJECT

public:
	explicit OBSDock(QWidget *parent = nullptr);
	~OBSDock() override;

protected:
	void closeEvent(QCloseEvent *event) override;
	void showEvent(QShowEvent *event) override;
};

// The dock the front-end API puts around a plug-in's widget.
class OBSDockOri : public QDockWidget {
	Q_OBJECT

public:
	explicit OBSDockOri(QWidget *parent = nullptr);
	~OBSDockOri() override;

protected:
	void closeEvent(QCloseEvent *event) override;
	void showEvent(QShowEvent *event) override;
};

// Posts the close warning unless the main window is closing or the user
// turned it off; both docks call it from closeEvent.
void post_dock_close_warning();
// The warning itself; a warning that comes due while the program exits is dropped.
void show_dock_close_warning();
