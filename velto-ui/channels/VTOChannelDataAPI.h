#pragma once
// The channel store: what the main window asks of it so far, the requests
// that start and stop the outputs, and whether a broadcast or a recording
// is under way.

#include <QObject>

#include <atomic>

class VTOChannelDataAPI : public QObject {
	Q_OBJECT
public:
	static VTOChannelDataAPI *getInstance();

	// Read from hotkey callbacks; written where the outputs report.
	bool isLiving() const { return living.load(); }
	bool isRecording() const { return recording.load(); }
	void setLiving(bool on) { living = on; }
	void setRecording(bool on) { recording = on; }

signals:
	void toStartBroadcast();
	// which: 0 horizontal, 1 vertical, 2 both.
	void toStopBroadcast(int which = 2);
	void toStartRecord();
	void toStopRecord();

private:
	using QObject::QObject;

	std::atomic<bool> living{false};
	std::atomic<bool> recording{false};
};
