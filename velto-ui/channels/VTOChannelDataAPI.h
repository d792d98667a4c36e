#pragma once
// The channel store: what the main window asks of it so far, the requests
// that start and stop the outputs.

#include <QObject>

class VTOChannelDataAPI : public QObject {
	Q_OBJECT
public:
	static VTOChannelDataAPI *getInstance();

signals:
	void toStartBroadcast();
	void toStopBroadcast();
	void toStartRecord();
	void toStopRecord();

private:
	using QObject::QObject;
};
