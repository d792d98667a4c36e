/*
 * Drives the go-live and record buttons: clicks and the channel store's requests end in
 * toggleBroadcast() or toggleRecord(), except a stop for one output, which goes straight to the
 * main window. Those two check the current state, ask the user where needed and emit a request for
 * the next state. The store's state signals then reach updateGoliveButton() and
 * updateRecordButton(), which set text, check mark and enabled state. Check marks are set with
 * signals blocked, or the panel would take its own updates for clicks. Alerts run an event loop,
 * so the panel may be gone when they return.
 */
#include "GoLivePannel.h"

#include "ChannelCommands.h"
#include "VTOAddingFrame.h"
#include "VTOChannelDataAPI.h"
#include "ui_GoLivePannel.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOApp.h"
#include "main/VTOMainView.h"
#include "main/VTOOutputHandler.h"

#include <host-api/live-controls.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>

using namespace channel_data;

namespace {

constexpr const char *k_module = "GoLivePannel";
constexpr const char *k_channels = "Channels";

// Every check-state change of the panel's own keeps the click slots quiet.
void set_checked_silently(QAbstractButton *button, bool checked)
{
	const QSignalBlocker blocker(button);
	button->setChecked(checked);
}

QString panel_live_state_name(int state)
{
	return LiveStatesMap.value(state);
}

QString panel_record_state_name(int state)
{
	return RecordStatesMap.value(state);
}

// The main window answers by name, so a test may stand in for it.
bool rec_shares_stream_encoder()
{
	// The result stays false when there is no main window or the call fails, so neither button
	// then blocks the other. The direct connection fills it in before it is read.
	QObject *window = channel_commands_main_window();
	bool shared = false;
	if (window)
		QMetaObject::invokeMethod(window, "checkRecEncoder", Qt::DirectConnection, Q_RETURN_ARG(bool, shared));
	return shared;
}

void emit_golive_pending(bool pending)
{
	if (VTOMainView *view = VTOApp::getMainView())
		emit view->onGolivePending(pending);
}

bool is_rehearsal()
{
	return VTOChannelDataAPI::instance()->isRehaersaling.load();
}

// True when the broadcast may end: nobody needs asking, or the user agreed.
bool confirmEndLive()
{
	// Closing the window and a remote stop go ahead at once; a question would hold them up.
	if (vto_is_main_window_closing() || vto_previous_broadcast_control_by() == ControlSrcRemote)
		return true;
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	// Only a shopping channel among the selected ones calls for the question.
	if (store->getCurrentSelectedPlatformChannels(QStringLiteral("Torvu Shopping LIVE"), NoType).isEmpty())
		return true;
	// The back end already ended it.
	if (VTOPlatformApi::instance()->getLiveEndReasonKind() == 1)
		return true;

	// The viewers of a shopping live hear nothing while the user decides.
	const bool wasAllMuted = vto_mixer_is_all_mute();
	// Mute only if not muted already, and remember which it was: a mixer that was muted before
	// stays muted after the answer.
	if (!wasAllMuted)
		vto_mixer_mute_all(true);
	const bool rehearsal = is_rehearsal();
	const VTOAlertView::ButtonMap buttons{
		{QDialogButtonBox::Cancel,
		 rehearsal ? GoLivePannel::tr("no.continue.rehearsal") : GoLivePannel::tr("no.continue.live")},
		{QDialogButtonBox::Apply,
		 rehearsal ? GoLivePannel::tr("yes.endRehearsal") : GoLivePannel::tr("yes.endlive")},
	};
	const VTOAlertView::Button answer =
		VTOAlertView::questionWithCountdownView(vto_get_main_view(), GoLivePannel::tr("Confirm"),
							rehearsal ? GoLivePannel::tr("golive.endrehearsal.confirm")
								  : GoLivePannel::tr("golive.endlive.confirm"),
							QString(), buttons, QDialogButtonBox::Apply, 10000, 170);
	if (vto_mixer_is_all_mute() != wasAllMuted)
		vto_mixer_mute_all(wasAllMuted);
	return answer == QDialogButtonBox::Apply;
}

// Clears the flag when the call ends, unless the panel went meanwhile (an
// alert's event loop may close the main frame).
class ChangingGuard {
public:
	// Create it only after checking that the flag is false: a nested guard would clear it while
	// the outer call is still running.
	ChangingGuard(GoLivePannel *panel, bool &flag) : panel(panel), flag(flag) { flag = true; }
	~ChangingGuard()
	{
		// The flag is a member of the panel, held by reference, so it may only be written while
		// the panel exists.
		if (panel)
			flag = false;
	}
	bool alive() const { return !panel.isNull(); }

private:
	QPointer<GoLivePannel> panel;
	bool &flag;
};

// Every broadcast request leaves the host's control source at nobody.
struct BroadcastControlReset {
	// Runs on every return path, the ignored ones included, and touches no panel member, so it
	// also works after the panel is gone.
	~BroadcastControlReset() { vto_set_broadcast_control(ControlSrcNone); }
};

} // namespace

GoLivePannel::GoLivePannel(QWidget *parent) : QFrame(parent), ui(std::make_unique<Ui::GoLivePannel>())
{
	m_goLiveText = tr("Channels.GoLive");
	m_finishLiveText = tr("Channels.FinishLive");
	m_finishRehearsalText = tr("Channels.FinishRehearsal");

	ui->setupUi(this);
	vto_add_css(this, {QStringLiteral("GoLivePannel")});

	m_loading = new VTOAddingFrame(ui->GoLiveShift);
	m_loading->setObjectName(QStringLiteral("LoadingFrame"));
	m_loading->setContent(QString());
	m_loading->setSourceIconPath(g_goliveLoadingPixPath);
	auto *loadingLayout = new QHBoxLayout(ui->GoLiveShift);
	loadingLayout->setContentsMargins(0, 0, 0, 0);
	loadingLayout->addWidget(m_loading);
	m_loading->hide();

	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	connect(store, &VTOChannelDataAPI::recordingChanged, this, &GoLivePannel::updateRecordButton);
	connect(store, &VTOChannelDataAPI::liveStateChanged, this, &GoLivePannel::updateGoliveButton);
	// For this button, switching between live and rehearsal changes only the finish text, so it is
	// refreshed with the state it is already in.
	connect(store, &VTOChannelDataAPI::liveTypeChanged, this,
		[this, store] { updateGoliveButton(store->currentBroadcastState()); });
	connect(store, &VTOChannelDataAPI::toStartBroadcast, this, [this] { toggleBroadcast(true); });
	connect(store, &VTOChannelDataAPI::toStopBroadcast, this, [this](DualOutputType outputType) {
		if (outputType == DualOutputBoth) {
			toggleBroadcast(false);
			return;
		}
		// One output alone, or all streaming when the other one is idle.
		if (QObject *window = channel_commands_main_window())
			QMetaObject::invokeMethod(window, "StopStreamingOutput", Qt::DirectConnection,
						  Q_ARG(int, int(outputType)));
	});
	connect(store, &VTOChannelDataAPI::toStartRecord, this, [this] { toggleRecord(true); });
	connect(store, &VTOChannelDataAPI::toStopRecord, this, [this] { toggleRecord(false); });
}

GoLivePannel::~GoLivePannel() = default;

// toggleRecord() reads this frame's hidden flag to tell that a broadcast change is under way, so
// showing it has an effect beyond the picture.
void GoLivePannel::setLoadingVisible(bool visible)
{
	m_loading->setVisible(visible);
	if (visible)
		m_loading->startTimer(200);
	else
		m_loading->stopTimer();
}

void GoLivePannel::changeEvent(QEvent *event)
{
	QFrame::changeEvent(event);
	if (event->type() == QEvent::LanguageChange)
		ui->retranslateUi(this);
}

void GoLivePannel::showEvent(QShowEvent *event)
{
	// The text depends on whether the encoder is shared, and the panel connects to no signal for
	// that, so it is looked up on each show.
	updateRecordToolTip();
	QFrame::showEvent(event);
}

void GoLivePannel::on_GoLiveShift_toggled(bool isCheck)
{
	const char *controls = isCheck ? "Golive" : (is_rehearsal() ? "Finish rehearsal " : "Finish live ");
	log_live_flow_step(false, "channels", "LiveStatus", VTOPlatformVelto::instance()->getVideoSeqsText().c_str(),
			   controls, "clicked ", __FILE__, __LINE__);
	if (!isCheck)
		VTOPlatformApi::instance()->sendLiveAnalog(true, QString(), 0);
	// Locked at once against a second click. This has to come before toggleBroadcast(), which may
	// enable the button again during the call when it refuses the request.
	ui->GoLiveShift->setEnabled(false);
	setLoadingVisible(true);
	toggleBroadcast(isCheck);
}

void GoLivePannel::on_Record_toggled(bool isCheck)
{
	log_live_flow_step(false, "channels", "LiveStatus", VTOPlatformVelto::instance()->getVideoSeqsText().c_str(),
			   isCheck ? "Reocrd Start" : "Record Stop ", "clicked ", __FILE__, __LINE__);
	ui->Record->setEnabled(false);
	toggleRecord(isCheck);
}

// A start at LiveReady asks for LiveGo and a stop at LiveBroadcasting asks for LiveStopGo; a
// request that does not fit the state only refreshes the button. At LiveStopping a request in
// either direction leads to the forced stop question.
void GoLivePannel::toggleBroadcast(bool toStart)
{
	const BroadcastControlReset resetControl;
	// The questions further down run their own event loop, in which another request can arrive; it
	// is dropped here.
	if (m_isChangingBroadcast) {
		log_flow(false, VTO_LOG_INFO, k_channels, "Live Step", __FILE__, __LINE__,
			 "ignore toggle broadcasting,it has entered ");
		return;
	}
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();

	// A recording that shares the stream's encoder is starting or stopping.
	if (rec_shares_stream_encoder() && !ui->Record->isEnabled()) {
		const int record = store->currentRecordState();
		log_info(false, k_module, __FILE__, __LINE__, "current Reocrd is %d", record);
		const char *key = nullptr;
		if (record == RecordStarting)
			key = "StartingRec.RECBtnIsBusy.Text";
		else if (record == RecordStopGo || record == RecordStopping)
			key = "EndingRec.RECBtnIsBusy.Text";
		// In any other record state there is no text to show, and the request is refused without
		// an alert.
		if (key) {
			QPointer<GoLivePannel> self(this);
			VTOAlertView::warning(this, tr("Alert.Title"), tr(key), QDialogButtonBox::Ok);
			if (!self)
				return;
		}
		ui->GoLiveShift->setEnabled(true);
		// A click has already moved the check mark, so it goes to the opposite of what was asked:
		// a refused start leaves the button unchecked.
		set_checked_silently(ui->GoLiveShift, !toStart);
		setLoadingVisible(false);
		return;
	}

	const ChangingGuard changing(this, m_isChangingBroadcast);
	int state = store->currentBroadcastState();
	if (state == LiveStopping) {
		const VTOAlertView::ButtonMap buttons{{QDialogButtonBox::Yes, tr("OK")},
						      {QDialogButtonBox::Cancel, tr("Cancel")}};
		const VTOAlertView::Button answer =
			VTOAlertView::question(vto_get_main_view(), tr("Channels.Confirm"),
					       tr("Channels.NeedForceStop"), buttons, QDialogButtonBox::Cancel);
		if (!changing.alive())
			return;
		ui->GoLiveShift->setEnabled(true);
		// The stop may have ended while the user read the question.
		if (answer == QDialogButtonBox::Yes && store->currentBroadcastState() == LiveStopping) {
			if (QObject *window = channel_commands_main_window())
				QMetaObject::invokeMethod(window, "ForceStopStreaming", Qt::DirectConnection);
			set_checked_silently(ui->GoLiveShift, !ui->GoLiveShift->isChecked());
		}
		return;
	}

	const bool mayGo = toStart || confirmEndLive();
	if (!changing.alive())
		return;
	if (!mayGo) {
		// Restores the check mark the click removed: at LiveBroadcasting the button is checked and
		// enabled again.
		updateGoliveButton(store->currentBroadcastState());
		setLoadingVisible(false);
		return;
	}
	// Read again, as the broadcast may have moved on while the question was open.
	state = store->currentBroadcastState();
	const auto ignore = [this, state] {
		log_flow(false, VTO_LOG_INFO, k_channels, "Live Step", __FILE__, __LINE__,
			 "ignore toggle broadcasting,state is going to be ");
		updateGoliveButton(state);
	};
	if (toStart == store->isLiving()) {
		ignore();
		return;
	}
	log_flow(false, VTO_LOG_INFO, k_channels, "Live Step", __FILE__, __LINE__,
		 " try to change broadcast ,now state is %s ", panel_live_state_name(state).toUtf8().constData());
	if (state == LiveReady)
		emit store->sigTrySetBroadcastState(LiveGo);
	else if (state == LiveBroadcasting)
		emit store->sigTrySetBroadcastState(LiveStopGo);
	else
		ignore();
}

// Ready and broadcasting set the check mark and text, the states in between leave both alone, and
// a state not listed changes nothing.
void GoLivePannel::updateGoliveButton(int state)
{
	log_flow(false, VTO_LOG_INFO, k_channels, "Live Step", __FILE__, __LINE__,
		 " try to update GoliveButton ,now state is %s ", panel_live_state_name(state).toUtf8().constData());
	switch (state) {
	case LiveReady:
		set_checked_silently(ui->GoLiveShift, false);
		ui->GoLiveShift->setText(m_goLiveText);
		ui->GoLiveShift->setEnabled(true);
		emit_golive_pending(false);
		break;
	case LiveBroadcasting:
		set_checked_silently(ui->GoLiveShift, true);
		ui->GoLiveShift->setText(is_rehearsal() ? m_finishRehearsalText : m_finishLiveText);
		ui->GoLiveShift->setEnabled(true);
		emit_golive_pending(false);
		break;
	case LiveStopping:
		// The only pending state with an enabled button: a click here reaches the forced stop
		// question in toggleBroadcast().
		ui->GoLiveShift->setEnabled(true);
		emit_golive_pending(true);
		break;
	case LiveGo:
	case LiveCanBroadcast:
	case LiveToBeBroadcasting:
	case LiveStopGo:
	case LiveToStop:
		ui->GoLiveShift->setEnabled(false);
		emit_golive_pending(true);
		break;
	default:
		break;
	}
}

// RecordReady or RecordStopped asks for RecordCanRecord, and RecordStarted asks for RecordStopGo.
// In other states, such as RecordStarting, the request is ignored and the button refreshed.
void GoLivePannel::toggleRecord(bool isStart)
{
	if (m_isChangingRecord) {
		log_flow(false, VTO_LOG_INFO, k_channels, "Record Step", __FILE__, __LINE__,
			 " Wait for record state changing .... new event is ignored!");
		return;
	}
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();

	// A broadcast that shares the recording's encoder is starting or ending.
	if (rec_shares_stream_encoder() && !m_loading->isHidden()) {
		// isHidden() tells whether the frame itself was hidden, so a loading state also counts
		// while the whole panel is out of sight.
		const int state = store->currentBroadcastState();
		log_info(false, k_module, __FILE__, __LINE__, "current BroadcastState is %d", state);
		// Both tests rely on the order of the live state values: a state added between LiveGo and
		// LiveToBeBroadcasting counts as starting, one between LiveStopGo and LiveStopped as
		// ending.
		const bool starting = state >= LiveGo && state <= LiveToBeBroadcasting;
		const bool ending = state >= LiveStopGo && state <= LiveStopped;
		const char *key = nullptr;
		if (is_rehearsal() && starting)
			key = "StartingRehearsal.GoLiveBtnIsBusy.Text";
		else if (is_rehearsal() && ending)
			key = "EndingRehearsal.GoLiveBtnIsBusy.Text";
		else if (starting)
			key = "StartingStream.GoLiveBtnIsBusy.Text";
		else if (ending)
			key = "EndingStream.GoLiveBtnIsBusy.Text";
		if (key) {
			// The panel may be deleted in the alert's event loop, and the changing guard does not
			// exist yet, so a separate pointer watches for it.
			QPointer<GoLivePannel> self(this);
			VTOAlertView::warning(this, tr("Alert.Title"), tr(key), QDialogButtonBox::Ok,
					      QDialogButtonBox::Ok);
			if (!self)
				return;
		}
		ui->Record->setEnabled(true);
		// Back to what it showed: a request that did not come from a click
		// never moved it.
		set_checked_silently(ui->Record, !isStart);
		return;
	}

	const ChangingGuard changing(this, m_isChangingRecord);
	const bool recording = store->isRecording();
	const int record = store->currentRecordState();
	const auto ignore = [this, isStart, record] {
		log_flow(false, VTO_LOG_INFO, k_channels, "Record Step", __FILE__, __LINE__,
			 " Record state is going to be %s ,new event is ignored!", isStart ? " ON " : "OFF");
		updateRecordButton(record);
	};
	if (isStart == recording) {
		ignore();
		return;
	}
	log_flow(false, VTO_LOG_INFO, k_channels, "Record Step", __FILE__, __LINE__,
		 "Try to %s record,current record state: %s", isStart ? "start " : " stop ",
		 panel_record_state_name(record).toUtf8().constData());
	if (record == RecordReady || record == RecordStopped) {
		emit store->sigTrySetRecordState(RecordCanRecord);
	} else if (record == RecordStarted) {
		// The live-end page reads it to know the user ended the recording.
		store->isClickToStopRecord = true;
		// The flag is set before this, since a directly connected slot runs inside the emit.
		emit store->sigTrySetRecordState(RecordStopGo);
	} else {
		ignore();
	}
}

void GoLivePannel::updateRecordButton(int state)
{
	log_flow(false, VTO_LOG_INFO, k_channels, "Record Step", __FILE__, __LINE__,
		 " try to update RECButton ,now state is %s ", panel_record_state_name(state).toUtf8().constData());
	switch (state) {
	case RecordStarting:
	case RecordStopGo:
	case RecordStopping:
		// Busy states keep the text and check mark and only lock the button until the next settled
		// state.
		ui->Record->setEnabled(false);
		break;
	case RecordStarted:
		set_checked_silently(ui->Record, true);
		ui->Record->setText(lookup_text("Channels.STOP"));
		ui->Record->setEnabled(true);
		ui->Record->setToolTip(lookup_text("Channels.stopRec.tooltip"));
		break;
	case RecordReady:
	case RecordCanRecord:
	case RecordStopped:
		set_checked_silently(ui->Record, false);
		ui->Record->setText(lookup_text("Channels.REC"));
		ui->Record->setEnabled(true);
		updateRecordToolTip();
		break;
	default:
		break;
	}
}

void GoLivePannel::updateRecordToolTip()
{
	if (vto_get_app_exiting())
		return;
	// A running recording comes first: its stop text wins over the note about the shared encoder.
	// With neither, an old tooltip is cleared.
	if (VTOChannelDataAPI::instance()->currentRecordState() == RecordStarted)
		ui->Record->setToolTip(lookup_text("Channels.stopRec.tooltip"));
	else if (rec_shares_stream_encoder())
		ui->Record->setToolTip(lookup_text("Channels.pauseRec.tooltip"));
	else
		ui->Record->setToolTip(QString());
}
