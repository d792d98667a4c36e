#pragma once
// The statistics panel: a frameless window over the bottom of the main frame.

#include "VTOBasicStatusData.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <string>

class QLabel;

// The notices the figures raise; the odd ones are errors and show a toast.
enum class StreamingNoticeType : int {
	NoticeTransmissionBitrateWarning = 0,
	NoticeTransmissionBitrateError = 1,
	NoticeDropNetworkFrameWarning = 2,
	NoticeDropNetworkFrameError = 3,
	NoticeDropRenderingFrameWarning = 4,
	NoticeDropRenderingFrameError = 5,
	NoticeDropEncodingFrameWarning = 6,
	NoticeDropEncodingFrameError = 7,
};

// The texts of the figures.
QString format_drop_text(uint32_t dropped, uint32_t total, double percent);
QString format_disk_space(uint64_t freeBytes);
QString format_megabytes(double megabytes);
QString format_kbps(double kbps);
// 0 normal, 1 warning, 2 error.
int fps_state(double activeFps, double configuredFps);
int drop_state(double percent, uint32_t total, uint32_t minFrames);

// Raises or resolves a notice once per kind.
void notify_streaming_state(StreamingNoticeType type, bool resolved, uint32_t count, double percent);
bool is_notice_shown(StreamingNoticeType type);
void reset_notices();

// The free space of the recording folder's disk, measured on every tick.
uint64_t recording_disk_free_bytes();
// Stands in for the main window's recording folder (empty: the window's).
void set_recording_folder_override(const std::string &folder);

// The engine's rendered and lagged frame counts, and the encoded and skipped
// frames of each canvas, when the frame was first shown: the panel's frame
// figures count from there.
struct VTOFrameCounters {
	uint32_t total = 0;
	uint32_t lagged = 0;
	uint32_t encoded = 0;
	uint32_t skipped = 0;
	uint32_t encodedV = 0;
	uint32_t skippedV = 0;
};
void snapshot_frame_counters();
VTOFrameCounters frame_counter_baseline();

// The byte and frame counts of one output between two ticks.
struct VTOOutputRow {
	struct Reading {
		bool active = false;
		uint64_t totalBytes = 0;
		uint32_t totalFrames = 0;
		uint32_t droppedFrames = 0;
		uint64_t nowNs = 0;
	};
	struct Figures {
		double kbps = 0.0;
		double megabytes = 0.0;
		uint32_t totalFrames = 0;
		uint32_t droppedFrames = 0;
		double dropPercent = 0.0;
		int dropState = 0;
		// Frames the output took per second since the last reading.
		double fps = 0.0;
	};
	Figures update(const Reading &reading);

	bool lastActive = false;
	uint64_t lastBytes = 0;
	uint64_t lastBytesTime = 0;
	uint32_t lastFrames = 0;
	double lastMegabytes = 0.0;
	uint32_t firstTotal = 0;
	uint32_t firstDropped = 0;
};

class VTOBasicStatusPanel : public QDialog {
	Q_OBJECT
public:
	explicit VTOBasicStatusPanel(QWidget *parent = nullptr);

	// Completes the tick's figures, shown or not; the labels only while shown.
	static void completeStatusData(VTOBasicStatusData &data, VTOBasicStatusPanel *panel);
	// The rendering drops against the process-wide baselines.
	static void updateRenderDrops(VTOBasicStatusData &data, uint32_t total, uint32_t lagged);
	static int renderDropState();
	// The encoder's skipped frames of a canvas against its baselines; both
	// canvases raise the same notices.
	static void updateEncodeDrops(VTOBasicStatusData &data, uint32_t total, uint32_t skipped, bool vertical);
	static int encodeDropState(bool vertical);
	// The stream row's drops as notices (no minimum of frames).
	static void notifyNetworkDrops(const VTOBasicStatusData &data);

	QString diskText() const;
	QString memoryText() const;
	// A value label's text by its object name.
	QString valueText(const char *name) const;

public slots:
	void updateStatusPanel(VTOBasicStatusData &dataStatus);
	void onDualOutputChanged(bool bDualOutput);

private:
	void buildForm();
	void showFigures(const VTOBasicStatusData &data, bool streamActive, bool recordActive, bool streamActiveV,
			 bool encodeActive, bool encodeActiveV, bool dual);
	QLabel *label(const char *name) const;
	// Re-polishes only when the state number changes.
	void setState(const char *name, int &stored, int state);
	void setActive(const QStringList &names, bool &stored, bool active);

	int fpsState = 0;
	int renderState = 0;
	int encodeState = 0;
	int encodeStateV = 0;
	int networkState = 0;
	int networkStateV = 0;
	bool lastEncodeActive = false;
	bool lastEncodeActiveV = false;
	bool lastStreamActive = false;
	bool lastStreamActiveV = false;
	bool lastRecordActive = false;
};
