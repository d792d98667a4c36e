#pragma once
// The thread that answers the properties views' requests for a source's
// properties. The requests come with the properties views; the shutdown
// stops it.

#include <QThread>

class VTOGetPropertiesThread : public QThread {
	Q_OBJECT
public:
	// Made and started on first use.
	static VTOGetPropertiesThread *instance();
	// Quits the thread's loop and waits for it to end.
	void stop();
	// stop() on the thread when one was made; nothing otherwise.
	static void shutdown();

	~VTOGetPropertiesThread() override { stop(); }

private:
	VTOGetPropertiesThread() = default;
};
