#pragma once
// The stand-in of the desktop's display-change notice: one signal after the
// screens were added, removed or changed their geometry, resolution or
// orientation.

#include <QObject>

class QScreen;

namespace vto::platform {

class DisplayChanges : public QObject {
	Q_OBJECT

public:
	explicit DisplayChanges(QObject *parent = nullptr);

signals:
	// Once per turn of the event loop, however many screen signals came.
	void displayChanged();

private:
	void watchScreen(QScreen *screen);
	void changed();

	bool pending = false;
};

} // namespace vto::platform
