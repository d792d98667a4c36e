/*
 * Shows the live and record state and the two scene names over the canvases, as a landscape strip
 * or as separate portrait labels. Status enters through the title's OnLiveStatus and
 * OnRecordStatus, which pass it asynchronously to both live labels, so the set not on show stays
 * up to date. Each live label then updates its two timer boxes and decides which are visible.
 * Scene names are stored first and fitted afterwards to the owner's width, again whenever the pen
 * mark or the size changes. A timer box counts only when built with a time label, and the title
 * builds its own without one.
 */
#include "VTOPreviewTitle.h"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/RUZOriravAPI.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "studio-window-calls.hpp"

#include <host-api/frontend-events.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTimerEvent>

#include <atomic>

namespace {

constexpr const char *k_module = "VTOPreviewProgramTitle";

// Shared by the timer boxes and read when a clock is started, so a new value leaves a running
// clock at its old period.
std::atomic<int> tick_interval_ms{500};

const char *on_off(bool on)
{
	return on ? "on" : "off";
}

int now_seconds()
{
	return static_cast<int>(QDateTime::currentSecsSinceEpoch());
}

// Shows the name whole when it fits, else elided with the whole name as tip.
void fit_name(QLabel *label, const QString &name, int available)
{
	const QFontMetrics metrics(label->font());
	if (metrics.horizontalAdvance(name) > available) {
		label->setText(metrics.elidedText(name, Qt::ElideRight, available));
		label->setToolTip(name);
	} else {
		label->setText(name);
		label->setToolTip(QString());
	}
}

Qt::Alignment label_alignment(bool centred)
{
	return centred ? Qt::AlignHCenter | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
}

void dispatch_live_timer_started()
{
	if (RUZOriravAPI *api = studio_api())
		api->dispatchHostEvent(VTO_FRONTEND_EVENT_LIVE_TIMER_STARTED, {});
}

} // namespace

// --- timer display ------------------------------------------------------------

VTOTimerDisplay::VTOTimerDisplay(int type_, bool showTime_, QWidget *parent) : QWidget(parent), showTime(showTime_)
{
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(5);
	typeText = new QLabel(this);
	typeText->setObjectName(QStringLiteral("previewTitleLabel"));
	layout->addWidget(typeText);
	// Without showTime, timeText stays null and the clock code tests that pointer: such a box
	// shows its type and status but never ticks.
	if (showTime) {
		timeText = new QLabel(QStringLiteral("00:00:00"), this);
		timeText->setObjectName(QStringLiteral("previewLiveRecTime"));
		layout->addWidget(timeText);
	}
	// The type goes first: setActive repolishes the label, and with that the style rules see the
	// timerType property set here.
	setTimerType(type_);
	setActive(false);
}

void VTOTimerDisplay::setTickIntervalMs(int ms)
{
	// Zero or a negative period falls back to 500 ms, the real length of the half second that one
	// tick counts.
	tick_interval_ms = ms > 0 ? ms : 500;
}

int VTOTimerDisplay::tickIntervalMs()
{
	return tick_interval_ms;
}

void VTOTimerDisplay::setTimerType(int type_)
{
	type = type_;
	switch (type) {
	case Live:
		typeText->setText(QStringLiteral("LIVE"));
		typeText->setProperty("timerType", QStringLiteral("TimerLive"));
		break;
	case Record:
		typeText->setText(QStringLiteral("REC"));
		typeText->setProperty("timerType", QStringLiteral("TimerRecord"));
		break;
	case Rehearsal:
		typeText->setText(QStringLiteral("Rehearsal"));
		typeText->setProperty("timerType", QStringLiteral("TimerRehearsal"));
		break;
	default:
		typeText->clear();
		typeText->setProperty("timerType", QString());
		break;
	}
}

void VTOTimerDisplay::startTicking()
{
	timerId = startTimer(tick_interval_ms, Qt::CoarseTimer);
}

void VTOTimerDisplay::setActive(bool on)
{
	typeText->setProperty("status", on ? QStringLiteral("true") : QStringLiteral("false"));
	// Qt evaluates property selectors when a widget is polished, so the new status shows only
	// after this pair of calls.
	typeText->style()->unpolish(typeText);
	typeText->style()->polish(typeText);
	active = on;
	if (!timeText)
		return;

	vto_flush_style(timeText, "activate", QStringLiteral("false"));
	timeText->setText(QStringLiteral("00:00:00"));
	startStopTime = now_seconds();
	if (on) {
		// A record clock sends no event. Boxes without a time label have returned above, so of
		// several boxes told the same status only those with a clock announce it.
		if (type == Live || type == Rehearsal)
			dispatch_live_timer_started();
		// Started twice without a stop: one clock only.
		if (timerId)
			killTimer(timerId);
		startTicking();
		vto_flush_style(timeText, "activate", QStringLiteral("true"));
	} else {
		if (timerId)
			killTimer(timerId);
		// Zero marks the clock as stopped for timerEvent, setPaused and isTicking, so it has to
		// follow the kill.
		timerId = 0;
		counted = 0.0f;
		paused = false;
	}
}

void VTOTimerDisplay::setPaused(bool pause)
{
	if (!timeText)
		return;
	if (pause) {
		// No clock runs when the box is inactive or already paused; then neither the text nor the
		// flag changes.
		if (!timerId)
			return;
		killTimer(timerId);
		timerId = 0;
		// The count is kept, so a resumed clock goes on from here. At 75.5 the text reads 00:01:15
		// (Paused), and it stays so until the first tick after the resume.
		timeText->setText(formatTime(static_cast<quint32>(counted)) + QStringLiteral(" (Paused)"));
		paused = true;
	} else {
		// Resuming a clock that runs would leave the first one orphaned.
		if (timerId)
			return;
		startTicking();
		paused = false;
	}
}

void VTOTimerDisplay::setStateProperty(int kind, bool on)
{
	switch (kind) {
	case 1:
		typeText->setProperty("live", on_off(on));
		break;
	case 2:
		typeText->setProperty("record", on_off(on));
		break;
	case 3:
		typeText->setProperty("studio_mode", on_off(on));
		break;
	default:
		typeText->setProperty("live", "off");
		typeText->setProperty("record", "off");
		typeText->setProperty("studio_mode", "off");
		break;
	}
	vto_flush_style(typeText);
}

QString VTOTimerDisplay::formatTime(quint32 seconds)
{
	// 3725 seconds give 1 hour, 125 / 60 = 2 minutes and 5 seconds, so 01:02:05. Two digits are
	// the least width, not the greatest: 360000 seconds read 100:00:00.
	const quint32 hours = seconds / 3600;
	const quint32 minutes = seconds % 3600 / 60;
	const quint32 secs = seconds % 60;
	return QStringLiteral("%1:%2:%3")
		.arg(hours, 2, 10, QLatin1Char('0'))
		.arg(minutes, 2, 10, QLatin1Char('0'))
		.arg(secs, 2, 10, QLatin1Char('0'));
}

void VTOTimerDisplay::timerEvent(QTimerEvent *event)
{
	// Events of other timers go to the base class. The id of a killed timer no longer matches, so
	// a stopped or paused clock does not advance.
	if (!timeText || event->timerId() != timerId || timerId == 0) {
		QWidget::timerEvent(event);
		return;
	}
	// Halves are exact in a float, and the cast below cuts the fraction off: the first four ticks
	// show 0, 1, 1 and 2 seconds.
	counted += 0.5f;
	timeText->setText(formatTime(static_cast<quint32>(counted)));
}

// --- edit label -------------------------------------------------------------------

VTOPreviewEditLabel::VTOPreviewEditLabel(bool centred, QWidget *parent) : QFrame(parent)
{
	setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
	auto *layout = new QHBoxLayout(this);
	layout->setSpacing(7);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setAlignment(label_alignment(centred));
	drawPen = new QLabel(this);
	drawPen->setObjectName(QStringLiteral("previewTitleLabelDrawPen"));
	drawPen->hide();
	editText = new QLabel(QStringLiteral("EDIT"), this);
	editText->setObjectName(QStringLiteral("editLabel"));
	sceneText = new QLabel(this);
	sceneText->setObjectName(QStringLiteral("editSceneLabel"));
	layout->addWidget(drawPen);
	layout->addWidget(editText);
	layout->addWidget(sceneText);
}

void VTOPreviewEditLabel::fitSceneName(int width)
{
	// The room taken beside the name: with an edit text 40 wide in a label of 500, 60 are used and
	// 440 are left. A visible pen 24 wide makes it 40 + 24 + 28 = 92 and leaves 408.
	int used = editText->width() + 20;
	// isVisibleTo asks whether the pen would show if this label did, so the sum also holds while
	// the label itself is hidden.
	if (drawPen->isVisibleTo(this))
		used = editText->width() + drawPen->width() + 28;
	fit_name(sceneText, sceneName, width - used);
}

void VTOPreviewEditLabel::setDrawPenVisible(bool visible, bool studioMode)
{
	vto_flush_style(drawPen, "studio_mode", QString::fromLatin1(on_off(studioMode)));
	drawPen->setVisible(visible);
}

void VTOPreviewEditLabel::setStudioMode(bool on)
{
	drawPen->setProperty("studio_mode", on_off(on));
}

void VTOPreviewEditLabel::setSceneNameVisible(bool visible)
{
	sceneText->setVisible(visible);
}

// --- live label -------------------------------------------------------------------

VTOPreviewLiveLabel::VTOPreviewLiveLabel(bool centred, bool showTime, QWidget *parent) : QFrame(parent)
{
	setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
	live = new VTOTimerDisplay(VTOTimerDisplay::Live, showTime, this);
	record = new VTOTimerDisplay(VTOTimerDisplay::Record, showTime, this);
	space = new QLabel(this);
	space->setObjectName(QStringLiteral("previewLiveRecSpace"));
	sceneText = new QLabel(this);
	sceneText->setObjectName(QStringLiteral("liveSceneLabel"));
	auto *layout = new QHBoxLayout(this);
	layout->setSpacing(10);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setAlignment(label_alignment(centred));
	layout->addWidget(live);
	layout->addWidget(space);
	layout->addWidget(record);
	layout->addWidget(sceneText);
}

void VTOPreviewLiveLabel::resizeEvent(QResizeEvent *event)
{
	emit resizeSignal();
	QFrame::resizeEvent(event);
}

void VTOPreviewLiveLabel::OnLiveStatus(bool on)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	// Going off turns a rehearsal box back to LIVE. The type must be set before setActive, which
	// reads it to decide on the host event.
	live->setTimerType(on && store->isRehearsal() ? VTOTimerDisplay::Rehearsal : VTOTimerDisplay::Live);
	live->setActive(on);
	// Both boxes learn the live state, as they learn the record state in OnRecordStatus, so the
	// style of one can depend on the other.
	live->setStateProperty(1, on);
	record->setStateProperty(1, on);
	const bool recording = store->isRecording();
	// Going live shows the LIVE box, with the gap only next to a recording. Going off during a
	// recording leaves REC alone; without one no visibility changes, so LIVE stays as the idle
	// look.
	if (on) {
		live->show();
		space->setVisible(recording);
	} else if (recording) {
		live->hide();
		space->hide();
	}
}

void VTOPreviewLiveLabel::OnRecordStatus(bool on)
{
	record->setActive(on);
	live->setStateProperty(2, on);
	record->setStateProperty(2, on);
	RUZOriravAPI *api = studio_api();
	// An active stream delay counts as broadcasting too; without an API object the store alone
	// decides.
	const bool broadcasting =
		(api && api->vto_get_output_stream_dealy_active()) || VTOChannelDataAPI::instance()->isLiving();
	if (on) {
		record->show();
		space->setVisible(broadcasting);
		// Off air the idle LIVE box makes way for REC. It comes back when the recording stops,
		// whether a stream runs or not.
		if (!broadcasting)
			live->hide();
	} else {
		space->hide();
		record->hide();
		live->show();
	}
}

void VTOPreviewLiveLabel::setRecordPaused(bool paused)
{
	record->setPaused(paused);
}

int VTOPreviewLiveLabel::recordSeconds() const
{
	// The half second is cut off, so 7.5 gives 7. The count returns to 0 when the record box goes
	// inactive, so read it before the stop.
	return static_cast<int>(record->total());
}

int VTOPreviewLiveLabel::liveStartTime() const
{
	return live->lastStartStopTime();
}

void VTOPreviewLiveLabel::setStudioMode(bool on)
{
	live->setStateProperty(3, on);
	record->setStateProperty(3, on);
}

void VTOPreviewLiveLabel::fitSceneName(int width)
{
	// LIVE 50 wide takes 70 of a width of 500. With a REC box of 40 shown it is 50 + 40 + 40 =
	// 130, which leaves 370 for the name.
	int used = live->width() + 20;
	if (record->isVisibleTo(this))
		used = live->width() + record->width() + 40;
	fit_name(sceneText, sceneName, width - used);
}

void VTOPreviewLiveLabel::setSceneNameVisible(bool visible)
{
	sceneText->setVisible(visible);
}

// --- title --------------------------------------------------------------------------

namespace {

// The button that runs the transition: an arrow from the preview to the program.
QPushButton *make_apply_button(QWidget *parent, const char *name, const QString &tip)
{
	auto *button = new QPushButton(parent);
	button->setObjectName(QString::fromLatin1(name));
	button->setToolTip(tip);
	button->setFlat(true);
	button->setFixedSize(32, 24);
	button->setIconSize(QSize(32, 24));
	QIcon icon;
	icon.addFile(QStringLiteral(":/resource/images/common/studio-apply.svg"), {}, QIcon::Normal);
	// Qt picks this picture by itself while the button is disabled, so setApplyButtonsEnabled only
	// has to switch the state.
	icon.addFile(QStringLiteral(":/resource/images/common/studio-apply-disable.svg"), {}, QIcon::Disabled);
	button->setIcon(icon);
	return button;
}

} // namespace

VTOPreviewProgramTitle::VTOPreviewProgramTitle(bool portrait_, QWidget *parent)
	: QFrame(parent), owner(parent), portrait(portrait_)
{
	// This must come first, as the calls below use the widgets it makes. The two status calls then
	// bring both live labels to the idle look: LIVE shown, REC and the gap hidden.
	initUi();
	applyLayout();
	OnLiveStatus(false);
	OnRecordStatus(false);
}

void VTOPreviewProgramTitle::initUi()
{
	horFrame = new QFrame(this);
	auto *frameLayout = new QHBoxLayout(horFrame);
	frameLayout->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
	frameLayout->setSpacing(10);
	frameLayout->setContentsMargins(0, 0, 0, 0);

	horEdit = new VTOPreviewEditLabel(true, this);
	horLive = new VTOPreviewLiveLabel(true, false, this);
	// CustomResize sets the width of horLive and can so raise this signal from within itself. That
	// ends at once, because the width comes from the owner and setting the same fixed width again
	// changes nothing.
	connect(horLive, &VTOPreviewLiveLabel::resizeSignal, this, &VTOPreviewProgramTitle::CustomResize,
		Qt::DirectConnection);

	const QString tip = lookup_text("StudioMode.Apply.Tooltips");
	horApply = make_apply_button(horFrame, "horApplyBtn", tip);
	frameLayout->addWidget(horEdit);
	frameLayout->addWidget(horApply);
	frameLayout->addWidget(horLive);

	porEdit = new VTOPreviewEditLabel(false, this);
	porLive = new VTOPreviewLiveLabel(false, false, this);
	connect(porLive, &VTOPreviewLiveLabel::resizeSignal, this, &VTOPreviewProgramTitle::CustomResize,
		Qt::DirectConnection);
	// The button lies on porLive but outside its layout, so centrePortraitApply has to place it by
	// hand: on a label 400 wide, a button of 32 goes to x = 184.
	porApply = make_apply_button(porLive, "porApplyBtn", tip);
	centrePortraitApply();
}

void VTOPreviewProgramTitle::centrePortraitApply()
{
	porApply->move((porLive->width() - porApply->width()) / 2, 3);
}

void VTOPreviewProgramTitle::applyLayout()
{
	if (portrait) {
		// The portrait labels are created as children of the title, which is hidden here, so they
		// come into view only once they sit under another, visible parent.
		horFrame->hide();
		hide();
		porEdit->show();
		porLive->show();
		porApply->show();
		porEdit->setFixedHeight(35);
		porLive->setFixedHeight(40);
		CustomResizeAsync();
	} else {
		porEdit->hide();
		porLive->hide();
		porApply->hide();
		show();
		horFrame->show();
		horFrame->setFixedHeight(40);
	}
}

void VTOPreviewProgramTitle::CustomResize()
{
	const int width = owner ? owner->width() : 0;
	// The halves lie on either side of the button: an owner 1032 wide and a button of 32 give 500
	// each.
	const int half = (width - horApply->width()) / 2;
	if (portrait) {
		QPointer<VTOPreviewProgramTitle> self(this);
		// The delay lets the centring go by the width porLive has after 100 ms, not by the one it
		// has in the middle of a resize.
		QTimer::singleShot(100, this, [self] {
			if (!self)
				return;
			log_info(false, k_module, __FILE__, __LINE__,
				 "single shot timer triggered for move preview UI.");
			self->centrePortraitApply();
		});
		porEdit->setFixedWidth(width);
		porEdit->fitSceneName(width);
		// The name in porLive gets only half the width, since the button sits in the middle of
		// that label.
		porLive->fitSceneName(half);
	} else {
		horEdit->setFixedWidth(half);
		horLive->setFixedWidth(half);
		horEdit->fitSceneName(half);
		horLive->fitSceneName(half);
	}
}

void VTOPreviewProgramTitle::CustomResizeAsync()
{
	vto_async_call(this, [this] { CustomResize(); });
}

void VTOPreviewProgramTitle::OnLiveStatus(bool on)
{
	QPointer<VTOPreviewProgramTitle> self(this);
	// The context is the application, not the title, so the title's end does not cancel the call;
	// the QPointer tells whether it still exists.
	vto_async_call(QCoreApplication::instance(), [self, on] {
		if (!self)
			return;
		self->horLive->OnLiveStatus(on);
		self->porLive->OnLiveStatus(on);
	});
}

void VTOPreviewProgramTitle::OnRecordStatus(bool on)
{
	QPointer<VTOPreviewProgramTitle> self(this);
	vto_async_call(QCoreApplication::instance(), [self, on] {
		if (!self)
			return;
		self->horLive->OnRecordStatus(on);
		self->porLive->OnRecordStatus(on);
	});
}

void VTOPreviewProgramTitle::setPortraitLayout(bool portrait_)
{
	portrait = portrait_;
	applyLayout();
}

void VTOPreviewProgramTitle::setAllVisible(bool visible)
{
	setVisible(visible);
	// The portrait labels can sit under other parents, where hiding the title alone would not
	// reach them.
	porEdit->setVisible(visible);
	porLive->setVisible(visible);
	porApply->setVisible(visible);
	horFrame->setVisible(visible);
}

void VTOPreviewProgramTitle::setEditSceneName(const QString &name)
{
	const int width = owner ? owner->width() : 0;
	horEdit->setSceneName(name);
	porEdit->setSceneName(name);
	// These widths must match those in CustomResize: half the strip in landscape, the whole width
	// in portrait.
	horEdit->fitSceneName((width - horApply->width()) / 2);
	porEdit->fitSceneName(width);
}

void VTOPreviewProgramTitle::setLiveSceneName(const QString &name)
{
	const int half = ((owner ? owner->width() : 0) - horApply->width()) / 2;
	horLive->setSceneName(name);
	porLive->setSceneName(name);
	horLive->fitSceneName(half);
	porLive->fitSceneName(half);
}

void VTOPreviewProgramTitle::setSceneNamesVisible(bool visible)
{
	horEdit->setSceneNameVisible(visible);
	porEdit->setSceneNameVisible(visible);
	horLive->setSceneNameVisible(visible);
	porLive->setSceneNameVisible(visible);
}

void VTOPreviewProgramTitle::setStudioMode(bool on)
{
	horEdit->setStudioMode(on);
	porEdit->setStudioMode(on);
	horLive->setStudioMode(on);
	porLive->setStudioMode(on);
}

void VTOPreviewProgramTitle::setDrawPenVisible(bool visible, bool studioMode)
{
	horEdit->setDrawPenVisible(visible, studioMode);
	porEdit->setDrawPenVisible(visible, studioMode);
	// The pen takes room from the scene name, so the names have to be fitted again.
	CustomResize();
}

void VTOPreviewProgramTitle::setApplyButtonsEnabled(bool enabled)
{
	horApply->setEnabled(enabled);
	porApply->setEnabled(enabled);
}
