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
	// Whether the broadcast being prepared or run is a rehearsal; each
	// change emits liveTypeChanged.
	// TODO(VTOChannelDataAPI): the rehearsal's live-info flow emits rehearsalBegin once built.
	bool isRehearsal() const { return rehearsal.load(); }
	void setRehearsal(bool on);

	// The live state (0 ready ... 9 stream end) and the record state
	// (0 ready ... 6 stopped).
	// TODO(VTOChannelDataAPI): the live and record flows set these once built.
	int currentBroadcastState() const { return broadcastState; }
	int currentRecordState() const { return recordState; }
	// A change is told through liveStateChanged / recordingChanged.
	void setBroadcastState(int state);
	void setRecordState(int state);

signals:
	void liveStateChanged(int state);
	void recordingChanged(int state);
	void rehearsalBegin();
	void liveTypeChanged();
	void toStartBroadcast();
	// which: 0 horizontal, 1 vertical, 2 both.
	void toStopBroadcast(int which = 2);
	void toStartRecord();
	void toStopRecord();

private:
	explicit VTOChannelDataAPI(QObject *parent);

	std::atomic<bool> living{false};
	std::atomic<bool> recording{false};
	std::atomic<bool> rehearsal{false};
	int broadcastState = 0;
	int recordState = 0;
};
