#pragma once
// The statistics view: CPU, memory, free space where recordings go and the
// time left to fill it, rendering and encoding lag, and one row per output
// with its state, drops, data sent and bit rate (the stream row: the
// vertical canvas's stream when it runs alone). The main window embeds one
// in its statistics dock; with `closeable` it is a window of its own.

#include <obs-frontend-api.h>
#include <obs.hpp>

#include <QFrame>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <vector>

class QGridLayout;
class QLabel;
class QCloseEvent;
class QShowEvent;
class QHideEvent;

struct os_cpu_usage_info;
typedef struct os_cpu_usage_info os_cpu_usage_info_t;

// A figure as the view shows it, with the theme its label gets.
struct StatsFigure {
	QString text;
	QString theme;
};

// The texts of the figures, from the raw values.
namespace stats_text {
StatsFigure disk_space(uint64_t freeBytes);
QString cpu_usage(double percent);
QString megabytes_sent(uint64_t bytes);
QString bitrate(double kbitsPerSec);
// "%1 / %2 (%3%)" of frames lost against frames seen, themed by the share.
StatsFigure frame_lag(uint64_t lost, uint64_t total);
// Hours and minutes until the free space is full at the average rate.
QString time_left(uint64_t freeBytes, double averageKbitsPerSec);
} // namespace stats_text

class OBSBasicStats : public QFrame {
	Q_OBJECT

public:
	explicit OBSBasicStats(QWidget *parent = nullptr, bool closeable = true);
	~OBSBasicStats() override;

	// Sets the process-wide baselines from the current counters.
	static void InitializeValues();

	void RefreshStats();
	void StartTimeLeftEstimate();
	void StopTimeLeftEstimate();

	// The cells of an output row (0 stream, 1 recording) and the top figures.
	QLabel *outputCell(int row, int column) const;
	QLabel *figureLabel(const char *name) const;
	bool timeLeftEstimateRunning() const { return recTimeLeft.isActive(); }

public slots:
	void Reset();
	void RecordingTimeLeft();

protected:
	void closeEvent(QCloseEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;

private:
	struct OutputStatRow {
		QPointer<QLabel> name;
		QPointer<QLabel> status;
		QPointer<QLabel> droppedFrames;
		QPointer<QLabel> megabytesSent;
		QPointer<QLabel> bitrate;
		uint64_t lastBytes = 0;
		uint64_t lastBytesTime = 0;
		int first_total = 0;
		int first_dropped = 0;
		double kbps = 0.0;
		// The output of the last reading, only compared, never used.
		const obs_output_t *followed = nullptr;

		void Refresh(obs_output_t *output, bool rec);
		void Rebase(obs_output_t *output);
		// Takes another output's counters as the bases when the row moves to it.
		void Follow(obs_output_t *output);
	};

	static void OBSFrontendEvent(enum obs_frontend_event event, void *data);
	void AddOutputRow(const QString &caption);
	QLabel *AddFigure(QGridLayout *grid, int row, int column, const QString &caption, const char *name);

	QLabel *fps = nullptr;
	QLabel *cpuUsage = nullptr;
	QLabel *hddSpace = nullptr;
	QLabel *recordTimeLeft = nullptr;
	QLabel *memUsage = nullptr;
	QLabel *renderTime = nullptr;
	QLabel *skippedFrames = nullptr;
	QLabel *missedFrames = nullptr;
	QGridLayout *outputLayout = nullptr;
	os_cpu_usage_info_t *cpu_info = nullptr;
	QTimer timer;
	QTimer recTimeLeft;
	uint64_t num_bytes = 0;
	std::vector<double> bitrates;
	std::vector<OutputStatRow> outputLabels;
	QPointer<QObject> shortcutFilter;
	bool callbackRegistered = false;
};
