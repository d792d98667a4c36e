/*
 * Builds the column of output buttons and keeps their look in step with the main window. Control
 * runs in two separate directions: a click is passed on as one of the panel's own signals, while a
 * report from the window enters a slot that sets the text, check mark, enabled state or
 * visibility. The two halves share only the buttons' object names, given at construction and
 * looked up again on each report. The delayed-stream menu is the one other piece of shared state,
 * and the start and stop reports attach it, detach it and switch its entries.
 */
#include "basic-controls.hpp"

#include "locale.hpp"
#include "window-basic-main.hpp"

#include <libwidgetkit/VTOStyle.h>

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The object name set here is the key by which button() finds the widget later, so renaming one
// means changing its lookups too. A null text_key leaves the button without text, as icon_button
// needs.
QPushButton *make_button(QPushButton *button, const char *name, const char *text_key)
{
	button->setObjectName(QString::fromLatin1(name));
	if (text_key)
		button->setText(lookup_text(text_key));
	return button;
}

// A wide button of its own row.
QPushButton *row_button(QWidget *parent, bool state, const char *name, const char *text_key)
{
	QPushButton *button = state ? new NonCheckableButton(parent) : new QPushButton(parent);
	make_button(button, name, text_key);
	// setChecked has no effect on a button that is not checkable, so a state button needs this
	// even though its clicks toggle nothing.
	button->setCheckable(state);
	// Ignored leaves the text's width out of the layout, so a longer translation or a change of
	// state text cannot widen the panel; the minimum of 150 then keeps the button from shrinking
	// away.
	button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
	button->setMinimumWidth(150);
	return button;
}

// The state button of a two-button row (record, replay buffer, camera).
QPushButton *state_button(QWidget *parent, const char *name, const char *text_key)
{
	QPushButton *button = make_button(new NonCheckableButton(parent), name, text_key);
	button->setCheckable(true);
	// The size hint is the minimum here, so the text is not cut, and the button takes whatever
	// width the icon button beside it leaves.
	button->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
	return button;
}

// The button shows no text, so the tooltip's string also serves as the accessible name for screen
// readers. The themeID property is set before the button is first polished and so needs no
// re-polish, unlike the property in setBroadcastState.
QPushButton *icon_button(QWidget *parent, const char *name, const char *icon, const char *tip_key, const char *theme_id)
{
	QPushButton *button = make_button(new QPushButton(parent), name, nullptr);
	button->setIcon(QIcon(QString::fromLatin1(icon)));
	button->setToolTip(lookup_text(tip_key));
	button->setAccessibleName(lookup_text(tip_key));
	button->setProperty("themeID", QString::fromLatin1(theme_id));
	return button;
}

// The layout has no parent until the caller passes it to addLayout, which takes ownership. Both
// widgets already belong to the frame. A hidden widget takes no room in a box layout, so while the
// second one is hidden the first fills the row.
QHBoxLayout *pair_row(const char *name, QWidget *first, QWidget *second)
{
	auto *row = new QHBoxLayout;
	row->setObjectName(QString::fromLatin1(name));
	row->setSpacing(6);
	row->setContentsMargins(0, 0, 0, 0);
	row->addWidget(first);
	row->addWidget(second);
	return row;
}

} // namespace

// The order matters: the buttons are created and named first, and the window's signals are
// connected last, because the slots use the looked-up buttons without a null check. The buttons
// belong to the frame and the frame to this widget, so Qt's parent chain deletes them.
OBSBasicControls::OBSBasicControls(OBSBasic *main, QWidget *parent)
	: QFrame(parent), streamButtonMenu(std::make_unique<QMenu>())
{
	setObjectName(QStringLiteral("OBSBasicControls"));
	resize(318, 213);
	vto_set_css(this, {QStringLiteral("OBSBasicControls")});

	auto *root = new QVBoxLayout(this);
	root->setObjectName(QStringLiteral("verticalLayout_9"));
	root->setSpacing(0);
	root->setContentsMargins(8, 8, 8, 8);
	auto *frame = new QFrame(this);
	frame->setObjectName(QStringLiteral("controlsFrame"));
	root->addWidget(frame);
	auto *buttons = new QVBoxLayout(frame);
	buttons->setObjectName(QStringLiteral("buttonsVLayout"));
	buttons->setSpacing(6);
	buttons->setContentsMargins(0, 0, 0, 0);

	QPushButton *stream = row_button(frame, true, "streamButton", "Basic.Main.StartStreaming");
	QPushButton *broadcast = row_button(frame, true, "broadcastButton", "Basic.Main.StartBroadcast");
	auto *streamRow = new QHBoxLayout;
	streamRow->setObjectName(QStringLiteral("horizontalLayout_7"));
	streamRow->addWidget(stream);
	streamRow->addWidget(broadcast);
	buttons->addLayout(streamRow);

	QPushButton *record = state_button(frame, "recordButton", "Basic.Main.StartRecording");
	QPushButton *pause = icon_button(frame, "pauseRecordButton", ":/res/images/media-pause.svg",
					 "Basic.Main.PauseRecording", "pauseIconSmall");
	// Makes the setChecked calls in RecordingPaused and RecordingUnpaused take effect.
	pause->setCheckable(true);
	buttons->addLayout(pair_row("recordingLayout", record, pause));

	QPushButton *replay = state_button(frame, "replayBufferButton", "Basic.Main.StartReplayBuffer");
	QPushButton *saveReplay = icon_button(frame, "saveReplayButton", ":/res/images/save.svg",
					      "Basic.Main.SaveReplay", "replayIconSmall");
	buttons->addLayout(pair_row("replayBufferLayout", replay, saveReplay));

	QPushButton *vcam = state_button(frame, "virtualCamButton", "Basic.Main.StartVirtualCam");
	QPushButton *vcamConfig = icon_button(frame, "virtualCamConfigButton", ":/settings/images/settings/general.svg",
					      "Basic.Main.VirtualCamConfig", "configIconSmall");
	buttons->addLayout(pair_row("virtualCamLayout", vcam, vcamConfig));

	QPushButton *mode = row_button(frame, true, "modeSwitch", "Basic.TogglePreviewProgramMode");
	QPushButton *settings = row_button(frame, false, "settingsButton", "Settings");
	QPushButton *exit = row_button(frame, false, "exitButton", "Exit");
	buttons->addWidget(mode);
	buttons->addWidget(settings);
	buttons->addWidget(exit);
	// The expanding spacer takes the spare height, which keeps the buttons together at the top;
	// the layout owns it.
	buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

	// The window's output state shows these once their outputs exist.
	for (QWidget *hidden : {broadcast, pause, replay, saveReplay, vcam, vcamConfig})
		hidden->hide();

	// The menu owns its actions. Start and stop are kept as members because their visibility
	// changes with the stream, while force stop is shown in either case and needs only its
	// connection.
	startStreamAction = streamButtonMenu->addAction(lookup_text("Basic.Main.StartStreaming"));
	stopStreamAction = streamButtonMenu->addAction(lookup_text("Basic.Main.StopStreaming"));
	QAction *forceStop = streamButtonMenu->addAction(lookup_text("Basic.Main.ForceStopStreaming"));

	// Signal to signal: the panel's signal goes out synchronously, within the button's own click.
	connect(stream, &QPushButton::clicked, this, &OBSBasicControls::StreamButtonClicked, Qt::DirectConnection);
	connect(broadcast, &QPushButton::clicked, this, &OBSBasicControls::BroadcastButtonClicked,
		Qt::DirectConnection);
	connect(record, &QPushButton::clicked, this, &OBSBasicControls::RecordButtonClicked, Qt::DirectConnection);
	connect(pause, &QPushButton::clicked, this, &OBSBasicControls::PauseRecordButtonClicked, Qt::DirectConnection);
	connect(replay, &QPushButton::clicked, this, &OBSBasicControls::ReplayBufferButtonClicked,
		Qt::DirectConnection);
	connect(saveReplay, &QPushButton::clicked, this, &OBSBasicControls::SaveReplayBufferButtonClicked,
		Qt::DirectConnection);
	connect(vcam, &QPushButton::clicked, this, &OBSBasicControls::VirtualCamButtonClicked, Qt::DirectConnection);
	connect(vcamConfig, &QPushButton::clicked, this, &OBSBasicControls::VirtualCamConfigButtonClicked,
		Qt::DirectConnection);
	connect(mode, &QPushButton::clicked, this, &OBSBasicControls::StudioModeButtonClicked, Qt::DirectConnection);
	connect(settings, &QPushButton::clicked, this, &OBSBasicControls::SettingsButtonClicked, Qt::DirectConnection);
	connect(exit, &QPushButton::clicked, this, &OBSBasicControls::ExitButtonClicked, Qt::DirectConnection);

	connect(startStreamAction, &QAction::triggered, this, &OBSBasicControls::StartStreamMenuActionClicked,
		Qt::DirectConnection);
	connect(stopStreamAction, &QAction::triggered, this, &OBSBasicControls::StopStreamMenuActionClicked,
		Qt::DirectConnection);
	connect(forceStop, &QAction::triggered, this, &OBSBasicControls::ForceStopStreamMenuActionClicked,
		Qt::DirectConnection);

	// Without a window the buttons are still built and still send their signals; they just receive
	// no state reports.
	if (!main)
		return;
	connect(main, &OBSBasic::StreamingPreparing, this, &OBSBasicControls::StreamingPreparing);
	connect(main, &OBSBasic::StreamingStarting, this, &OBSBasicControls::StreamingStarting);
	connect(main, &OBSBasic::StreamingStarted, this, &OBSBasicControls::StreamingStarted);
	connect(main, &OBSBasic::StreamingStopping, this, &OBSBasicControls::StreamingStopping);
	connect(main, &OBSBasic::StreamingStopped, this, &OBSBasicControls::StreamingStopped);
	connect(main, &OBSBasic::BroadcastStreamReady, this, &OBSBasicControls::BroadcastStreamReady);
	connect(main, &OBSBasic::BroadcastStreamActive, this, &OBSBasicControls::BroadcastStreamActive);
	connect(main, &OBSBasic::BroadcastStreamStarted, this, &OBSBasicControls::BroadcastStreamStarted);
	connect(main, &OBSBasic::RecordingStarted, this, &OBSBasicControls::RecordingStarted);
	connect(main, &OBSBasic::RecordingStopping, this, &OBSBasicControls::RecordingStopping);
	connect(main, &OBSBasic::RecordingStopped, this, &OBSBasicControls::RecordingStopped);
	connect(main, &OBSBasic::ReplayBufStarted, this, &OBSBasicControls::ReplayBufferStarted);
	connect(main, &OBSBasic::ReplayBufStopping, this, &OBSBasicControls::ReplayBufferStopping);
	connect(main, &OBSBasic::ReplayBufStopped, this, &OBSBasicControls::ReplayBufferStopped);
	connect(main, &OBSBasic::VirtualCamStarted, this, &OBSBasicControls::VirtualCamStarted);
	connect(main, &OBSBasic::VirtualCamStopped, this, &OBSBasicControls::VirtualCamStopped);
	connect(main, &OBSBasic::PreviewProgramModeChanged, this, &OBSBasicControls::UpdateStudioModeState);
	connect(main, &OBSBasic::BroadcastFlowEnabled, this, &OBSBasicControls::EnableBroadcastFlow);
	connect(main, &OBSBasic::ReplayBufEnabled, this, &OBSBasicControls::EnableReplayBufferButtons);
	connect(main, &OBSBasic::VirtualCamEnabled, this, &OBSBasicControls::EnableVirtualCamButtons);
}

// Defined here because the header only forward-declares QMenu, and unique_ptr needs the complete
// type to delete it. The menu goes before the base class deletes the child buttons; setMenu never
// gave the stream button ownership of it.
OBSBasicControls::~OBSBasicControls() = default;

// The search is recursive, so it reaches the buttons inside the inner frame. It returns null for
// an unknown name, and the slots use the result directly: pass only names given in the
// constructor.
QPushButton *OBSBasicControls::button(const char *name) const
{
	return findChild<QPushButton *>(QString::fromLatin1(name));
}

// The button stays disabled through StreamingStarting, which changes only its text, until
// StreamingStarted or StreamingStopped enables it again.
void OBSBasicControls::StreamingPreparing()
{
	QPushButton *stream = button("streamButton");
	stream->setEnabled(false);
	stream->setText(lookup_text("Basic.Main.PreparingStream"));
}

// Without auto start the broadcast button is put on hold: disabled and in the ready state until
// BroadcastStreamActive enables it.
void OBSBasicControls::StreamingStarting(bool broadcastAutoStart)
{
	button("streamButton")->setText(lookup_text("Basic.Main.Connecting"));
	// An automatically started broadcast keeps what its button showed.
	if (broadcastAutoStart)
		return;
	QPushButton *broadcast = button("broadcastButton");
	broadcast->setEnabled(false);
	broadcast->setText(lookup_text("Basic.Main.StartBroadcast"));
	setBroadcastState("ready");
}

void OBSBasicControls::StreamingStarted(bool withDelay)
{
	QPushButton *stream = button("streamButton");
	stream->setEnabled(true);
	stream->setChecked(true);
	stream->setText(lookup_text("Basic.Main.StopStreaming"));
	if (!withDelay)
		return;
	// With a menu attached, a press opens the menu instead of acting as a plain click. At this
	// point it offers stop and force stop.
	stream->setMenu(streamButtonMenu.get());
	if (startStreamAction)
		startStreamAction->setVisible(false);
	if (stopStreamAction)
		stopStreamAction->setVisible(true);
}

// Only the text changes; the check mark stays until StreamingStopped reports the end.
void OBSBasicControls::StreamingStopping()
{
	button("streamButton")->setText(lookup_text("Basic.Main.StoppingStreaming"));
}

void OBSBasicControls::StreamingStopped(bool withDelay)
{
	QPushButton *stream = button("streamButton");
	stream->setEnabled(true);
	stream->setChecked(false);
	stream->setText(lookup_text("Basic.Main.StartStreaming"));
	// Detaching the menu makes the button send StreamButtonClicked again. Detaching does not
	// delete it, so a later delayed stream can reuse it.
	if (!withDelay) {
		stream->setMenu(nullptr);
		return;
	}
	// Covers a delayed stop after a start that attached no menu. The entries then swap: after
	// StreamingStarted(true) the menu holds stop and force stop, after StreamingStopped(true) it
	// holds start and force stop.
	if (!stream->menu())
		stream->setMenu(streamButtonMenu.get());
	if (startStreamAction)
		startStreamAction->setVisible(true);
	if (stopStreamAction)
		stopStreamAction->setVisible(false);
}

// The states used are idle from EnableBroadcastFlow, ready from StreamingStarting and active from
// BroadcastStreamStarted. The property has to be set before the re-polish, or the old look would
// be applied again.
void OBSBasicControls::setBroadcastState(const char *state)
{
	QPushButton *broadcast = button("broadcastButton");
	broadcast->setProperty("broadcastState", QString::fromLatin1(state));
	// The style sheets read the property: only a re-polish shows it.
	broadcast->style()->unpolish(broadcast);
	broadcast->style()->polish(broadcast);
}

// Resets the button to its setup text and idle state whichever way the flow is switched. While it
// is hidden, the stream button has the whole row.
void OBSBasicControls::EnableBroadcastFlow(bool enabled)
{
	QPushButton *broadcast = button("broadcastButton");
	broadcast->setVisible(enabled);
	broadcast->setEnabled(enabled);
	broadcast->setText(lookup_text("Basic.Main.SetupBroadcast"));
	setBroadcastState("idle");
}

// Changes the check mark alone; text, state property and enabled state come from the other
// broadcast slots.
void OBSBasicControls::BroadcastStreamReady(bool ready)
{
	button("broadcastButton")->setChecked(ready);
}

// Lifts the hold that StreamingStarting(false) placed on the button.
void OBSBasicControls::BroadcastStreamActive()
{
	button("broadcastButton")->setEnabled(true);
}

// With auto stop the button only informs, so it is disabled. Otherwise its enabled state is left
// as it was, which relies on BroadcastStreamActive to have enabled it after a manual start.
void OBSBasicControls::BroadcastStreamStarted(bool autoStop)
{
	QPushButton *broadcast = button("broadcastButton");
	broadcast->setText(lookup_text(autoStop ? "Basic.Main.AutoStopEnabled" : "Basic.Main.StopBroadcast"));
	if (autoStop)
		broadcast->setEnabled(false);
	setBroadcastState("active");
}

// The pause button is hidden from the start and again after each recording, so a recording that
// cannot be paused simply returns before showing it.
void OBSBasicControls::RecordingStarted(bool pausable)
{
	QPushButton *record = button("recordButton");
	record->setChecked(true);
	record->setText(lookup_text("Basic.Main.StopRecording"));
	if (!pausable)
		return;
	button("pauseRecordButton")->show();
	// The previous recording may have ended while paused; this clears the leftover check mark and
	// tooltip, and enables the save button that RecordingPaused had disabled.
	RecordingUnpaused();
}

// Saving a replay is disabled for as long as the pause lasts; RecordingUnpaused is the counterpart
// and must undo each change made here.
void OBSBasicControls::RecordingPaused()
{
	QPushButton *pause = button("pauseRecordButton");
	pause->setChecked(true);
	pause->setToolTip(lookup_text("Basic.Main.UnpauseRecording"));
	pause->setAccessibleName(lookup_text("Basic.Main.UnpauseRecording"));
	button("saveReplayButton")->setEnabled(false);
}

void OBSBasicControls::RecordingUnpaused()
{
	QPushButton *pause = button("pauseRecordButton");
	pause->setChecked(false);
	pause->setToolTip(lookup_text("Basic.Main.PauseRecording"));
	pause->setAccessibleName(lookup_text("Basic.Main.PauseRecording"));
	button("saveReplayButton")->setEnabled(true);
}

void OBSBasicControls::RecordingStopping()
{
	button("recordButton")->setText(lookup_text("Basic.Main.StoppingRecording"));
}

void OBSBasicControls::RecordingStopped()
{
	QPushButton *record = button("recordButton");
	record->setChecked(false);
	record->setText(lookup_text("Basic.Main.StartRecording"));
	// Only hides the button: its check mark and tooltip stay as they are until RecordingUnpaused
	// resets them.
	button("pauseRecordButton")->hide();
}

// Governs the state button alone; the save button is shown by ReplayBufferStarted and hidden by
// ReplayBufferStopped.
void OBSBasicControls::EnableReplayBufferButtons(bool enabled)
{
	button("replayBufferButton")->setVisible(enabled);
}

void OBSBasicControls::ReplayBufferStarted()
{
	QPushButton *replay = button("replayBufferButton");
	replay->setChecked(true);
	replay->setText(lookup_text("Basic.Main.StopReplayBuffer"));
	button("saveReplayButton")->show();
}

// The check mark and the save button stay until ReplayBufferStopped.
void OBSBasicControls::ReplayBufferStopping()
{
	button("replayBufferButton")->setText(lookup_text("Basic.Main.StoppingReplayBuffer"));
}

void OBSBasicControls::ReplayBufferStopped()
{
	QPushButton *replay = button("replayBufferButton");
	replay->setChecked(false);
	replay->setText(lookup_text("Basic.Main.StartReplayBuffer"));
	button("saveReplayButton")->hide();
}

// Works one way: no slot here hides these two again.
void OBSBasicControls::EnableVirtualCamButtons()
{
	button("virtualCamButton")->show();
	button("virtualCamConfigButton")->show();
}

void OBSBasicControls::VirtualCamStarted()
{
	QPushButton *vcam = button("virtualCamButton");
	vcam->setChecked(true);
	vcam->setText(lookup_text("Basic.Main.StopVirtualCam"));
}

void OBSBasicControls::VirtualCamStopped()
{
	QPushButton *vcam = button("virtualCamButton");
	vcam->setChecked(false);
	vcam->setText(lookup_text("Basic.Main.StartVirtualCam"));
}

// setChecked does not emit clicked, so following the window's mode cannot send
// StudioModeButtonClicked back to it.
void OBSBasicControls::UpdateStudioModeState(bool enabled)
{
	button("modeSwitch")->setChecked(enabled);
}
