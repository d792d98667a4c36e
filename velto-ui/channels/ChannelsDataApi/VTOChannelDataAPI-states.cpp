// The live and record states of the store: every transition runs on the
// store's thread, one at a time, with the main window's checks and calls of
// the new state, falling back to a safe state when one fails.

#include "VTOChannelDataAPI.h"

#include "ChannelUpdate.h"

#include "ChannelCommands.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "log/log-wrappers.hpp"

#include <host-api/toast.h>

#include <QCoreApplication>
#include <QTimer>

#include <iterator>

using namespace channel_data;

namespace {

// Module tag of the state change log lines.
constexpr const char *k_module = "Channels";

// The names are indexed by the state's number, so their order must follow the enum's. A number
// outside the table gives an empty string, not a read past its end.
QString live_state_name(int state)
{
	static const char *const names[] = {
		"LiveReady",  "LiveGo",     "LiveCanBroadcast", "LiveToBeBroadcasting", "LiveBroadcasting",
		"LiveStopGo", "LiveToStop", "LiveStopping",     "LiveStopped",          "LiveEnded"};
	return state >= 0 && state < int(std::size(names)) ? QString::fromLatin1(names[state]) : QString();
}

QString record_state_name(int state)
{
	static const char *const names[] = {"RecordReady",  "RecordCanRecord", "RecordStarting", "RecordStarted",
					    "RecordStopGo", "RecordStopping",  "RecordStopped"};
	return state >= 0 && state < int(std::size(names)) ? QString::fromLatin1(names[state]) : QString();
}

void log_change(const char *what, const QString &from, const QString &to)
{
	const QString text = QStringLiteral("%1 state change from %2  to %3").arg(QString::fromLatin1(what), from, to);
	log_info(false, k_module, __FILE__, __LINE__, "Channels :%s ", text.toUtf8().constData());
}

} // namespace

// The flag and the state are joined, so either is enough. The early steps LiveGo and
// LiveCanBroadcast do not count as live by themselves.
bool VTOChannelDataAPI::isLiving() const
{
	const int state = broadcastState;
	return living || state == LiveToBeBroadcasting || state == LiveBroadcasting || state == LiveStopping;
}

bool VTOChannelDataAPI::isRecording() const
{
	const int state = recordState;
	return recording || state == RecordStarting || state == RecordStarted || state == RecordStopping;
}

// True on the way into or out of a live, false in resting states such as LiveReady and
// LiveBroadcasting.
bool VTOChannelDataAPI::isBroadcastChanging() const
{
	switch (broadcastState.load()) {
	case LiveGo:
	case LiveCanBroadcast:
	case LiveToBeBroadcasting:
	case LiveStopGo:
	case LiveToStop:
	case LiveStopping:
		return true;
	default:
		return false;
	}
}

void VTOChannelDataAPI::setRehearsal(bool on)
{
	isRehaersaling = on;
	// The exchange returns the former value, so liveTypeChanged is sent on a real change and not
	// on a repeated call.
	if (rehearsal.exchange(on) != on)
		emit liveTypeChanged();
}

void VTOChannelDataAPI::toggleStreaming()
{
	if (isLiving())
		emit toStopBroadcast(DualOutputBoth);
	else
		emit toStartBroadcast();
}

void VTOChannelDataAPI::toggleRecording()
{
	if (isRecording())
		emit toStopRecord();
	else
		emit toStartRecord();
}

// Each round stores and announces one state, then runs its step. Success returns; a failure picks
// the state to fall back to and goes round again, so listeners see that one too. A failed check in
// LiveGo thus gives LiveGo, then LiveReady.
void VTOChannelDataAPI::setBroadcastState(int state)
{
	for (;;) {
		const int old = broadcastState;
		log_change("Broadcast", live_state_name(old), live_state_name(state));
		// Asking for the current state ends the loop without signals or checks.
		if (state == old)
			return;
		broadcastState = state;
		emit liveStateChanged(state);
		switch (state) {
		case LiveReady:
			emit holdOnGolive(false);
			emit holdOnChannelArea(false);
			setRehaersaling(false);
			return;
		case LiveGo:
			emit holdOnGolive(true);
			if (startStreamingCheck()) {
				emit broadcastGo();
				return;
			}
			// The next round enters LiveReady, which lifts the hold put on the go-live button
			// above.
			state = LiveReady;
			break;
		case LiveCanBroadcast:
			if (startStreaming()) {
				emit canBroadcast();
				return;
			}
			emit startFailed();
			state = LiveReady;
			break;
		case LiveToBeBroadcasting:
			emit holdOnGolive(true);
			emit holdOnChannelArea(true);
			// Accepted only straight after LiveCanBroadcast. From elsewhere it falls back to
			// LiveReady, which releases both holds just set.
			if (old == LiveCanBroadcast) {
				emit toBeBroadcasting();
				return;
			}
			state = LiveReady;
			break;
		case LiveBroadcasting:
			emit holdOnGolive(false);
			emit holdOnChannelArea(false);
			emit broadcasting();
			return;
		case LiveStopGo:
			emit holdOnGolive(true);
			if (stopStreamingCheck()) {
				emit stopBroadcastGo();
				return;
			}
			// A refused stop returns to LiveBroadcasting, whose step releases the hold and emits
			// broadcasting again.
			state = LiveBroadcasting;
			break;
		case LiveToStop:
			::stopStreaming();
			return;
		case LiveStopping:
			if (old == LiveToStop) {
				emit stopping();
				return;
			}
			state = LiveReady;
			break;
		case LiveStopped:
			if (old == LiveStopping) {
				emit broadcastStopped();
				return;
			}
			state = LiveReady;
			break;
		case LiveEnded:
			emit broadCastEnded();
			// Handlers are reset only if the live had got as far as broadcasting. A preparation
			// that failed in LiveCanBroadcast skips this but still has its channels reviewed.
			if (old == LiveBroadcasting || old == LiveStopping || old == LiveStopped)
				resetHandlers();
			reviewAllChannelsStatus();
			state = LiveReady;
			break;
		default:
			return;
		}
	}
}

// Works in rounds like setBroadcastState: a refused start falls back to RecordReady, a refused
// stop to RecordStarted.
void VTOChannelDataAPI::setRecordState(int state)
{
	for (;;) {
		const int old = recordState;
		log_change("Record", record_state_name(old), record_state_name(state));
		if (state == old)
			return;
		recordState = state;
		emit recordingChanged(state);
		switch (state) {
		case RecordReady:
			emit recordReady();
			return;
		case RecordCanRecord:
			// The check runs first, and if it refuses, startRecording is not called.
			if (startRecordCheck() && startRecording()) {
				emit canRecord();
				return;
			}
			state = RecordReady;
			break;
		case RecordStarting:
			emit recordStarting();
			return;
		case RecordStarted:
			emit recordStarted();
			return;
		case RecordStopGo:
			if (stopRecordCheck() && stopRecording()) {
				emit recordStopGo();
				return;
			}
			state = RecordStarted;
			break;
		case RecordStopping:
			emit recordStopping();
			return;
		case RecordStopped: {
			VTOPlatformApi *api = VTOPlatformApi::instance();
			if (!api->isStopForExit()) {
				const bool dialog = old == RecordStopping;
				// The round is remembered with the timer. If endViewRound has moved on within the
				// 100 ms, this end view is outdated and is not shown.
				const unsigned round = endViewRound;
				QTimer::singleShot(100, QCoreApplication::instance(), [this, api, dialog, round] {
					if (round != endViewRound)
						return;
					log_info(false, "Channel", __FILE__, __LINE__, "singleShot setRecordState");
					api->showEndView(true, dialog);
				});
			}
			// The nested call settles the state at RecordReady first, so slots of recordStopped
			// already find the store ready for the next recording.
			setRecordState(RecordReady);
			emit recordStopped();
			return;
		}
		default:
			return;
		}
	}
}

// Returns the connections made so that the caller can undo them; an object of another type gives
// an empty list.
QList<QMetaObject::Connection> VTOChannelDataAPI::connectPlatformSignals(QObject *platformApi)
{
	auto *api = qobject_cast<VTOPlatformApi *>(platformApi);
	QList<QMetaObject::Connection> made;
	if (!api)
		return made;
	// A failed preparation goes through LiveEnded, which reviews the channels before returning to
	// LiveReady.
	made << connect(api, &VTOPlatformApi::livePrepared, this,
			[this](bool value) { setBroadcastState(value ? LiveCanBroadcast : LiveEnded); });
	made << connect(api, &VTOPlatformApi::liveStarted, this, [this](bool value) {
		emit holdOnGolive(false);
		if (!value && isLiving())
			setBroadcastState(LiveStopGo);
	});
	// Queued, so the transition starts after the emitting code has returned and not in the middle
	// of it.
	made << connect(
		api, &VTOPlatformApi::liveToStop, this, [this] { setBroadcastState(LiveToStop); },
		Qt::QueuedConnection);
	// Handed to the store's thread: two transitions never run at once.
	made << connect(
		api, &VTOPlatformApi::liveEndedForUi, api,
		[this] {
			QMetaObject::invokeMethod(
				this, [this] { setBroadcastState(LiveEnded); }, Qt::QueuedConnection);
		},
		Qt::DirectConnection);
	// Runs directly on the emitting thread and leaves the store's state alone; the transition to
	// LiveEnded is made by the connection above.
	made << connect(
		api, &VTOPlatformApi::liveEnded, api,
		[api](bool, bool apiStarted) {
			log_info(false, k_module, __FILE__, __LINE__,
				 "liveEnded signals parameter is apiStarted:%d, isStopForExit:%d", apiStarted ? 1 : 0,
				 api->isStopForExit() ? 1 : 0);
			if (apiStarted) {
				if (!api->isStopForExit())
					api->showEndView(false, true);
			} else if (!api->isLivingAndRecording()) {
				vto_toast_clear();
			}
		},
		Qt::DirectConnection);
	return made;
}
