// Ending every output when the application closes.

#include "VTOPlatformApi.h"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "main/VTOOutputHandler.h"
#include "velto/VTOPlatformVelto.h"

#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace {

constexpr const char *k_module = "PlatformService";

struct OutputFlags {
	bool replayBuffer = false;
	bool recording = false;
	bool virtualCam = false;
	bool streaming = false;
};

OutputFlags output_flags(OBSBasic *main)
{
	OutputFlags flags;
	if (!main)
		return flags;
	flags.replayBuffer = main->ReplayBufferActive();
	flags.recording = main->RecordingActive();
	flags.virtualCam = main->VirtualCamActive();
	flags.streaming = main->StreamingActive();
	return flags;
}

bool live_running(int status)
{
	return status >= 3 && status <= 6;
}

} // namespace

void VTOPlatformApi::requestStopLive(const QString &reason, int kind, int output)
{
	setLiveEndReason(reason, kind);
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	if (!vto_is_dual_output_on() || output == DualOutputBoth) {
		emit store->toStopBroadcast(DualOutputBoth);
		return;
	}
	// One output goes alone only while the other still has a live of its
	// own; the second of the two requests ends both.
	const bool vertical = output == DualOutputVertical;
	if (output == DualOutputHorizontal || vertical) {
		const int self = vertical ? 1 : 0;
		stopRequested[self] = true;
		if (stopRequested[1 - self] || VTOPlatformVelto::instance()->liveSeq(!vertical) == 0) {
			emit store->toStopBroadcast(DualOutputBoth);
			return;
		}
	}
	const VTOPlatformList platforms = vertical ? getActivePlatformsOfVertical() : getActivePlatformsOfHorizontal();
	for (VTOPlatformBase *platform : platforms)
		store->setChannelStatus(platform->getChannelUUID(), channel_data::LoginError);
	emit store->toStopBroadcast(static_cast<DualOutputType>(output));
}

void VTOPlatformApi::ensureStopOutput()
{
	VTOBasic *main = VTOBasic::instance();
	const OutputFlags before = output_flags(main);
	log_info(false, k_module, __FILE__, __LINE__, "ensureStopOutput : %d %d %d %d", before.replayBuffer ? 1 : 0,
		 before.recording ? 1 : 0, liveStatus, before.virtualCam ? 1 : 0);
	stoppingForExit = true;

	// Without platforms a stream runs with the status left at 0: its output
	// counts as the live.
	const bool live = live_running(liveStatus) || before.streaming;
	if (!main || (!before.recording && !before.replayBuffer && !before.virtualCam && !live))
		return;

	main->stoppingForExit = true;
	QEventLoop loop;
	const auto settled = [this, main] {
		const OutputFlags now = output_flags(main);
		return !now.recording && !now.replayBuffer && !now.virtualCam && !now.streaming && !isLiving();
	};
	// The platforms report the stop as the front-end event comes, before
	// libobs clears the output's active flag: what libobs says ends the
	// wait, once the live is over too (its end, which the stream's stop
	// sets going, may come a little after libobs cleared that flag).
	connect(this, &VTOPlatformApi::outputStopped, &loop, [&loop, settled] {
		if (settled())
			loop.quit();
	});
	const auto check = [this, settled] {
		if (settled())
			emit outputStopped();
	};
	QList<QMetaObject::Connection> watches;
	watches << connect(main, &OBSBasic::StreamingStopped, this, check, Qt::QueuedConnection);
	watches << connect(main, &OBSBasic::RecordingStopped, this, check, Qt::QueuedConnection);
	watches << connect(main, &OBSBasic::ReplayBufStopped, this, check, Qt::QueuedConnection);
	watches << connect(main, &OBSBasic::VirtualCamStopped, this, check, Qt::QueuedConnection);

	if (live) {
		log_info(false, k_module, __FILE__, __LINE__, "obs exit event causes stopping the push stream");
		sendLiveAnalog(true, QString(), 0);
		requestStopLive(QStringLiteral("end live because obs exit event causes stopping the push stream"), 4,
				2);
	}
	if (before.replayBuffer)
		main->StopReplayBuffer();
	if (before.virtualCam)
		main->StopVirtualCam();
	if (before.recording) {
		log_info(false, k_module, __FILE__, __LINE__, "ensureStopOutput : toStopRecord");
		emit VTOChannelDataAPI::instance()->toStopRecord();
	}

	// A stop may have finished inside the calls above, and libobs may clear
	// an output's active flag only after its stop was reported: look again
	// now and then as well.
	QTimer poll;
	connect(&poll, &QTimer::timeout, this, check);
	poll.start(100);
	QTimer::singleShot(0, this, check);
	QTimer::singleShot(std::chrono::milliseconds(k_exit_stop_timeout_ms), &loop, &QEventLoop::quit);
	loop.exec();
	for (const QMetaObject::Connection &watch : watches)
		disconnect(watch);

	const OutputFlags after = output_flags(main);
	log_info(false, k_module, __FILE__, __LINE__, "ensureStopOutput .end: %d %d %d", after.replayBuffer ? 1 : 0,
		 after.recording ? 1 : 0, liveStatus);
}
