#pragma once
// The docks of the main window. Closing one only hides it (the Docks menu
// brings it back), which users are told until they ask not to be.

#include <libwidgetkit/VTODock.h>

#include <QDockWidget>
#include <QStringList>

class OBSDock : public VTODock {
	Q_OBJECT
	// The dock's style sheets by name, given as the form builds it: before
	// its contents exist, which are then styled once, not once more.
	Q_PROPERTY(QStringList cssNames READ cssNames WRITE setCssNames)

public:
	explicit OBSDock(QWidget *parent = nullptr);
	~OBSDock() override;

	QStringList cssNames() const { return sheets; }
	void setCssNames(const QStringList &names);

protected:
	void closeEvent(QCloseEvent *event) override;
	void showEvent(QShowEvent *event) override;

private:
	QStringList sheets;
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
