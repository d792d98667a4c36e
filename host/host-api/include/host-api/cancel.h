#pragma once
// A cancellation signal a long task listens to (the installer download).

#include <QObject>

class VTOCancel : public QObject {
	Q_OBJECT
public:
	using QObject::QObject;

signals:
	// true: give up the task now; false: a new task starts, nothing to do.
	void cancelSignal(bool cancel);
};
