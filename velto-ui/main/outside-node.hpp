#pragma once
// A placeholder the main-window controller makes once a process at its
// start: making it fetches the main window and the platform API, so that
// the platform API exists from then on. Nothing else refers to it.

#include <QObject>

class OutsideNode : public QObject {
	Q_OBJECT

public:
	// Makes the process's one node the first time; later calls keep it.
	static void createOnce();
	// The node made, null before.
	static const OutsideNode *instance();

private:
	OutsideNode();
};
