#pragma once
// The figures of one statistics tick: the status bar fills its own, the
// statistics panel the rest, and the upload sends them.

#include <libobs-vto/vto-obs.h>

#include <QMetaType>

#include <cstdint>

struct VTOBasicStatusData {
	double cpuUsageTotal = 0.0;
	double cpuUsageVelto = 0.0;
	double gpuUsageTotal = 0.0;
	double gpuUsageVelto = 0.0;
	double memoryMegabytes = 0.0;
	double freeDiskMegabytes = 0.0;
	double renderTimeMs = 0.0;
	double configuredFps = 0.0;
	double activeFps = 0.0;
	double streamOutputFps = 0.0;
	double recordOutputFps = 0.0;
	// The "V" members: the vertical canvas and its stream, 0 without dual output.
	double streamOutputFpsV = 0.0;
	double streamSendTimeMs = 0.0;
	double streamSendTimeMsV = 0.0;
	double renderLaggedPercent = 0.0;
	uint32_t renderTotalFrames = 0;
	uint32_t renderLaggedFrames = 0;
	double encodeSkippedPercent = 0.0;
	uint32_t encodeTotalFrames = 0;
	uint32_t encodeSkippedFrames = 0;
	double encodeSkippedPercentV = 0.0;
	uint32_t encodeTotalFramesV = 0;
	uint32_t encodeSkippedFramesV = 0;
	double streamDropPercent = 0.0;
	uint32_t streamTotalFrames = 0;
	uint32_t streamDroppedFrames = 0;
	uint64_t streamMegabytes = 0;
	double streamKbps = 0.0;
	double streamDropPercentV = 0.0;
	uint32_t streamTotalFramesV = 0;
	uint32_t streamDroppedFramesV = 0;
	uint64_t streamMegabytesV = 0;
	double streamKbpsV = 0.0;
	uint64_t recordMegabytes = 0;
	double recordKbps = 0.0;
	OutputLatency streamLatency = {};
	OutputLatency streamLatencyV = {};
};

// Sent with the front-end events 12, 13 and 14.
struct VeltoStatus {
	double cpuUsageTotal = 0.0;
	double cpuUsageVelto = 0.0;
	double kbps = 0.0;
	int droppedFrames = 0;
	double droppedPercent = 0.0;
};
Q_DECLARE_METATYPE(VeltoStatus)
