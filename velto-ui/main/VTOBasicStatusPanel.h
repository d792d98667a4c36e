#pragma once
// The statistics panel: a frameless window over the bottom of the main frame.

#include <QFrame>

#include <cstdint>

class QLabel;

// The engine's rendered and lagged frame counts when the frame was first
// shown: the panel's frame figures count from there.
struct VTOFrameCounters {
	uint32_t total = 0;
	uint32_t lagged = 0;
};
void snapshot_frame_counters();
VTOFrameCounters frame_counter_baseline();

class VTOBasicStatusPanel : public QFrame {
	Q_OBJECT
public:
	explicit VTOBasicStatusPanel(QWidget *parent = nullptr);

	QSize sizeHint() const override;

private:
	// TODO(VTOBasicStatusPanel): the stream, record and performance rows with their states
	QLabel *title = nullptr;
};
