#include "VTOBasicStatusPanel.h"

#include "VTOBasic.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "window-basic-main-outputs.hpp"

#include <host-api/toast.h>
#include <libwidgetkit/VTOStyle.h>
#include <util/platform.h>

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <obs.hpp>

#include <array>
#include <atomic>

namespace {
constexpr int k_width = 640;
constexpr int k_height = 160;

std::atomic<uint32_t> g_total_baseline{0};
std::atomic<uint32_t> g_lagged_baseline{0};

constexpr const char *k_status_module = "main/status-bar";
constexpr double k_mib = 1024.0 * 1024.0;

struct Notice {
	const char *key;
	const char *logName;
};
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
std::array<bool, 8> g_notice_shown{};
int g_render_drop_state = 0;
VTOOutputRow g_stream_row;
VTOOutputRow g_record_row;

QString one_decimal(double value)
{
	return QString::number(value, 'f', 1);
}

} // namespace

QString format_drop_text(uint32_t dropped, uint32_t total, double percent)
{
	return QStringLiteral("%1 / %2 (%3%)").arg(dropped).arg(total).arg(one_decimal(percent));
}

QString format_disk_space(uint64_t freeBytes)
{
	const double megabytes = double(freeBytes) / k_mib;
	if (freeBytes > (uint64_t(1) << 40))
		return one_decimal(megabytes / k_mib) + QStringLiteral(" TB");
	if (freeBytes > (uint64_t(1) << 30))
		return one_decimal(megabytes / 1024.0) + QStringLiteral(" GB");
	return one_decimal(megabytes) + QStringLiteral(" MB");
}

QString format_megabytes(double megabytes)
{
	if (megabytes > 1024.0)
		return QStringLiteral("%1 %2").arg(one_decimal(megabytes / 1024.0), QStringLiteral("GiB"));
	return QStringLiteral("%1 %2").arg(one_decimal(megabytes), QStringLiteral("MiB"));
}

QString format_kbps(double kbps)
{
	if (kbps >= 10000.0)
		return QStringLiteral("%1 %2").arg(QString::number(kbps / 1000.0, 'f', 0), QStringLiteral("Mb/s"));
	return QStringLiteral("%1 %2").arg(QString::number(kbps, 'f', 0), QStringLiteral("kb/s"));
}

int fps_state(double activeFps, double configuredFps)
{
	if (activeFps < 0.8 * configuredFps)
		return 2;
	if (activeFps < 0.95 * configuredFps)
		return 1;
	return 0;
}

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

void reset_notices()
{
	g_notice_shown.fill(false);
	g_render_drop_state = 0;
}

void notify_streaming_state(StreamingNoticeType type, bool resolved, uint32_t count, double percent)
{
	const int index = int(type);
	if (index < 0 || index > 7)
		return;
	const Notice &notice = k_notices[index];
	bool &shown = g_notice_shown[size_t(index)];
	if (resolved) {
		if (shown)
			log_info(false, k_status_module, __FILE__, __LINE__, "[Stats] %s state recoverd.", notice.key);
		shown = false;
		return;
	}
	if (shown)
		return;
	shown = true;
	const QString message =
		index >= 2 ? lookup_text(notice.key).arg(count).arg(one_decimal(percent)) : lookup_text(notice.key);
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

uint64_t recording_disk_free_bytes()
{
	VTOBasic *main = VTOBasic::instance();
	const std::string folder = !g_recording_folder_override.empty() ? g_recording_folder_override
				   : main                               ? main->GetRecordingPath()
									: std::string();
	return folder.empty() ? 0 : uint64_t(os_get_free_disk_space(folder.c_str()));
}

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
		lastBytes = 0;
	}
	const double seconds = double(reading.nowNs - lastBytesTime) / 1e9;
	figures.kbps = seconds < 0.01 ? 0.0 : double(bytes - lastBytes) * 8.0 / seconds / 1000.0;
	figures.megabytes = reading.active ? double(reading.totalBytes) / k_mib : 0.0;

	const uint32_t total = reading.active ? reading.totalFrames : 0;
	const uint32_t dropped = reading.active ? reading.droppedFrames : 0;
	if (total < firstTotal || dropped < firstDropped) {
		firstTotal = 0;
		firstDropped = 0;
	}
	figures.totalFrames = total - firstTotal;
	figures.droppedFrames = dropped - firstDropped;
	figures.dropPercent =
		figures.totalFrames ? double(figures.droppedFrames) / double(figures.totalFrames) * 100.0 : 0.0;
	figures.dropState = figures.dropPercent > 5.0 ? 2 : (figures.dropPercent > 1.0 ? 1 : 0);

	lastActive = reading.active;
	lastBytes = bytes;
	lastBytesTime = reading.nowNs;
	return figures;
}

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

void VTOBasicStatusPanel::updateRenderDrops(VTOBasicStatusData &data, uint32_t total, uint32_t lagged)
{
	if (total < g_total_baseline || lagged < g_lagged_baseline) {
		g_total_baseline = total;
		g_lagged_baseline = lagged;
	}
	const uint32_t totalDelta = total - g_total_baseline;
	const uint32_t laggedDelta = lagged - g_lagged_baseline;
	data.renderTotalFrames = totalDelta;
	data.renderLaggedFrames = laggedDelta;
	data.renderLaggedPercent = totalDelta ? double(laggedDelta) / double(totalDelta) * 100.0 : 0.0;
	const uint32_t minFrames = uint32_t(5.0 * data.configuredFps);
	const int state = drop_state(data.renderLaggedPercent, totalDelta, minFrames);
	if (state == g_render_drop_state)
		return;
	g_render_drop_state = state;
	if (state == 2)
		notify_streaming_state(StreamingNoticeType::NoticeDropRenderingFrameError, false, laggedDelta,
				       data.renderLaggedPercent);
	else if (state == 1)
		notify_streaming_state(StreamingNoticeType::NoticeDropRenderingFrameWarning, false, laggedDelta,
				       data.renderLaggedPercent);
	else {
		notify_streaming_state(StreamingNoticeType::NoticeDropRenderingFrameWarning, true, 0, 0.0);
		notify_streaming_state(StreamingNoticeType::NoticeDropRenderingFrameError, true, 0, 0.0);
	}
}

void VTOBasicStatusPanel::completeStatusData(VTOBasicStatusData &data, VTOBasicStatusPanel *panel)
{
	const bool visible = panel && panel->isVisible();
	if (visible) {
		panel->cpuUsage->setText(one_decimal(data.cpuUsageVelto) + QStringLiteral("%"));
		panel->gpuUsage->setText(one_decimal(data.gpuUsageVelto) + QStringLiteral("%"));
	}
	data.memoryMegabytes = double(os_get_proc_resident_size()) / k_mib;
	if (visible)
		panel->memoryUsage->setText(one_decimal(data.memoryMegabytes) + QStringLiteral(" MB"));
	// Every tick: the upload reports it whether or not the panel was ever open.
	const uint64_t free = recording_disk_free_bytes();
	data.freeDiskMegabytes = double(free) / k_mib;
	if (visible)
		panel->diskAvailable->setText(format_disk_space(free));
	if (!obs_initialized())
		return;
	obs_video_info ovi = {};
	if (obs_get_video_info(&ovi) && ovi.fps_den)
		data.configuredFps = double(ovi.fps_num) / double(ovi.fps_den);
	data.activeFps = obs_get_active_fps();
	if (visible) {
		panel->realtimeFramerate->setText(QStringLiteral("%1 / %2 fps")
							  .arg(QString::number(data.activeFps, 'f', 2),
							       QString::number(data.configuredFps, 'f', 2)));
		vto_flush_style(
			panel->realtimeFramerate, "state",
			QString::fromLatin1(
				fps_state(data.activeFps, data.configuredFps) == 2
					? "error"
					: (fps_state(data.activeFps, data.configuredFps) == 1 ? "warning" : "")));
	}
	updateRenderDrops(data, obs_get_total_frames(), obs_get_lagged_frames());
	if (visible)
		panel->renderingFramedrop->setText(
			format_drop_text(data.renderLaggedFrames, data.renderTotalFrames, data.renderLaggedPercent));

	// The main window's own outputs, whoever holds the plug-ins' table.
	OBSOutputAutoRelease stream = horizontal_output_set().Get(OutputSlot::Stream);
	OBSOutputAutoRelease record = horizontal_output_set().Get(OutputSlot::Record);
	if (!stream && !record)
		return;
	const auto read = [](obs_output_t *output, bool frames) {
		VTOOutputRow::Reading reading;
		reading.nowNs = os_gettime_ns();
		reading.active = output && obs_output_active(output);
		if (!reading.active)
			return reading;
		reading.totalBytes = obs_output_get_total_bytes(output);
		if (frames) {
			reading.totalFrames = uint32_t(obs_output_get_total_frames(output));
			reading.droppedFrames = uint32_t(obs_output_get_frames_dropped(output));
		}
		return reading;
	};
	const VTOOutputRow::Figures streamed = g_stream_row.update(read(stream, true));
	data.streamKbps = streamed.kbps;
	data.streamMegabytes = uint64_t(streamed.megabytes);
	data.streamTotalFrames = streamed.totalFrames;
	data.streamDroppedFrames = streamed.droppedFrames;
	data.streamDropPercent = streamed.dropPercent;
	const VTOOutputRow::Figures recorded = g_record_row.update(read(record, false));
	data.recordKbps = recorded.kbps;
	data.recordMegabytes = uint64_t(recorded.megabytes);
	if (visible) {
		panel->streamBitrate->setText(format_kbps(streamed.kbps));
		panel->streamMegabytes->setText(format_megabytes(streamed.megabytes));
		panel->networkFramedrop->setText(
			format_drop_text(streamed.droppedFrames, streamed.totalFrames, streamed.dropPercent));
		panel->recordingBitrate->setText(format_kbps(recorded.kbps));
		panel->recordedMegabytes->setText(format_megabytes(recorded.megabytes));
	}
	notifyNetworkDrops(data);
}

QString VTOBasicStatusPanel::valueText(const char *name) const
{
	auto *label = findChild<QLabel *>(QString::fromLatin1(name));
	return label ? label->text() : QString();
}

QString VTOBasicStatusPanel::diskText() const
{
	return diskAvailable->text();
}

QString VTOBasicStatusPanel::memoryText() const
{
	return memoryUsage->text();
}

void snapshot_frame_counters()
{
	if (!obs_initialized())
		return;
	g_total_baseline = obs_get_total_frames();
	g_lagged_baseline = obs_get_lagged_frames();
}

VTOFrameCounters frame_counter_baseline()
{
	return {g_total_baseline.load(), g_lagged_baseline.load()};
}

VTOBasicStatusPanel::VTOBasicStatusPanel(QWidget *parent) : QFrame(parent)
{
	setObjectName(QStringLiteral("VTOBasicStatusPanel"));
	// A window of its own over the frame, which places it after every move.
	setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
	setFrameShape(QFrame::StyledPanel);
	auto *layout = new QVBoxLayout(this);
	title = new QLabel(lookup_text("Basic.Stats"), this);
	layout->addWidget(title);
	auto *grid = new QGridLayout;
	const auto row = [&](int at, const char *key, const char *name, const char *initial) {
		auto *label = new QLabel(lookup_text(key), this);
		auto *value = new QLabel(QString::fromLatin1(initial), this);
		value->setObjectName(QString::fromLatin1(name));
		value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
		grid->addWidget(label, at, 0);
		grid->addWidget(value, at, 1);
		return value;
	};
	cpuUsage = row(0, "Basic.Stats.CPUUsage", "cpuUsage", "0%");
	gpuUsage = row(1, "Basic.Stats.GPUUsage", "gpuUsage", "0%");
	memoryUsage = row(2, "Basic.Stats.MemoryUsage", "memoryUsage", "0 MB");
	diskAvailable = row(3, "Basic.Stats.HDDSpaceAvailable", "diskAvailable", "0 GB");
	realtimeFramerate = row(4, "Basic.Stats.realtimeFPS", "realtimeFramerate", "0 / 0 fps");
	renderingFramedrop = row(5, "Basic.Stats.RenderingFramedrop", "renderingFramedrop", "0 / 0 (0.0%)");
	networkFramedrop = row(6, "Basic.Stats.NetorkFramedrop", "networkFramedrop", "0 / 0 (0.0%)");
	streamBitrate = row(7, "Basic.Stats.Output.Stream", "streamBitrate", "0 kb/s");
	streamMegabytes = row(8, "Basic.Stats.MegabytesStream", "streamMegabytes", "0.0 MiB");
	recordingBitrate = row(9, "Basic.Stats.Output.Recording", "recordingBitrate", "0 kb/s");
	recordedMegabytes = row(10, "Basic.Stats.MegabytesRecord", "recordedMegabytes", "0.0 MiB");
	layout->addLayout(grid);
	layout->addStretch(1);
	hide();
}

QSize VTOBasicStatusPanel::sizeHint() const
{
	return {k_width, k_height};
}
