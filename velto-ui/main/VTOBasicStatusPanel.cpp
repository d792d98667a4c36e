/*
 * Completes one tick's statistics, shows them in a grid of labels and raises notices when too many
 * frames are lost. completeStatusData takes a partly filled VTOBasicStatusData, reads the rest
 * from libobs and also works without a panel; showFigures then writes the output figures into
 * labels found by object name. Frame totals are counted from baselines that
 * snapshot_frame_counters takes. Baselines, drop states, notice flags and output rows live at file
 * level, so they are shared between panels and outlast them. buildForm has to run before any label
 * is looked up.
 */
#include "VTOBasicStatusPanel.h"

#include "VTOBasic.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "window-basic-main-outputs.hpp"

#include <host-api/toast.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTOStyle.h>
#include <util/platform.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>

#include <obs.hpp>

#include <array>
#include <atomic>

namespace {
// Only the size the form starts with: onDualOutputChanged sets the height and the minimum width
// afterwards.
constexpr int k_form_width = 1176;
constexpr int k_form_height = 232;

// Counter values at the last snapshot. since_baseline subtracts them, so the figures cover the
// time since then and not the whole run of the video.
std::atomic<uint32_t> g_total_baseline{0};
std::atomic<uint32_t> g_lagged_baseline{0};
// The encoder's frames of the main and the vertical canvas.
std::atomic<uint32_t> g_encoded_baseline[2]{0, 0};
std::atomic<uint32_t> g_skipped_baseline[2]{0, 0};
// 0 is fine, 1 a warning, 2 an error; index 0 is the main canvas and 1 the vertical one. The state
// is kept between ticks so that only a change raises a notice.
int g_encode_drop_state[2]{0, 0};

constexpr const char *k_status_module = "main/status-bar";
// Bytes in a MiB. format_disk_space also uses it as the number of MiB in a TiB, which is the same
// figure.
constexpr double k_mib = 1024.0 * 1024.0;

struct Notice {
	const char *key;
	const char *logName;
};
// Indexed by the integer value of StreamingNoticeType, so the order must follow that enum. Each
// kind takes two places, the warning at the even index and the error at the odd one after it;
// notify_streaming_state relies on this pairing.
constexpr Notice k_notices[] = {
	{"Basic.Stats.TransmissionBitrate.Warning", "TransmissionBitrate"},
	{"Basic.Stats.TransmissionBitrate.Error", "TransmissionBitrate"},
	{"Basic.Stats.DropNetworkFrame.Warning", "DropNetworkFrame"},
	{"Basic.Stats.DropNetworkFrame.Error", "DropNetworkFrame"},
	{"Basic.Stats.DropRenderingFrame.Warning", "DropRenderingFrame"},
	{"Basic.Stats.DropRenderingFrame.Error", "DropRenderingFrame"},
	{"Basic.Stats.DropEncodingFrame.Warning", "DropEncodingFrame"},
	{"Basic.Stats.DropEncodingFrame.Error", "DropEncodingFrame"},
};
// One flag for each entry of k_notices, set while that notice is up or muted. These flags, the
// drop states and the rows are plain variables, so the calls that touch them have to stay on one
// thread.
std::array<bool, 8> g_notice_shown{};
int g_render_drop_state = 0;
// Each row remembers its output's previous reading, which the bitrate and frame rate of the next
// tick are measured against.
VTOOutputRow g_stream_row;
VTOOutputRow g_stream_row_v;
VTOOutputRow g_record_row;

QString one_decimal(double value)
{
	return QString::number(value, 'f', 1);
}

} // namespace

// For example 12 of 3400 frames at 0.353 percent reads "12 / 3400 (0.4%)".
QString format_drop_text(uint32_t dropped, uint32_t total, double percent)
{
	return QStringLiteral("%1 / %2 (%3%)").arg(dropped).arg(total).arg(one_decimal(percent));
}

// Steps are binary although the units read TB and GB: 1.5 times 2^40 bytes is 1572864 MiB and
// prints "1.5 TB". The comparisons are strict, so exactly 2^30 bytes still prints "1024.0 MB".
QString format_disk_space(uint64_t freeBytes)
{
	const double megabytes = double(freeBytes) / k_mib;
	if (freeBytes > (uint64_t(1) << 40))
		return one_decimal(megabytes / k_mib) + QStringLiteral(" TB");
	if (freeBytes > (uint64_t(1) << 30))
		return one_decimal(megabytes / 1024.0) + QStringLiteral(" GB");
	return one_decimal(megabytes) + QStringLiteral(" MB");
}

// Switches unit above 1024, not at it: 1024 prints "1024.0 MiB" and 1536 prints "1.5 GiB".
QString format_megabytes(double megabytes)
{
	if (megabytes > 1024.0)
		return QStringLiteral("%1 %2").arg(one_decimal(megabytes / 1024.0), QStringLiteral("GiB"));
	return QStringLiteral("%1 %2").arg(one_decimal(megabytes), QStringLiteral("MiB"));
}

// Whole numbers in both units: 9999 prints "9999 kb/s", 12400 prints "12 Mb/s". Unlike the sizes,
// the step here is decimal, and 10000 itself already counts as Mb/s.
QString format_kbps(double kbps)
{
	if (kbps >= 10000.0)
		return QStringLiteral("%1 %2").arg(QString::number(kbps / 1000.0, 'f', 0), QStringLiteral("Mb/s"));
	return QStringLiteral("%1 %2").arg(QString::number(kbps, 'f', 0), QStringLiteral("kb/s"));
}

// With 60 fps configured, 47 gives 2, 50 gives 1 and 58 gives 0. A configured rate of 0 gives 0,
// as no active rate from 0 up lies below it.
int fps_state(double activeFps, double configuredFps)
{
	if (activeFps < 0.8 * configuredFps)
		return 2;
	if (activeFps < 0.95 * configuredFps)
		return 1;
	return 0;
}

// The minimum keeps a few early losses from raising an alarm: with minFrames 300, 12 lost of 200
// is 6 percent but still gives 0, while 18 lost of 300 gives 2. Both limits are exclusive, so
// exactly 5 percent is a warning.
int drop_state(double percent, uint32_t total, uint32_t minFrames)
{
	if (percent > 5.0 && total >= minFrames)
		return 2;
	if (percent > 1.0 && total >= minFrames)
		return 1;
	return 0;
}

bool is_notice_shown(StreamingNoticeType type)
{
	const int index = int(type);
	return index >= 0 && index < int(g_notice_shown.size()) && g_notice_shown[size_t(index)];
}

// Flags and drop states are cleared together on purpose: follow_drop_state speaks only on a
// change, so a state left at 2 would keep a continuing problem silent even with its flag cleared.
// The baselines are not touched here.
void reset_notices()
{
	g_notice_shown.fill(false);
	g_render_drop_state = 0;
	g_encode_drop_state[0] = g_encode_drop_state[1] = 0;
}

// Raises a notice once and then stays quiet until a call with resolved set clears its flag, so
// callers may repeat it every tick. Odd indices are errors and get a toast, even ones are warnings
// and are only logged. Types outside the table are ignored.
void notify_streaming_state(StreamingNoticeType type, bool resolved, uint32_t count, double percent)
{
	const int index = int(type);
	if (index < 0 || index > 7)
		return;
	const Notice &notice = k_notices[index];
	bool &shown = g_notice_shown[size_t(index)];
	if (resolved) {
		// Recovery is logged only for a flag that was up, as callers report it on healthy ticks
		// too.
		if (shown)
			log_info(false, k_status_module, __FILE__, __LINE__, "[Stats] %s state recoverd.", notice.key);
		shown = false;
		return;
	}
	if (shown)
		return;
	shown = true;
	// From index 2 on, the texts take a count and a percentage; the two bitrate texts before them
	// take no arguments.
	const QString message =
		index >= 2 ? lookup_text(notice.key).arg(count).arg(one_decimal(percent)) : lookup_text(notice.key);
	// The byte array has to be a named variable, as the log calls use a pointer into it.
	const QByteArray text = message.toUtf8();
	if (index % 2 == 1) {
		log_info(false, k_status_module, __FILE__, __LINE__, "[Stats] Toast : %s <%s>. dropFrameStats=%s",
			 notice.key, text.constData(), notice.logName);
		vto_toast_message(VTO_TOAST_ERROR, message, 5000);
		// The warning of the same kind stays silent until the kind recovers.
		g_notice_shown[size_t(index - 1)] = true;
	} else {
		log_info(false, k_status_module, __FILE__, __LINE__, "[Stats] Notify : %s <%s>.", notice.key,
			 text.constData());
	}
}

namespace {
std::string g_recording_folder_override;
}

void set_recording_folder_override(const std::string &folder)
{
	g_recording_folder_override = folder;
}

// The override folder wins over the main window's recording path. With neither, the result is 0,
// without asking the system about an empty path.
uint64_t recording_disk_free_bytes()
{
	VTOBasic *main = VTOBasic::instance();
	const std::string folder = !g_recording_folder_override.empty() ? g_recording_folder_override
				   : main                               ? main->GetRecordingPath()
									: std::string();
	return folder.empty() ? 0 : uint64_t(os_get_free_disk_space(folder.c_str()));
}

// Turns an output's running counters into figures for the time since the previous call, then
// stores this reading for the next one. It should be called once a tick for each output, also
// while that output is idle, since an idle reading is what resets the row.
VTOOutputRow::Figures VTOOutputRow::update(const Reading &reading)
{
	Figures figures;
	uint64_t bytes = 0;
	if (reading.active) {
		bytes = reading.totalBytes;
		// A restarted output counts from nothing.
		if (bytes < lastBytes)
			bytes = 0;
		if (bytes == 0)
			lastBytes = 0;
	} else {
		// An idle output has bytes at 0, so the old count must go too, or the difference below
		// would start from a stale total.
		lastBytes = 0;
	}
	const double seconds = double(reading.nowNs - lastBytesTime) / 1e9;
	// Bytes to kilobits per second: 750000 new bytes in one second give 6000. An interval under 10
	// ms yields 0, as dividing by almost nothing would show a huge rate.
	figures.kbps = seconds < 0.01 ? 0.0 : double(bytes - lastBytes) * 8.0 / seconds / 1000.0;
	figures.megabytes = reading.active ? double(reading.totalBytes) / k_mib : 0.0;

	const uint32_t total = reading.active ? reading.totalFrames : 0;
	const uint32_t dropped = reading.active ? reading.droppedFrames : 0;
	// A rate needs two readings in a row from an active output, so the first tick after a start
	// shows 0. After that, 60 new frames in 2 seconds give 30.
	figures.fps = seconds < 0.01 || !lastActive || total < lastFrames ? 0.0 : double(total - lastFrames) / seconds;
	// Counters below their baselines mean that the output began again or is idle. Both baselines
	// drop to 0 together, which keeps the unsigned subtractions below from wrapping.
	if (total < firstTotal || dropped < firstDropped) {
		firstTotal = 0;
		firstDropped = 0;
	}
	figures.totalFrames = total - firstTotal;
	figures.droppedFrames = dropped - firstDropped;
	figures.dropPercent =
		figures.totalFrames ? double(figures.droppedFrames) / double(figures.totalFrames) * 100.0 : 0.0;
	// Same limits as drop_state, but without a minimum number of frames.
	figures.dropState = figures.dropPercent > 5.0 ? 2 : (figures.dropPercent > 1.0 ? 1 : 0);

	lastActive = reading.active;
	lastBytes = bytes;
	lastBytesTime = reading.nowNs;
	lastFrames = total;
	// Keeps the fraction for the panel's text; the status data stores whole megabytes only.
	lastMegabytes = figures.megabytes;
	return figures;
}

// Called on each tick that gets as far as the outputs and leaves it to the notice flags to prevent
// repeats. Going from 6 to 3 percent adds nothing, because the error has already muted the
// warning; at 1 percent or less both are resolved and can be raised again.
void VTOBasicStatusPanel::notifyNetworkDrops(const VTOBasicStatusData &data)
{
	using T = StreamingNoticeType;
	if (data.streamDropPercent > 5.0) {
		notify_streaming_state(T::NoticeDropNetworkFrameError, false, data.streamTotalFrames,
				       data.streamDropPercent);
	} else if (data.streamDropPercent > 1.0) {
		notify_streaming_state(T::NoticeDropNetworkFrameWarning, false, data.streamTotalFrames,
				       data.streamDropPercent);
	} else {
		notify_streaming_state(T::NoticeDropNetworkFrameWarning, true, 0, 0.0);
		notify_streaming_state(T::NoticeDropNetworkFrameError, true, 0, 0.0);
	}
}

int VTOBasicStatusPanel::renderDropState()
{
	return g_render_drop_state;
}

int VTOBasicStatusPanel::encodeDropState(bool vertical)
{
	return g_encode_drop_state[vertical ? 1 : 0];
}

namespace {

// Moves a drop state by the thresholds and raises its kind's notices on a change.
void follow_drop_state(int &stored, int state, StreamingNoticeType warning, StreamingNoticeType error, uint32_t count,
		       double percent)
{
	if (state == stored)
		return;
	// Stored before notifying, so the same state on the next tick ends at the test above. Going 0,
	// 2, 1, 0 raises the error, then asks for a warning that the error has muted, then resolves
	// both.
	stored = state;
	if (state == 2) {
		notify_streaming_state(error, false, count, percent);
	} else if (state == 1) {
		notify_streaming_state(warning, false, count, percent);
	} else {
		notify_streaming_state(warning, true, 0, 0.0);
		notify_streaming_state(error, true, 0, 0.0);
	}
}

// Frames counted since a baseline: all of them, the lost part, and that part as a percentage.
struct Delta {
	uint32_t total = 0;
	uint32_t part = 0;
	double percent = 0.0;
};

// Counters that went back (a reset video) restart their baselines.
Delta since_baseline(std::atomic<uint32_t> &totalBase, std::atomic<uint32_t> &partBase, uint32_t total, uint32_t part)
{
	// If either counter went back, both baselines move to the present values and this tick reports
	// 0 of 0. Moving only one would mix two counting periods, and moving none would make the
	// unsigned difference wrap.
	if (total < totalBase || part < partBase) {
		totalBase = total;
		partBase = part;
	}
	Delta delta;
	delta.total = total - totalBase;
	delta.part = part - partBase;
	// Baselines 1000 and 10 with counters 1600 and 40 give 30 of 600, or 5 percent. No new frames
	// gives 0 instead of a division by zero.
	delta.percent = delta.total ? double(delta.part) / double(delta.total) * 100.0 : 0.0;
	return delta;
}

// These words are the values the icons carry in their state property; a healthy icon has the empty
// one.
const char *state_text(int state)
{
	return state == 2 ? "error" : (state == 1 ? "warning" : "");
}

} // namespace

// configuredFps must be filled in first: the minimum is five seconds of frames, 300 at 60 fps, and
// a rate of 0 would turn it off.
void VTOBasicStatusPanel::updateRenderDrops(VTOBasicStatusData &data, uint32_t total, uint32_t lagged)
{
	const Delta delta = since_baseline(g_total_baseline, g_lagged_baseline, total, lagged);
	data.renderTotalFrames = delta.total;
	data.renderLaggedFrames = delta.part;
	data.renderLaggedPercent = delta.percent;
	const uint32_t minFrames = uint32_t(5.0 * data.configuredFps);
	follow_drop_state(g_render_drop_state, drop_state(delta.percent, delta.total, minFrames),
			  StreamingNoticeType::NoticeDropRenderingFrameWarning,
			  StreamingNoticeType::NoticeDropRenderingFrameError, delta.part, delta.percent);
}

// The vertical flag picks the baselines, the stored state and the fields of the data together, so
// the canvases are counted apart.
void VTOBasicStatusPanel::updateEncodeDrops(VTOBasicStatusData &data, uint32_t total, uint32_t skipped, bool vertical)
{
	const int canvas = vertical ? 1 : 0;
	const Delta delta = since_baseline(g_encoded_baseline[canvas], g_skipped_baseline[canvas], total, skipped);
	(vertical ? data.encodeTotalFramesV : data.encodeTotalFrames) = delta.total;
	(vertical ? data.encodeSkippedFramesV : data.encodeSkippedFrames) = delta.part;
	(vertical ? data.encodeSkippedPercentV : data.encodeSkippedPercent) = delta.percent;
	// Both canvases take the main canvas' minimum.
	const uint32_t minFrames = uint32_t(5.0 * data.configuredFps);
	follow_drop_state(g_encode_drop_state[canvas], drop_state(delta.percent, delta.total, minFrames),
			  StreamingNoticeType::NoticeDropEncodingFrameWarning,
			  StreamingNoticeType::NoticeDropEncodingFrameError, delta.part, delta.percent);
}

namespace {

VTOOutputRow::Reading read_output(obs_output_t *output)
{
	VTOOutputRow::Reading reading;
	// The time is set even for a null or idle output, as VTOOutputRow::update stores it as the
	// start of the next interval.
	reading.nowNs = os_gettime_ns();
	reading.active = output && obs_output_active(output);
	if (!reading.active)
		return reading;
	reading.totalBytes = obs_output_get_total_bytes(output);
	reading.totalFrames = uint32_t(obs_output_get_total_frames(output));
	reading.droppedFrames = uint32_t(obs_output_get_frames_dropped(output));
	return reading;
}

// Used when dual output is off, so that figures from an earlier vertical stream aren't reported
// again. The vertical baselines return to 0 as well, and counting then starts at the counters' own
// zero unless a new snapshot is taken.
void clear_vertical(VTOBasicStatusData &data)
{
	data.streamOutputFpsV = 0.0;
	data.streamSendTimeMsV = 0.0;
	data.encodeSkippedPercentV = 0.0;
	data.encodeTotalFramesV = 0;
	data.encodeSkippedFramesV = 0;
	data.streamDropPercentV = 0.0;
	data.streamTotalFramesV = 0;
	data.streamDroppedFramesV = 0;
	data.streamMegabytesV = 0;
	data.streamKbpsV = 0.0;
	data.streamLatencyV = {};
	g_encoded_baseline[1] = 0;
	g_skipped_baseline[1] = 0;
	g_stream_row_v.firstTotal = 0;
	g_stream_row_v.firstDropped = 0;
}

} // namespace

void VTOBasicStatusPanel::updateStatusPanel(VTOBasicStatusData &dataStatus)
{
	completeStatusData(dataStatus, this);
}

// The CPU and GPU figures must already be in data; the rest is gathered here, from the machine,
// then the video, then the outputs. Each early return leaves the later fields as they were passed
// in and skips the notices and showFigures. The panel may be null or hidden, which only skips the
// label work.
void VTOBasicStatusPanel::completeStatusData(VTOBasicStatusData &data, VTOBasicStatusPanel *panel)
{
	const bool visible = panel && panel->isVisible();
	if (visible) {
		panel->label("cpuUsage")->setText(one_decimal(data.cpuUsageVelto) + QStringLiteral("%"));
		panel->label("gpuUsage")->setText(one_decimal(data.gpuUsageVelto) + QStringLiteral("%"));
	}
	data.memoryMegabytes = double(os_get_proc_resident_size()) / k_mib;
	if (visible)
		panel->label("memoryUsage")->setText(one_decimal(data.memoryMegabytes) + QStringLiteral(" MB"));
	// Every tick: the upload reports it whether or not the panel was ever open.
	const uint64_t free = recording_disk_free_bytes();
	data.freeDiskMegabytes = double(free) / k_mib;
	if (visible)
		panel->label("diskAvailable")->setText(format_disk_space(free));
	if (!obs_initialized())
		return;
	obs_video_info ovi = {};
	// The denominator is tested before dividing; on failure configuredFps keeps the value it came
	// with. A rate of 30000 over 1001 gives 29.97.
	if (obs_get_video_info(&ovi) && ovi.fps_den)
		data.configuredFps = double(ovi.fps_num) / double(ovi.fps_den);
	data.activeFps = obs_get_active_fps();
	if (visible) {
		panel->label("realtimeFramerate")
			->setText(QStringLiteral("%1 / %2 fps")
					  .arg(QString::number(data.activeFps, 'f', 2),
					       QString::number(data.configuredFps, 'f', 2)));
		panel->setState("realtimeFramerateState", panel->fpsState,
				fps_state(data.activeFps, data.configuredFps));
	}
	// Has to follow the configuredFps step above, which sets the minimum number of frames.
	updateRenderDrops(data, obs_get_total_frames(), obs_get_lagged_frames());
	if (visible) {
		panel->label("renderingFramedrop")
			->setText(format_drop_text(data.renderLaggedFrames, data.renderTotalFrames,
						   data.renderLaggedPercent));
		// The icon takes the state that updateRenderDrops has just stored, so icon and notices
		// agree.
		panel->setState("renderingFramedropState", panel->renderState, g_render_drop_state);
	}

	// The main window's own outputs, whoever holds the plug-ins' table.
	OBSOutputAutoRelease stream = horizontal_output_set().Get(OutputSlot::Stream);
	OBSOutputAutoRelease record = horizontal_output_set().Get(OutputSlot::Record);
	// An output that exists but is idle goes on: its row then reads as zero and its marks are
	// switched off.
	if (!stream && !record)
		return;
	const bool streamActive = stream && obs_output_active(stream);
	const bool anyActive = streamActive || (record && obs_output_active(record));
	video_t *video = obs_get_video();
	if (!video)
		return;
	updateEncodeDrops(data, video_output_get_total_frames(video), video_output_get_skipped_frames(video), false);

	const VTOOutputRow::Figures streamed = g_stream_row.update(read_output(stream));
	data.streamKbps = streamed.kbps;
	// The cast cuts the fraction: 1.9 MiB is stored as 1.
	data.streamMegabytes = uint64_t(streamed.megabytes);
	data.streamTotalFrames = streamed.totalFrames;
	data.streamDroppedFrames = streamed.droppedFrames;
	data.streamDropPercent = streamed.dropPercent;
	data.streamOutputFps = streamed.fps;
	const VTOOutputRow::Figures recorded = g_record_row.update(read_output(record));
	data.recordKbps = recorded.kbps;
	data.recordMegabytes = uint64_t(recorded.megabytes);
	data.recordOutputFps = recorded.fps;
	data.streamLatency = {};
	if (anyActive && stream)
		vto_statistics_get_dump(stream, &data.streamLatency);
	data.streamSendTimeMs = streamActive ? vto_output_avg_send_time_ms(stream) : 0.0;

	bool streamActiveV = false;
	const bool dual = vto_is_dual_output_on();
	OBSOutputAutoRelease streamV = dual ? vertical_output_set().Get(OutputSlot::Stream) : nullptr;
	video_t *videoV = dual ? vto_get_vertical_video_t() : nullptr;
	// With dual output on but no vertical stream or video yet, neither branch runs and the
	// vertical fields stay as passed in.
	if (streamV && videoV) {
		updateEncodeDrops(data, video_output_get_total_frames(videoV), video_output_get_skipped_frames(videoV),
				  true);
		streamActiveV = obs_output_active(streamV);
		const VTOOutputRow::Figures vertical = g_stream_row_v.update(read_output(streamV));
		data.streamKbpsV = vertical.kbps;
		data.streamMegabytesV = uint64_t(vertical.megabytes);
		data.streamTotalFramesV = vertical.totalFrames;
		data.streamDroppedFramesV = vertical.droppedFrames;
		data.streamDropPercentV = vertical.dropPercent;
		data.streamOutputFpsV = vertical.fps;
		data.streamLatencyV = {};
		if (streamActiveV)
			vto_statistics_get_dump(streamV, &data.streamLatencyV);
		data.streamSendTimeMsV = streamActiveV ? vto_output_avg_send_time_ms(streamV) : 0.0;
	} else if (!dual) {
		clear_vertical(data);
	}
	notifyNetworkDrops(data);
	// The vertical encoder counts as active only while its stream runs, whereas the main one also
	// counts as active for a recording.
	if (panel)
		panel->showFigures(data, streamActive, record && obs_output_active(record), streamActiveV, anyActive,
				   streamActiveV, dual);
}

void VTOBasicStatusPanel::showFigures(const VTOBasicStatusData &data, bool streamActive, bool recordActive,
				      bool streamActiveV, bool encodeActive, bool encodeActiveV, bool dual)
{
	// The activity marks follow even while hidden: the panel opens right.
	setActive({"encodingFramedropImage", "encodingFramedropLabel", "encodingFramedrop", "encodingFramedropState"},
		  lastEncodeActive, encodeActive);
	setActive({"networkStateImage", "networkFramedropState", "networkFramedropLabel", "networkFramedrop",
		   "StreamMegabytesLabel", "streamMegabytes", "streamBitrateState", "streamBitrateLabel",
		   "streamBitrate"},
		  lastStreamActive, streamActive);
	setActive({"recordedMegabytesLabel", "recordedMegabytes", "recordingBitrateLabel", "recordingBitrate"},
		  lastRecordActive, recordActive);
	if (dual) {
		setActive({"encodingFramedropImageV", "encodingFramedropLabelV", "encodingFramedropV",
			   "encodingFramedropStateV"},
			  lastEncodeActiveV, encodeActiveV);
		setActive({"networkStateImageV", "networkFramedropStateV", "networkFramedropLabelV",
			   "networkFramedropV", "StreamMegabytesLabelV", "streamMegabytesV", "streamBitrateStateV",
			   "streamBitrateLabelV", "streamBitrateV"},
			  lastStreamActiveV, streamActiveV);
	}
	// Texts and icons wait until the panel is visible; the next tick that gets here fills them in.
	if (!isVisible())
		return;
	label("encodingFramedrop")
		->setText(
			format_drop_text(data.encodeSkippedFrames, data.encodeTotalFrames, data.encodeSkippedPercent));
	setState("encodingFramedropState", encodeState, g_encode_drop_state[0]);
	label("networkFramedrop")
		->setText(format_drop_text(data.streamDroppedFrames, data.streamTotalFrames, data.streamDropPercent));
	setState("networkFramedropState", networkState,
		 data.streamDropPercent > 5.0 ? 2 : (data.streamDropPercent > 1.0 ? 1 : 0));
	label("streamBitrate")->setText(format_kbps(data.streamKbps));
	// Taken from the row and not from data, where the fraction is already gone.
	label("streamMegabytes")->setText(format_megabytes(g_stream_row.lastMegabytes));
	label("recordingBitrate")->setText(format_kbps(data.recordKbps));
	label("recordedMegabytes")->setText(format_megabytes(g_record_row.lastMegabytes));
	if (!dual)
		return;
	label("encodingFramedropV")
		->setText(format_drop_text(data.encodeSkippedFramesV, data.encodeTotalFramesV,
					   data.encodeSkippedPercentV));
	setState("encodingFramedropStateV", encodeStateV, g_encode_drop_state[1]);
	label("networkFramedropV")
		->setText(
			format_drop_text(data.streamDroppedFramesV, data.streamTotalFramesV, data.streamDropPercentV));
	setState("networkFramedropStateV", networkStateV,
		 data.streamDropPercentV > 5.0 ? 2 : (data.streamDropPercentV > 1.0 ? 1 : 0));
	label("streamBitrateV")->setText(format_kbps(data.streamKbpsV));
	label("streamMegabytesV")->setText(format_megabytes(g_stream_row_v.lastMegabytes));
}

QLabel *VTOBasicStatusPanel::label(const char *name) const
{
	// The search goes through all descendants, so it also finds the encoding labels nested in
	// widget_1 and widget_2. Names must match k_form or encoding_name exactly, including the
	// capital S of StreamMegabytesLabel.
	return findChild<QLabel *>(QString::fromLatin1(name));
}

// The caller's stored value is the last state shown, so the icon is restyled only on a change.
void VTOBasicStatusPanel::setState(const char *name, int &stored, int state)
{
	if (state == stored)
		return;
	stored = state;
	if (QLabel *icon = label(name))
		vto_flush_style(icon, "state", QString::fromLatin1(state_text(state)));
}

// One stored flag stands for the whole group of names, so a group must always be switched together
// and with the same flag.
void VTOBasicStatusPanel::setActive(const QStringList &names, bool &stored, bool active)
{
	if (active == stored)
		return;
	stored = active;
	for (const QString &name : names)
		if (auto *widget = findChild<QWidget *>(name))
			vto_flush_style(widget, "active", active);
}

QString VTOBasicStatusPanel::valueText(const char *name) const
{
	QLabel *value = label(name);
	return value ? value->text() : QString();
}

QString VTOBasicStatusPanel::diskText() const
{
	return valueText("diskAvailable");
}

QString VTOBasicStatusPanel::memoryText() const
{
	return valueText("memoryUsage");
}

// Starts a new counting period by moving the baselines to the present counters. A canvas without a
// video keeps its old baselines. Drop states and notice flags stay as they are; reset_notices
// clears those.
void snapshot_frame_counters()
{
	if (!obs_initialized())
		return;
	g_total_baseline = obs_get_total_frames();
	g_lagged_baseline = obs_get_lagged_frames();
	if (video_t *video = obs_get_video()) {
		g_encoded_baseline[0] = video_output_get_total_frames(video);
		g_skipped_baseline[0] = video_output_get_skipped_frames(video);
	}
	if (video_t *vertical = vto_get_vertical_video_t()) {
		g_encoded_baseline[1] = video_output_get_total_frames(vertical);
		g_skipped_baseline[1] = video_output_get_skipped_frames(vertical);
	}
}

VTOFrameCounters frame_counter_baseline()
{
	// The values go in by position: rendered and lagged, then encoded and skipped for the main
	// canvas, then the same pair for the vertical one.
	return {g_total_baseline.load(),      g_lagged_baseline.load(),     g_encoded_baseline[0].load(),
		g_skipped_baseline[0].load(), g_encoded_baseline[1].load(), g_skipped_baseline[1].load()};
}

VTOBasicStatusPanel::VTOBasicStatusPanel(QWidget *parent) : QDialog(parent)
{
	setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
	// Comes before onDualOutputChanged, which finds the widgets by name and would otherwise have
	// nothing to show or hide.
	buildForm();
	vto_set_css(this, {QStringLiteral("VTOBasicStatusPanel")});
	setAttribute(Qt::WA_NativeWindow);
	onDualOutputChanged(vto_is_dual_output_on());
	if (VTOBasic *main = VTOBasic::instance())
		connect(main, &VTOBasic::sigOpenDualOutput, this, &VTOBasicStatusPanel::onDualOutputChanged);
	hide();
}

// Besides the vertical rows this hides the horizontal marks, which are needed only when there are
// two canvases to tell apart. The fixed height follows the rows shown: 270 with the vertical ones,
// 180 without.
void VTOBasicStatusPanel::onDualOutputChanged(bool bDualOutput)
{
	for (const char *name :
	     {"encodingFramedropImage", "networkStateImage", "widget_2", "encodingFramedropImageV",
	      "encodingFramedropLabelV", "encodingFramedropStateV", "encodingFramedropV", "networkStateImageV",
	      "networkFramedropStateV", "networkFramedropLabelV", "networkFramedropV", "streamBitrateStateV",
	      "streamBitrateLabelV", "streamBitrateV", "StreamMegabytesLabelV", "streamMegabytesV"})
		if (auto *widget = findChild<QWidget *>(QString::fromLatin1(name)))
			widget->setVisible(bDualOutput);
	setMinimumWidth(bDualOutput ? 1172 : 1110);
	setFixedHeight(bDualOutput ? 270 : 180);
	// The resize is deferred and comes before the move, so that moveStatusPanel runs when the
	// panel already has its new size.
	vto_async_call(this, [this] {
		adjustSize();
		if (VTOBasic *main = VTOBasic::instance())
			main->moveStatusPanel();
	});
}

namespace {

// The kind decides how buildForm reads a cell's text and which style properties the label gets.
enum class Cell { Header, Name, Value, State, Image };

// One label of the grid. Header and Name cells look their text up as a key, Value cells show it as
// it stands, and State and Image cells ignore it. The name becomes the object name that label()
// and the stylesheet can find.
struct FormCell {
	int row;
	int column;
	const char *name;
	Cell kind;
	const char *text; // a text key, or the value's first text
	int span = 1;
	const char *style = nullptr;
};

// Rows 0 to 6 of the panel, block by block.
const FormCell k_form[] = {
	{0, 0, "resourcesHdr", Cell::Header, "Basic.Stats.Resources", 3, "min-width: 180;"},
	{0, 4, "performanceHdr", Cell::Header, "Basic.Stats.Performance", 5, "min-width: 290;"},
	{0, 10, "streamHdr", Cell::Header, "Basic.Stats.Stream.Status", 7, "min-width: 290;"},
	{0, 18, "recordHdr", Cell::Header, "Basic.Stats.Record.Status", 3, "min-width: 210;"},
	{1, 0, "cpuUsageLabel", Cell::Name, "Basic.Stats.CPUUsage"},
	{1, 2, "cpuUsage", Cell::Value, "0%"},
	{1, 4, "realtimeFramerateState", Cell::State, ""},
	{1, 6, "realtimeFramerateLabel", Cell::Name, "Basic.Stats.realtimeFPS"},
	{1, 8, "realtimeFramerate", Cell::Value, "0 / 0 fps"},
	{1, 10, "networkStateImage", Cell::Image, ""},
	{1, 12, "networkFramedropState", Cell::State, ""},
	{1, 14, "networkFramedropLabel", Cell::Name, "Basic.Stats.NetorkFramedrop"},
	{1, 16, "networkFramedrop", Cell::Value, "0 / 0 (0.0%)"},
	{1, 18, "diskAvailableLabel", Cell::Name, "Basic.Stats.HDDSpaceAvailable"},
	{1, 20, "diskAvailable", Cell::Value, "0 GB"},
	{2, 0, "gpuUsageLabel", Cell::Name, "Basic.Stats.GPUUsage"},
	{2, 2, "gpuUsage", Cell::Value, "0%"},
	{2, 4, "renderingFramedropState", Cell::State, ""},
	{2, 6, "renderingFramedropLabel", Cell::Name, "Basic.Stats.RenderingFramedrop"},
	{2, 8, "renderingFramedrop", Cell::Value, "0 / 0 (0.0%)"},
	{2, 12, "streamBitrateState", Cell::State, ""},
	{2, 14, "streamBitrateLabel", Cell::Name, "Basic.Stats.Output.Stream"},
	{2, 16, "streamBitrate", Cell::Value, "0 kb/s"},
	{2, 18, "recordingBitrateLabel", Cell::Name, "Basic.Stats.Output.Recording"},
	{2, 20, "recordingBitrate", Cell::Value, "0 kb/s"},
	{3, 0, "memoryUsageLabel", Cell::Name, "Basic.Stats.MemoryUsage"},
	{3, 2, "memoryUsage", Cell::Value, "0 MB"},
	{3, 4, "encodingFramedropState", Cell::State, ""},
	{3, 8, "encodingFramedrop", Cell::Value, "0 / 0 (0.0%)"},
	{3, 14, "StreamMegabytesLabel", Cell::Name, "Basic.Stats.MegabytesStream"},
	{3, 16, "streamMegabytes", Cell::Value, "0.0 MiB"},
	{3, 18, "recordedMegabytesLabel", Cell::Name, "Basic.Stats.MegabytesRecord"},
	{3, 20, "recordedMegabytes", Cell::Value, "0.0 MiB"},
	{4, 4, "encodingFramedropStateV", Cell::State, ""},
	{4, 8, "encodingFramedropV", Cell::Value, "0 / 0 (0.0%)"},
	{4, 10, "networkStateImageV", Cell::Image, ""},
	{4, 12, "networkFramedropStateV", Cell::State, ""},
	{4, 14, "networkFramedropLabelV", Cell::Name, "Basic.Stats.NetorkFramedrop"},
	{4, 16, "networkFramedropV", Cell::Value, "0 / 0 (0.0%)"},
	{5, 12, "streamBitrateStateV", Cell::State, ""},
	{5, 14, "streamBitrateLabelV", Cell::Name, "Basic.Stats.Output.Stream"},
	{5, 16, "streamBitrateV", Cell::Value, "0 kb/s"},
	{6, 14, "StreamMegabytesLabelV", Cell::Name, "Basic.Stats.MegabytesStream"},
	{6, 16, "streamMegabytesV", Cell::Value, "0.0 MiB"},
};

// Fixed widths (height 1) between the blocks and their cells.
const struct {
	// Columns 3, 9 and 17 separate the four blocks with 40 pixels each; the other entries are
	// small gaps between an icon, its name and its value.
	int row, column, width;
} k_spacers[] = {
	{0, 3, 40}, {0, 9, 40}, {0, 17, 40}, {1, 1, 10},  {1, 7, 10}, {1, 15, 10}, {1, 19, 10}, {1, 5, 7},
	{1, 13, 7}, {1, 11, 2}, {2, 19, 10}, {3, 19, 10}, {2, 5, 7},  {3, 5, 5},   {4, 5, 5},
};

// True for widgets that belong to a stream, recording or encoder, told by name alone.
// "networkFramedrop" passes, while "renderingFramedrop" and "streamHdr" don't. A new machine or
// rendering figure needs a prefix listed here, or it is given the active property.
bool is_output_widget(const QString &name)
{
	return !name.startsWith(QLatin1String("cpu")) && !name.startsWith(QLatin1String("gpu")) &&
	       !name.startsWith(QLatin1String("memory")) && !name.startsWith(QLatin1String("disk")) &&
	       !name.startsWith(QLatin1String("realtime")) && !name.startsWith(QLatin1String("rendering")) &&
	       !name.endsWith(QLatin1String("Hdr"));
}

QLabel *form_label(QWidget *parent, const QString &name, const QString &text)
{
	auto *label = new QLabel(text, parent);
	label->setObjectName(name);
	// setActive writes the property only when its flag changes, so the idle value has to be in
	// place from the start.
	if (is_output_widget(name))
		label->setProperty("active", false);
	return label;
}

// The horizontal or vertical mark and the encoding row's name beside it.
QWidget *encoding_name(QWidget *parent, const char *widgetName, const char *layoutName, const QString &suffix)
{
	auto *widget = new QWidget(parent);
	widget->setObjectName(QString::fromLatin1(widgetName));
	auto *layout = new QHBoxLayout(widget);
	layout->setObjectName(QString::fromLatin1(layoutName));
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	QLabel *image = form_label(widget, QStringLiteral("encodingFramedropImage") + suffix, QString());
	image->setProperty("canvasMark", suffix.isEmpty() ? QStringLiteral("horizontal") : QStringLiteral("vertical"));
	layout->addWidget(image, 0, Qt::AlignVCenter);
	layout->addSpacing(2);
	layout->addWidget(form_label(widget, QStringLiteral("encodingFramedropLabel") + suffix,
				     lookup_text("Basic.Stats.EncodingFramedrop")));
	return widget;
}

} // namespace

void VTOBasicStatusPanel::buildForm()
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOBasicStatusPanel"));
	resize(k_form_width, k_form_height);
	auto *grid = new QGridLayout(this);
	grid->setObjectName(QStringLiteral("gridLayout"));
	grid->setContentsMargins(30, 30, 30, 30);
	grid->setHorizontalSpacing(0);
	grid->setVerticalSpacing(10);
	// Keeps the dialog from getting smaller than its contents need.
	grid->setSizeConstraint(QLayout::SetMinimumSize);
	for (const auto &spacer : k_spacers)
		grid->addItem(new QSpacerItem(spacer.width, 1, QSizePolicy::Fixed, QSizePolicy::Minimum), spacer.row,
			      spacer.column);
	for (const FormCell &cell : k_form) {
		const QString name = QString::fromLatin1(cell.name);
		QLabel *label = nullptr;
		switch (cell.kind) {
		case Cell::Header:
		case Cell::Name:
			label = form_label(this, name, lookup_text(cell.text));
			break;
		case Cell::Value:
			label = form_label(this, name, QString::fromLatin1(cell.text));
			label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
			break;
		case Cell::State:
			label = form_label(this, name, QString());
			label->setProperty("state", QString());
			label->setProperty("stateIcon", true);
			break;
		case Cell::Image:
			label = form_label(this, name, QString());
			// The trailing V in the name is what marks a cell as belonging to the vertical canvas.
			label->setProperty("canvasMark", name.endsWith(QLatin1Char('V'))
								 ? QStringLiteral("vertical")
								 : QStringLiteral("horizontal"));
			break;
		}
		if (cell.kind == Cell::Header)
			label->setProperty("statsHeader", true);
		if (cell.style)
			label->setStyleSheet(QString::fromLatin1(cell.style));
		// One value cell from each block, in columns 2, 8, 16 and 20, may grow, so extra width
		// goes to the value columns and not to the names.
		if (name == QLatin1String("cpuUsage") || name == QLatin1String("realtimeFramerate") ||
		    name == QLatin1String("networkFramedrop") || name == QLatin1String("diskAvailable"))
			label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
		// Icons keep their own size, centred in height; the empty alignment lets the other labels
		// fill their cell.
		const Qt::Alignment align =
			cell.kind == Cell::State || cell.kind == Cell::Image ? Qt::AlignVCenter : Qt::Alignment();
		// A header's span covers its block: the performance header starts at column 4 and spans 5,
		// so it reaches the value column 8.
		grid->addWidget(label, cell.row, cell.column, 1, cell.span, align);
	}
	// These two cells are missing from k_form because each holds a mark and a name in one widget.
	// The suffix V gives the second pair its own object names, and widget_2 is the one hidden
	// without dual output.
	grid->addWidget(encoding_name(this, "widget_1", "horizontalLayout", QString()), 3, 6);
	grid->addWidget(encoding_name(this, "widget_2", "horizontalLayout_2", QStringLiteral("V")), 4, 6);
}
