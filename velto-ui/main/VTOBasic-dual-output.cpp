// Dual output's share of the controller: the switch and its set-up.

#include "VTOBasic.h"

#include "VTODualOutputTitle.h"
#include "VTOMainView.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPreviewTitle.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "common/bubbletips.h"
#include "frontend-api/RUZOriravAPI.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "qt-display.hpp"
#include "scene-collection/VTOSceneitemMapManager.h"
#include "ui_OBSBasic.h"
#include "window-basic-preview.hpp"

#include <host-api/frontend-events.h>
#include <host-api/window-config.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTOViews.h>
#include <util/config-file.h>

#include <QAbstractButton>
#include <QDockWidget>
#include <QMenu>
#include <QMouseEvent>

#include <cstring>
#include <functional>

namespace {

// What the user knows a running output as: the stream, the recording, the
// replay buffer or the virtual camera; another plug-in's output by its name.
QString output_display_name(obs_output_t *output)
{
	// The id may be null, in which case no name matches and the flags or the output's own name
	// decide.
	const char *id = obs_output_get_id(output);
	const auto is = [id](const char *wanted) { return id && std::strcmp(id, wanted) == 0; };
	if (is("replay_buffer"))
		return lookup_text("ReplayBuffer");
	if (is("virtualcam_output"))
		return lookup_text("Basic.VCam.VirtualCamera");
	// Any output that needs a streaming service counts as the stream, whatever its id. The replay
	// buffer and the virtual camera are recognised before this test, the recording after it.
	if (obs_output_get_flags(output) & OBS_OUTPUT_SERVICE)
		return lookup_text("Basic.Stats.Output.Stream");
	if (is("ffmpeg_muxer") || is("ffmpeg_output"))
		return lookup_text("Basic.Stats.Output.Recording");
	return QString::fromUtf8(obs_output_get_name(output));
}

// The running outputs that hold the video, each once, as the user knows them.
QString active_output_names()
{
	QStringList names;
	obs_enum_outputs(
		[](void *param, obs_output_t *output) {
			auto *list = static_cast<QStringList *>(param);
			// An idle output yields an empty name and is left out. Two running streams give the
			// same name and are listed once, so a stream pair and a recording read as two entries.
			const QString name = obs_output_active(output) ? output_display_name(output) : QString();
			if (!name.isEmpty() && !list->contains(name))
				list->append(name);
			// True keeps the enumeration going to the next output.
			return true;
		},
		&names);
	return names.join(QStringLiteral(", "));
}

// Returned by value: a caller that uses constData() over several statements must hold the array in
// a variable, as InitDualOutputEnabled does.
QByteArray dual_output_section()
{
	return vto_feature_id_key(WindowConfigEnum::DualOutputConfig).toUtf8();
}

// A disabled button takes no click: this one hands it on, so that the user
// is told why the switch does not move instead of nothing happening.
class DisabledClickRelay : public QObject {
public:
	// The button is the parent, so the relay goes with it and the filter never outlives what it
	// watches.
	DisabledClickRelay(QAbstractButton *button, std::function<void()> clicked)
		: QObject(button), clicked(std::move(clicked))
	{
		button->installEventFilter(this);
	}

protected:
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		auto *button = static_cast<QAbstractButton *>(watched);
		// An enabled button is left out because it sends its own click, and the callback would run
		// twice. The type is tested first, as the casts to a mouse event depend on it. A release
		// outside the button cancels, as with a normal click.
		if (event->type() == QEvent::MouseButtonRelease && !button->isEnabled() &&
		    static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
		    button->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
			clicked();
		// The event is not consumed, so the button's own handling stays as it was.
		return false;
	}

private:
	std::function<void()> clicked;
};

} // namespace

// Makes the title once and leaves it hidden; UpdateStudioPortraitLayoutUI calls it on every entry
// into studio mode. The apply buttons of both layouts start the same transition.
void VTOBasic::createStudioModeTitle()
{
	if (programTitle)
		return;
	config_t *global = App() ? App()->GlobalConfig() : nullptr;
	const bool portrait = global && config_get_bool(global, "BasicWindow", "StudioPortraitLayout");
	auto *title = new VTOPreviewProgramTitle(portrait, ui->previewContainer);
	title->setAllVisible(false);
	connect(title->landscapeApplyButton(), &QPushButton::clicked, this, &OBSBasic::TransitionClicked);
	connect(title->portraitApplyButton(), &QPushButton::clicked, this, &OBSBasic::TransitionClicked);
	programTitle = title;
}

void VTOBasic::UpdateStudioPortraitLayoutUI(bool studioMode, bool studioPortraitLayout)
{
	// On leaving, the title is hidden but kept, and it is not created just to be hidden.
	if (!studioMode) {
		if (programTitle)
			programTitle->setAllVisible(false);
		return;
	}
	createStudioModeTitle();
	VTOPreviewProgramTitle *title = programTitle.data();
	title->setPortraitLayout(studioPortraitLayout);
	OBSQTDisplay *program = ProgramDisplay();
	// Portrait stacks the parts in one column: edit label on top, then the live label, and the
	// program display below it. Landscape puts the title frame on top and the program beside the
	// preview. Adding a widget to a layout takes it out of the one it was in, so a change of
	// layout needs no removal first.
	if (studioPortraitLayout) {
		ui->verticalLayout_3->insertWidget(0, title->portraitEditLabel());
		ui->verticalLayout_3->addWidget(title->portraitLiveLabel());
		if (program)
			ui->verticalLayout_3->addWidget(program, 1);
	} else {
		ui->verticalLayout_3->insertWidget(0, title->landscapeFrame());
		if (program)
			ui->perviewLayoutHrz->addWidget(program, 1);
	}
	if (program)
		program->show();
	// Both names are read anew at each call; with no scene the label gets an empty name instead of
	// keeping the old one.
	OBSSceneAutoRelease current = GetCurrentScene();
	title->setEditSceneName(current ? QString::fromUtf8(obs_source_get_name(obs_scene_get_source(current)))
					: QString());
	OBSSource live = GetProgramSource();
	title->setLiveSceneName(live ? QString::fromUtf8(obs_source_get_name(live)) : QString());
}

void VTOBasic::refreshDualOutputPairing()
{
	VTOSceneitemMapManager *pairs = VTOSceneitemMapManager::instance();
	pairs->updateMappedScenes();
	pairs->refreshCurrentSceneMapping();
}

// True means the caller may go on: either studio mode was off, or it has been turned off here. On
// a No nothing has changed.
bool VTOBasic::checkStudioMode()
{
	if (!IsPreviewProgramMode())
		return true;
	const QDialogButtonBox::StandardButton answer =
		alert_question_with_buttons(vto_get_toplevel_view(this, getMainView()), lookup_text("DualOutput.Title"),
					    lookup_text("DualOutput.CloseStudioMode"),
					    QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::NoButton);
	if (answer == QDialogButtonBox::No)
		return false;
	SetPreviewProgramMode(false);
	return true;
}

bool VTOBasic::setDualOutputEnabled(bool enable)
{
	// libobs refuses to reset the video while an output uses it, and ResetVideo is needed further
	// down. The switch is therefore refused before anything has changed, naming the outputs in the
	// way.
	if (obs_video_active()) {
		alert_warning(this, lookup_text("DualOutput.Title"),
			      lookup_text("DualOutput.3rd.Plugin.In.Using").arg(active_output_names()));
		return false;
	}
	// Being in the wanted state already is a success. Leaving here also keeps showDualOutputTitle
	// from shifting its margin twice in the same direction.
	if (vto_is_dual_output_on() == enable)
		return true;
	if (enable && !checkStudioMode())
		return false;
	// Tested after the studio mode question, so that a switch begun while the question was open is
	// noticed too.
	if (switchingDualOutput || switchingDualOutputOff) {
		log_info(false, "main/main-frame", __FILE__, __LINE__,
			 "The app is switching between dual output. Please try again later.");
		return false;
	}
	// Every way out below this line has to clear the flag again, or later switches would all be
	// turned away.
	switchingDualOutput = true;
	VTOSceneitemMapManager::instance()->registerFrontendEvents();
	// The vertical canvas takes its size from the profile's own pair of keys, apart from the
	// horizontal one.
	const uint32_t cx = static_cast<uint32_t>(config_get_uint(ProfileConfig(), "Video", "BaseCXV"));
	const uint32_t cy = static_cast<uint32_t>(config_get_uint(ProfileConfig(), "Video", "BaseCYV"));
	if (!vto_set_dual_output_on(enable, cx, cy)) {
		switchingDualOutput = false;
		log_warn(false, "main/dual-output", __FILE__, __LINE__, "Dual output could not be switched %s",
			 enable ? "on" : "off");
		return false;
	}
	emit sigOpenDualOutput(enable);
	if (RUZOriravAPI *host = getApi())
		host->dispatchHostEvent(enable ? VTO_FRONTEND_EVENT_DUAL_OUTPUT_ON : VTO_FRONTEND_EVENT_DUAL_OUTPUT_OFF,
					{});
	// This is the value InitDualOutputEnabled reads at the next start; it is written after the
	// switch has succeeded, so a failed one leaves the stored choice alone.
	if (config_t *global = App() ? App()->GlobalConfig() : nullptr) {
		config_set_bool(global, dual_output_section().constData(), "showMode", enable);
		config_save_safe(global, "tmp", nullptr);
	}
	if (VTOMainView *frame = getMainView()) {
		frame->updateSideBarButtonShowMode(WindowConfigEnum::DualOutputConfig, enable);
		frame->setStudioModeDimmed(enable);
	}
	ui->actionStudioMode->setEnabled(!enable);
	// The video is set up for the changed canvases first, and the outputs are rebuilt on top of
	// it.
	ResetVideo();
	ResetOutputs();
	// Comes before the displays are shown, because showHorizontalDisplay and showVerticalDisplay
	// pass their state on to the title if there is one.
	showDualOutputTitle(enable);
	if (enable) {
		if (ui->preview->isHidden())
			ui->preview->show();
		// A preview the user had switched off is switched on again, as dual output shows both
		// pictures.
		if (ui->previewDisabledWidget->isVisible()) {
			setPreviewEnabled(true);
			EnablePreviewDisplay(true);
		}
		showHorizontalDisplay(true);
		showVerticalDisplay(true);
		config_set_bool(ProfileConfig(), "Stream1", "EnableMultitrackVideo", false);
	} else {
		RemoveVerticalDisplay();
		if (ui->preview->isHidden())
			ui->preview->show();
		// The title has been dropped by now, so what this call still does is record the vertical
		// preview as off and repaint the container.
		showVerticalDisplay(false);
	}
	switchingDualOutput = false;
	showDualOutputMixerTip(enable);
	return true;
}

// Restores the stored choice at start and wires what follows the outputs. The last connection is
// to a lambda, which Qt cannot recognise as a duplicate, so this method is meant to run once.
void VTOBasic::InitDualOutputEnabled()
{
	config_t *global = App() ? App()->GlobalConfig() : nullptr;
	const QByteArray section = dual_output_section();
	if (global && config_get_bool(global, section.constData(), "showMode")) {
		if (!setDualOutputEnabled(true)) {
			// A failed start is written back as off, so the stored choice and the side-bar button
			// agree with the real state.
			config_set_bool(global, section.constData(), "showMode", false);
			if (VTOMainView *frame = getMainView())
				frame->updateSideBarButtonShowMode(WindowConfigEnum::DualOutputConfig, false);
		}
		if (dualOutputTitle)
			connect(VTOChannelDataAPI::instance(), &VTOChannelDataAPI::toDoinitialize,
				dualOutputTitle.data(), &VTODualOutputTitle::initPlatformIcon,
				Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
	}
	// Once only: a second decrement for one live would end the count early.
	connect(VTOPlatformApi::instance(), &VTOPlatformApi::liveEnded, this, &VTOBasic::lowerOutputCountAtLiveEnd,
		Qt::UniqueConnection);
	if (VTOMainView *frame = getMainView()) {
		QAbstractButton *button = frame->sideBarButton(WindowConfigEnum::DualOutputConfig);
		// A second relay on the same button would report each click twice, hence the search for
		// one among its children.
		if (button && !button->findChild<DisabledClickRelay *>(QString(), Qt::FindDirectChildrenOnly))
			new DisabledClickRelay(button, [this] { onDualOutputClicked(); });
	}
	connect(this, &VTOBasic::sigOutputActiveChanged, this, [this](bool active) {
		if (VTOMainView *frame = getMainView()) {
			// While an output runs the button is disabled, and a click on it then reaches the user
			// through the relay above.
			if (QAbstractButton *button = frame->sideBarButton(WindowConfigEnum::DualOutputConfig))
				button->setEnabled(!active);
			frame->updateTipsEnableChanged(!active);
		}
	});
}

// Showing takes 10 off the top margin and hiding gives it back: 12 becomes 2, then 12 again. The
// two calls must alternate, because two in a row with the same value would move the margin by 20.
void VTOBasic::showDualOutputTitle(bool visible)
{
	QLayout *margins = ui->horizontalLayout_2;
	QMargins m = margins->contentsMargins();
	if (visible) {
		m.setTop(m.top() - 10);
		margins->setContentsMargins(m);
		if (!dualOutputTitle) {
			auto *title = new VTODualOutputTitle(ui->previewContainer);
			ui->verticalLayout_3->insertWidget(0, title, 0, Qt::AlignTop);
			dualOutputTitle = title;
		}
		dualOutputTitle->show();
	} else {
		m.setTop(m.top() + 10);
		margins->setContentsMargins(m);
		if (dualOutputTitle) {
			// Hidden at once, since deleteLater waits for the event loop; the pointer is cleared
			// so that the next showing makes a new title.
			dualOutputTitle->hide();
			dualOutputTitle->deleteLater();
			dualOutputTitle = nullptr;
		}
	}
	ui->previewContainer->repaint();
}

// Repaints now and once more from a deferred call, when layout changes still pending have had a
// chance to take effect. The guarded pointer covers a window destroyed in between.
void VTOBasic::repaintPreviewContainer()
{
	ui->previewContainer->repaint();
	QPointer<VTOBasic> self = this;
	vto_async_call(this, [self] {
		if (self)
			self->ui->previewContainer->repaint();
	});
}

void VTOBasic::showHorizontalDisplay(bool visible)
{
	ui->preview->setVisible(visible);
	if (!visible)
		repaintPreviewContainer();
	if (dualOutputTitle)
		dualOutputTitle->showHorizontalDisplay(visible);
}

void VTOBasic::showVerticalDisplay(bool visible)
{
	if (visible) {
		// The display has to exist before it can be put in the row; it gets stretch 1 there.
		CreateVerticalDisplay();
		if (OBSBasicPreview *vertical = VerticalDisplay())
			ui->perviewLayoutHrz->addWidget(vertical, 1);
	}
	if (OBSBasicPreview *vertical = VerticalDisplay())
		vertical->setVisible(visible);
	// Recorded even if there is no display, so the flag states what was asked for.
	verticalPreviewEnabled = visible;
	if (!visible)
		repaintPreviewContainer();
	if (dualOutputTitle)
		dualOutputTitle->showVerticalDisplay(visible);
}

// Marks a menu's entries with the preview they belong to, at any depth. For an entry that opens a
// submenu the mark goes on the submenu, not on the entry, and the same is done inside it.
void VTOBasic::setVerticalPreviewProperty(QWidget *menu, bool vertical)
{
	if (!menu)
		return;
	for (QAction *action : menu->actions()) {
		if (QMenu *sub = action->menu()) {
			sub->setProperty("isVerticalPreview", vertical);
			setVerticalPreviewProperty(sub, vertical);
		} else {
			action->setProperty("isVerticalPreview", vertical);
		}
	}
}

void VTOBasic::showDualOutputMixerTip(bool on)
{
	// Turning off closes an open tip but leaves mixerTipShown set, so switching on again in the
	// same run does not bring it back.
	if (!on) {
		if (mixerTip)
			mixerTip->close();
		return;
	}
	if (mixerTipShown)
		return;
	config_t *global = App() ? App()->GlobalConfig() : nullptr;
	const int64_t count = global && config_has_user_value(global, "AudioMixerConfig", "AudioMixerShowTipsCount")
				      ? config_get_int(global, "AudioMixerConfig", "AudioMixerShowTipsCount")
				      : 0;
	// Three showings in all, counted across runs: a stored 2 still shows the tip and saves 3, and
	// the next run stops here. Without a stored value the count starts at 0.
	if (count >= 3)
		return;
	QWidget *dock = findChild<QWidget *>(QStringLiteral("mixerDock"));
	bubbletips *tip = showBubbleTips(dock, QPoint(0, 5),
					 lookup_text("Basic.Main.audiomixer.dualOutput.audioTrack.tip"), 17, -1);
	if (!tip)
		return;
	connect(tip, &bubbletips::clickTextLink, this, [this](const QString &) {
		// The method is found by name at run time, so renaming it or changing its two string
		// arguments would break the link without a compile error.
		QMetaObject::invokeMethod(this, "onPopupSettingView", Q_ARG(QString, QStringLiteral("Output")),
					  Q_ARG(QString, QStringLiteral("AudioMixerDualOutputAdvancedPage")));
	});
	// Using the mixer, its title's buttons or its strips, answers the tip.
	tip->setCloseTrigger(dock);
	// Counted after the tip exists, so a failed attempt does not use up one of the showings.
	mixerTipShown = true;
	if (global) {
		config_set_int(global, "AudioMixerConfig", "AudioMixerShowTipsCount", count + 1);
		config_save_safe(global, "tmp", nullptr);
	}
	mixerTip = tip;
}

// The data pointer must be the VTOBasic given at registration, as it is cast unchecked. Events
// other than 1 return before it is touched.
void VTOBasic::onStudioModeHostEvent(int event, const QVariantList &, void *data)
{
	if (event != 1)
		return;
	auto *controller = static_cast<VTOBasic *>(data);
	if (config_t *global = App() ? App()->GlobalConfig() : nullptr)
		config_set_bool(global, "BasicWindow", "PreviewProgramMode", true);
	controller->SetPreviewProgramMode(true);
}

VTODualOutputTitle *VTOBasic::DualOutputTitle() const
{
	// Null while dual output is off, so callers have to test it.
	return dualOutputTitle.data();
}

bubbletips *VTOBasic::MixerTip() const
{
	return mixerTip.data();
}
