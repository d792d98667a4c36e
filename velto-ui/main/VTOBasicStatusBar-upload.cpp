// The output-quality upload: one record of the tick's figures to the back
// end every few seconds from the first show on, and the marker sweep after it.

#include "VTOBasicStatusBar.h"

#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "log/log-setup.hpp"
#include "log/log-wrappers.hpp"
#include "window-basic-main-outputs.hpp"

#include <host-api/analog.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <atomic>
#include <cstdint>

namespace {

constexpr const char *k_upload_module = "main/output";
constexpr int k_upload_latency_every = 10;

std::atomic<int> g_upload_interval_ms{VTOBasicStatusBar::k_upload_interval_ms};

int upload_int(double value)
{
	return int(value);
}

int upload_ms(unsigned long long ns)
{
	return int(ns / 1000000ull);
}

QByteArray upload_ms_text(unsigned long long ns)
{
	return QByteArray::number(ns / 1000000ull);
}

void log_upload_latency(obs_output_t *output, const OutputLatency &latency, double sendTimeMs, bool vertical)
{
	const QByteArray encoder = upload_ms_text(latency.encoderAvgNs);
	const QByteArray interleave = upload_ms_text(latency.interleaveAvgNs);
	const QByteArray queue = upload_ms_text(latency.queueAvgNs);
	const QByteArray send = upload_ms_text(latency.sendAvgNs);
	const QByteArray total = upload_ms_text(latency.totalAvgNs);
	const vto_log_fields_t fields{{"encoderAvgTsMs", encoder.constData()},
				      {"interleaveAvgTsMs", interleave.constData()},
				      {"rtmpQueueAvgTsMs", queue.constData()},
				      {"rtmpSendAvgTsMs", send.constData()},
				      {"totalAvgTsMs", total.constData()}};
	const char *format = vertical ? "%p-statistics_send_log_vertical -> rtmp_total_latency_ms: "
					"%s\nrtmp_encoder_latency: %sms\nrtmp_interleave_latency: "
					"%sms\nrtmp_queue_latency: %sms\nrtmp_send_latency: "
					"%sms\nstreamNetworkMilliTime_v: %lfms"
				      : "%p-statistics_send_log -> rtmp_total_latency_ms: %s\nrtmp_encoder_latency: "
					"%sms\nrtmp_interleave_latency: %sms\nrtmp_queue_latency: "
					"%sms\nrtmp_send_latency: %sms\nstreamNetworkMilliTime: %lfms";
	log_ex(false, VTO_LOG_INFO, k_upload_module, __FILE__, __LINE__, fields, format, static_cast<void *>(output),
	       total.constData(), encoder.constData(), interleave.constData(), queue.constData(), send.constData(),
	       sendTimeMs);
}

} // namespace

QJsonObject output_quality_record(const VTOBasicStatusData &data, const QString &userId, const QString &session,
				  qint64 unixTimeMs)
{
	const OutputLatency &h = data.streamLatency;
	const OutputLatency &v = data.streamLatencyV;
	return QJsonObject{
		{"userID", userId},
		{"quzoSession", session},
		{"renderFPS", upload_int(data.configuredFps)},
		{"streamBitrate", upload_int(data.streamKbps)},
		{"recordBitrate", upload_int(data.recordKbps)},
		{"unixTime", unixTimeMs},
		{"cpuUsageVelto", upload_int(data.cpuUsageVelto)},
		{"cpuUsageTotal", upload_int(data.cpuUsageTotal)},
		{"memoryUsing", qint64(data.memoryMegabytes)},
		{"availableStorage", qint64(data.freeDiskMegabytes)},
		{"realRenderFPS", upload_int(data.activeFps)},
		{"dropRenderFrame", int(data.renderLaggedFrames)},
		{"dropEncodeFrame", int(data.encodeSkippedFrames)},
		{"dropNetworkFrame", int(data.streamDroppedFrames)},
		{"dbrStreamBitrate", upload_int(data.streamKbps)},
		{"realStreamBitrate", upload_int(data.streamKbps)},
		{"realRecordBitrate", upload_int(data.recordKbps)},
		{"bufferedVideoDurationMS", 0},
		{"recordedDataSizeMB", qint64(data.recordMegabytes)},
		{"gpuUsageVelto", upload_int(data.gpuUsageVelto)},
		{"gpuUsageTotal", upload_int(data.gpuUsageTotal)},
		{"streamOutputFPS", upload_int(data.streamOutputFps)},
		{"recordOutputFPS", upload_int(data.recordOutputFps)},
		{"encoderAvgTsMs", upload_ms(h.encoderAvgNs)},
		{"interleaveAvgTsMs", upload_ms(h.interleaveAvgNs)},
		{"encodingEndTsMs", upload_ms(h.queueAvgNs)},
		{"rtmpSendAvgTsMs", upload_ms(h.sendAvgNs)},
		{"totalAvgTsMs", upload_ms(h.totalAvgNs)},
		{"streamNetworkMilliTime", data.streamSendTimeMs},
		{"streamOutputFPS_v", upload_int(data.streamOutputFpsV)},
		{"dropEncodeFrame_v", int(data.encodeSkippedFramesV)},
		{"dropNetworkFrame_v", int(data.streamDroppedFramesV)},
		{"realStreamBitrate_v", upload_int(data.streamKbpsV)},
		{"encoderAvgTsMs_v", upload_ms(v.encoderAvgNs)},
		{"interleaveAvgTsMs_v", upload_ms(v.interleaveAvgNs)},
		{"encodingEndTsMs_v", upload_ms(v.queueAvgNs)},
		{"rtmpSendAvgTsMs_v", upload_ms(v.sendAvgNs)},
		{"totalAvgTsMs_v", upload_ms(v.totalAvgNs)},
		{"streamNetworkMilliTime_v", data.streamSendTimeMsV},
	};
}

void VTOBasicStatusBar::setUploadIntervalMs(int ms)
{
	g_upload_interval_ms = ms > 0 ? ms : k_upload_interval_ms;
}

QString VTOBasicStatusBar::markerFolder()
{
	return vto_get_app_data_dir(QStringLiteral("VeltoCast")) + QStringLiteral("/velto_host_proc");
}

void VTOBasicStatusBar::startUploadTimer()
{
	if (uploadTimer)
		return;
	uploadTimer = new QTimer(this);
	connect(uploadTimer, &QTimer::timeout, this, &VTOBasicStatusBar::UploadStatus);
	uploadTimer->start(g_upload_interval_ms.load());
	log_info(false, k_upload_module, __FILE__, __LINE__, "Status upload timer: id=%d, self=%p",
		 uploadTimer->timerId(), static_cast<void *>(uploadTimer.data()));
}

void VTOBasicStatusBar::UploadStatus()
{
	if (vto_get_app_exiting()) {
		log_warn(false, "main/main-menu", __FILE__, __LINE__, "Invalid invoking in %s",
			 "VTOBasicStatusBar::UploadStatus");
		return;
	}
	const QJsonObject record =
		output_quality_record(data, log_hashed_user_code(), QString::fromStdString(logging_session_id()),
				      QDateTime::currentMSecsSinceEpoch());

	if (++uploadTick >= k_upload_latency_every) {
		uploadTick = 0;
		if (OBSOutputAutoRelease output = horizontal_output_set().Get(OutputSlot::Stream);
		    output && obs_output_active(output))
			log_upload_latency(output, data.streamLatency, data.streamSendTimeMs, false);
		if (vto_is_dual_output_on()) {
			if (OBSOutputAutoRelease output = vertical_output_set().Get(OutputSlot::Stream);
			    output && obs_output_active(output))
				log_upload_latency(output, data.streamLatencyV, data.streamSendTimeMsV, true);
		}
	}

	VTOPlatformVelto::instance()->sendAnalog(QStringLiteral("/velto/output/quality"),
						 QJsonDocument(record).toJson(QJsonDocument::Indented), false);
	sweepMarkers();
}

void VTOBasicStatusBar::sweepMarkers()
{
	const QDir folder(markerFolder());
	if (!folder.exists())
		return;
	const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
	for (const QFileInfo &entry : entries) {
		const QString name = entry.fileName();
		if (entry.isSymLink() || !entry.isFile() || !name.contains(QLatin1String(".exe")))
			continue;
		const QString process = name.left(name.lastIndexOf(QLatin1Char('.')));
		// A marker that stays is reported on a later sweep.
		if (!QFile::remove(entry.absoluteFilePath()))
			continue;
		vto_send_analog(ANALOG_VIRTUAL_CAMERA, {{QStringLiteral("targetProcessName"), process}});
	}
}
