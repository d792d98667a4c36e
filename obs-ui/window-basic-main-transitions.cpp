// Switching scenes and the program through the transitions of channel 0.

#include "window-basic-main-scene-switch.hpp"
#include "window-basic-main.hpp"

#include "frontend-api/OBSFrontendCallbacks.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "scene-list.hpp"
#include "source-tree.hpp"
#include "studio-window.hpp"
#include "window-basic-main-output-handlers.hpp"
#include "window-basic-main-outputs.hpp"

#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTOSpinBox.h>

#include <obs-compat/obs-compat.h>

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

#include <cstring>

namespace {

constexpr const char *k_scene_module = "main/scene";
constexpr const char *k_menu_module = "main/main-menu";
// In milliseconds. Used when there is no scene list to ask and for scenes without a duration of
// their own.
constexpr int k_default_duration = 300;

bool is_transition(obs_source_t *source)
{
	return source && obs_source_get_type(source) == OBS_SOURCE_TYPE_TRANSITION;
}

// Gives an empty string instead of null, so the result can go straight into a %s.
const char *name_of(obs_source_t *source)
{
	const char *name = source ? obs_source_get_name(source) : nullptr;
	return name ? name : "";
}

} // namespace

int OBSBasic::GetTransitionDuration() const
{
	OBSSceneList *list = SceneList();
	return list ? list->transitionDuration() : k_default_duration;
}

bool OBSBasic::InterruptPrevTransiton()
{
	// Studio mode does not cut transitions short; there TransitionToScene drops a new request
	// while one is running.
	if (IsPreviewProgramMode())
		return false;
	OBSSourceAutoRelease transition = obs_get_output_source(0);
	return is_transition(transition) && obs_transition_interrupt(transition);
}

// This and the next four functions wrap window methods for callers that may have no window: null
// gives an empty result or does nothing.
OBSSceneAutoRelease main_window_current_scene(OBSBasic *main)
{
	return main ? main->GetCurrentScene() : OBSSceneAutoRelease();
}

void main_window_set_current_scene(OBSBasic *main, OBSSource scene, bool force)
{
	if (main)
		main->SetCurrentScene(scene, force);
}

OBSSource main_window_program_source(OBSBasic *main)
{
	return main ? main->GetProgramSource() : OBSSource();
}

bool main_window_studio_mode(const OBSBasic *main)
{
	return main && main->IsPreviewProgramMode();
}

void main_window_transition_to(OBSBasic *main, OBSSource scene)
{
	if (main)
		main->TransitionToScene(scene);
}

void OBSBasic::SetCurrentScene(OBSSource scene, bool force)
{
	if (InterruptPrevTransiton()) {
		// The cut-short transition settles on this turn; switch on the next.
		QPointer<OBSBasic> self = this;
		QMetaObject::invokeMethod(
			qApp,
			[self, scene] {
				// The lambda holds a reference to the scene but not to the window, and either may
				// be gone or removed by the next turn, so both are checked again.
				if (self && scene && !obs_source_removed(scene))
					self->SetCurrentSceneWithoutInterrupt(scene, false);
			},
			Qt::QueuedConnection);
		return;
	}
	SetCurrentSceneWithoutInterrupt(scene, force);
}

void OBSBasic::SetCurrentSceneFromScene(OBSScene scene, bool force)
{
	SetCurrentScene(OBSSource(obs_scene_get_source(scene)), force);
}

void OBSBasic::SetCurrentSceneWithoutInterrupt(OBSSource scene, bool force)
{
	// In normal mode the choice goes straight to the outputs. In studio mode only the preview
	// moves, and the program waits for TransitionToScene.
	if (!IsPreviewProgramMode()) {
		TransitionToScene(scene, force);
	} else {
		OBSSourceAutoRelease oldPreview = obs_weak_source_get_source(previewScene);
		if (oldPreview.Get() != scene.Get()) {
			// The new scene is counted before the old one is released, so a source used in both
			// does not drop to hidden in between.
			if (scene)
				obs_source_inc_showing(scene);
			if (oldPreview)
				obs_source_dec_showing(oldPreview);
			OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(scene);
			previewScene = weak.Get();
		}
	}

	obs_scene_t *asScene = obs_scene_from_source(scene);
	OBSSceneAutoRelease current = GetCurrentScene();
	// A scene that is already current skips the list, the event and the save. The same holds for a
	// null source, which gives no scene.
	if (asScene && current.Get() != asScene) {
		// Selecting the list's entry makes it the current scene; a scene
		// the list does not show (a vertical one) is made current here.
		if (OBSSceneList *list = SceneList())
			list->SetCurrentItem(QString::fromUtf8(name_of(scene)));
		if (OBSSceneAutoRelease now = GetCurrentScene(); now.Get() != asScene)
			SetScene(asScene);
		if (SourceTree *tree = SourceList())
			tree->SetScene(asScene);
		// A virtual camera that sends the preview has to follow the new preview scene.
		if (vcamEnabled && virtualCamConfig.type == VCamOutputKind::PreviewOutput && outputHandler &&
		    *outputHandler)
			(*outputHandler)->BuildVirtualCamScene();
		OnEvent(OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED);
		// Switches made while a collection loads are not written back to it.
		if (!loadingScene)
			SaveProject();
	}

	// Runs for an unchanged or null scene too, so the list selection and the context bar follow in
	// those cases as well.
	SyncSceneListSelection(scene);
	UpdateContextBarDeferred(true);
	if (IsPreviewProgramMode())
		ApplyStudioPortraitLayout();
	if (!scene)
		return;
	if (OBSBasic *studio = studio_window())
		studio->refreshDrawPenForScene(scene, loadingScene);
	// Affects the log wording alone: a forced switch, or one made while saving is deferred, is not
	// put down to the user.
	const bool user = !force && saveDeferCount == 0;
	log_info(false, k_scene_module, __FILE__, __LINE__, "%s to scene '%s'", user ? "User switched" : "Switched",
		 name_of(scene));
}

void OBSBasic::TransitionToScene(OBSScene scene, bool force)
{
	TransitionToScene(OBSSource(obs_scene_get_source(scene)), force);
}

// Brings a scene to the outputs through the transition on channel 0. force cuts without animation,
// black toggles between the scene and black, quickTransition uses quickDuration and ignores the
// scene's override, and manual starts the transition in manual mode.
void OBSBasic::TransitionToScene(OBSSource source, bool force, bool quickTransition, int quickDuration, bool black,
				 bool manual)
{
	obs_scene_t *scene = obs_scene_from_source(source);
	if (!scene)
		return;

	const bool studio = IsPreviewProgramMode();
	OBSSceneAutoRelease duplicate;
	OBSSource target = source;
	if (studio) {
		if (OBSSceneList *list = SceneList())
			list->programSceneChanged();
		previewTitleLiveSceneChanged(QString::fromUtf8(obs_source_get_name(source)));
		OBSSourceAutoRelease program = programScene.source();
		// Sending the scene that is already live changes nothing and ends here. With duplication
		// the program shows a copy, so the same scene has to be sent again to bring over edits
		// made in the preview.
		if (!force && !black && !sceneDuplicationMode && program.Get() == source.Get())
			return;
		if (sceneDuplicationMode) {
			duplicate = obs_scene_duplicate(scene, obs_source_get_name(source),
							editPropertiesMode ? OBS_SCENE_DUP_PRIVATE_COPY
									   : OBS_SCENE_DUP_PRIVATE_REFS);
			target = obs_scene_get_source(duplicate);
		}
	}

	OBSSourceAutoRelease transition = obs_get_output_source(0);
	if (!transition)
		return;

	if (studio) {
		const float time = obs_transition_get_time(transition);
		// A request during a running transition is dropped: at 0.4 it returns here, while 0.0 or
		// 1.0 lets it pass.
		if (time > 0.0f && time < 1.0f)
			return;
	}
	if (!black)
		log_info(false, k_scene_module, __FILE__, __LINE__,
			 manual ? "User started manual transition to scene '%s'"
				: "User switched Program to scene '%s'",
			 name_of(source));
	else if (fadeToBlackReturnScene)
		log_info(false, k_scene_module, __FILE__, __LINE__, "User faded from black to scene '%s'",
			 name_of(fadeToBlackReturnScene));
	else {
		OBSSourceAutoRelease active = obs_transition_get_active_source(transition);
		log_info(false, k_scene_module, __FILE__, __LINE__, "User faded from scene '%s' to black",
			 name_of(active));
	}

	// The program moves only when the change happens: a dropped request
	// leaves it where it was.
	auto programMoved = [&] {
		if (!studio)
			return;
		// Stores the original scene, not the duplicate, because later requests are compared with
		// the original. The previous program scene is kept in lastScene.
		OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(source);
		lastScene = programScene.weak();
		programScene = weak.Get();
		// The collection keeps what is live: a crash must not bring back another.
		SaveProject();
	};

	// Nothing is animated here, so the scene change is reported right away instead of waiting for
	// TransitionStopped.
	if (force) {
		obs_transition_set(transition, target);
		programMoved();
		OnEvent(OBS_FRONTEND_EVENT_SCENE_CHANGED);
		return;
	}

	int duration = GetTransitionDuration();
	OBSSource started = transition.Get();
	OBSSource override = FindSceneOverrideTransition(source);
	// A scene can bring its own transition, which replaces the one on channel 0 until
	// TransitionFullyStopped puts the selected one back. The flag stops a second override from
	// being put on top of the first.
	if (override && !transitionOverrideActive && !quickTransition) {
		started = override;
		duration = SceneOverrideDuration(source);
		OverrideTransition(override);
		transitionOverrideActive = true;
	}

	// Black works as a toggle. The first call from scene A keeps A as the return scene and goes to
	// null, which shows black; the second takes A back as target and clears the memory. A normal
	// transition forgets a pending return.
	if (!black) {
		fadeToBlackReturnScene = nullptr;
	} else if (!fadeToBlackReturnScene) {
		fadeToBlackReturnScene = target;
		target = nullptr;
	} else {
		target = fadeToBlackReturnScene;
		fadeToBlackReturnScene = nullptr;
	}

	// Comes last so that it wins over the duration from the scene list.
	if (quickTransition)
		duration = quickDuration;

	// Locked before the start; TransitionStopped or TransitionFullyStopped unlocks them.
	SetTransitionControlsEnabled(false);
	// A transition that did not start will not report its end, so the clean-up is called by hand:
	// it unlocks the controls and takes back an override set above. The program scene then stays
	// as it was.
	if (StartTransition(started, manual ? OBS_TRANSITION_MODE_MANUAL : OBS_TRANSITION_MODE_AUTO,
			    static_cast<uint32_t>(duration), target))
		programMoved();
	else
		TransitionFullyStopped();
}

bool OBSBasic::StartTransition(obs_source_t *transition, obs_transition_mode mode, uint32_t duration,
			       obs_source_t *target)
{
	return obs_transition_start(transition, mode, duration, target);
}

void OBSBasic::TransitionClicked()
{
	if (!IsPreviewProgramMode())
		return;
	// In studio mode the current scene is the one in the preview, so this sends the preview to the
	// program.
	OBSSceneAutoRelease scene = GetCurrentScene();
	TransitionToScene(OBSScene(scene.Get()));
}

void OBSBasic::TransitionStopped()
{
	SetTransitionControlsEnabled(true);
	ApplyStudioModeLabels();
	OnEvent(OBS_FRONTEND_EVENT_TRANSITION_STOPPED);
	OnEvent(OBS_FRONTEND_EVENT_SCENE_CHANGED);
}

// Takes back a scene's override and returns channel 0 to the transition selected in the list. The
// flag is cleared afterwards, so the next scene may set its own.
void OBSBasic::TransitionFullyStopped()
{
	SetTransitionControlsEnabled(true);
	if (transitionOverrideActive) {
		OverrideTransition(SelectedTransition());
		transitionOverrideActive = false;
	}
}

void OBSBasic::OverrideTransition(OBSSource transition)
{
	OBSSourceAutoRelease old = obs_get_output_source(0);
	if (old.Get() == transition.Get())
		return;
	// The swap calls must enclose the channel change: they hand the old transition's scene over to
	// the new one, so the output goes on without a gap.
	obs_transition_swap_begin(transition, old);
	obs_set_output_source(0, transition);
	obs_transition_swap_end(transition, old);
}

OBSSource OBSBasic::FindSceneOverrideTransition(OBSSource scene)
{
	if (!scene || !SceneList())
		return nullptr;
	OBSDataAutoRelease settings = obs_source_get_private_settings(scene);
	const char *name = obs_data_get_string(settings, "transition");
	// An empty name means no override; the "None" entry of the scene transition menu stores
	// exactly that.
	if (!name || !*name)
		return nullptr;
	return SceneList()->findTransition(name);
}

int OBSBasic::SceneOverrideDuration(OBSSource scene)
{
	if (!scene)
		return k_default_duration;
	OBSDataAutoRelease settings = obs_source_get_private_settings(scene);
	// Sets a default, not a value: a duration saved for the scene still wins, and one without gets
	// 300.
	obs_data_set_default_int(settings, "transition_duration", k_default_duration);
	return static_cast<int>(obs_data_get_int(settings, "transition_duration"));
}

void OBSBasic::SetTransitionControlsEnabled(bool enable)
{
	if (OBSSceneList *list = SceneList())
		list->enableTransitionWidgets(enable);
	previewTitleApplyButtonsEnabled(enable);
}

OBSSource OBSBasic::SelectedTransition() const
{
	OBSSceneList *list = SceneList();
	return list ? list->getCurrentTransition() : nullptr;
}

QComboBox *OBSBasic::TransitionListBox() const
{
	OBSSceneList *list = SceneList();
	return list ? list->getTransitionComboBox() : nullptr;
}

QSpinBox *OBSBasic::TransitionDurationBox() const
{
	OBSSceneList *list = SceneList();
	return list ? list->getTransitionDurationWidget() : nullptr;
}

void OBSBasic::CreateDefaultTransitions()
{
	OBSSceneList *list = SceneList();
	// The old entries and both default references go first, so a second call starts from an empty
	// list.
	if (list)
		list->clearTransitions();
	defaultFadeTransition = nullptr;
	defaultCutTransition = nullptr;

	std::vector<OBSSource> transitions;
	const char *id = nullptr;
	for (size_t i = 0; obs_enum_transition_types(i, &id); ++i) {
		// These transitions are created without settings, so types that have something to
		// configure are left out.
		if (obs_is_source_configurable(id))
			continue;
		OBSSourceAutoRelease transition =
			obs_source_create_private(id, obs_source_get_display_name(id), nullptr);
		// libobs hands back a shell when the type's create failed (no
		// graphics, say); such a transition cannot take a scene.
		if (!transition || !obs_obj_get_data(transition))
			continue;
		if (list)
			list->initTransition(transition);
		// The vector keeps its own reference, as the auto-release above ends with each pass.
		transitions.emplace_back(transition.Get());
		// Fade and cut are recognised by type id, because the display name is translated.
		if (std::strcmp(id, "fade_transition") == 0)
			defaultFadeTransition = transition.Get();
		else if (std::strcmp(id, "cut_transition") == 0)
			defaultCutTransition = transition.Get();
	}
	if (list)
		list->addTransitions(transitions);
}

// Builds the menu for the current scene's own transition and duration. The menu has no parent, so
// the caller has to dispose of it. The handlers ask for the current scene again when used and
// write to whichever scene is current then.
QMenu *OBSBasic::BuildSceneTransitionMenu()
{
	OBSSceneAutoRelease currentScene = GetCurrentScene();
	obs_source_t *scene = obs_scene_get_source(currentScene);
	auto *menu = new QMenu(lookup_text("TransitionOverride"));

	OBSDataAutoRelease settings = obs_source_get_private_settings(scene);
	obs_data_set_default_int(settings, "transition_duration", k_default_duration);
	const char *overrideName = obs_data_get_string(settings, "transition");
	const QString chosen = QString::fromUtf8(overrideName ? overrideName : "");
	const int duration = static_cast<int>(obs_data_get_int(settings, "transition_duration"));

	OBSSceneList *list = SceneList();
	const int count = list ? list->getTransitionCount() : 0;
	// Index -1 is the "None" entry. Its name stays empty, so it is the checked one when the scene
	// has no override stored.
	for (int i = -1; i < count; ++i) {
		QString name;
		if (i >= 0) {
			OBSSource transition = list->getTransitionAt(i);
			if (!transition)
				continue;
			name = QString::fromUtf8(name_of(transition));
		}
		QAction *action = menu->addAction(name.isEmpty() ? lookup_text("None") : name);
		action->setProperty("transition_index", i);
		action->setCheckable(true);
		action->setChecked(name == chosen);
		connect(action, &QAction::triggered, this, [this, i] {
			OBSSceneAutoRelease now = GetCurrentScene();
			OBSDataAutoRelease data = obs_source_get_private_settings(obs_scene_get_source(now));
			if (i < 0) {
				obs_data_set_string(data, "transition", "");
				log_info(false, k_menu_module, __FILE__, __LINE__, "Scene Transition Name is empty.");
				return;
			}
			OBSSource transition = SceneList() ? SceneList()->getTransitionAt(i) : nullptr;
			if (!transition)
				return;
			const char *picked = obs_source_get_name(transition);
			obs_data_set_string(data, "transition", picked ? picked : "");
			log_info(false, k_menu_module, __FILE__, __LINE__, "Scene Transition Name is %s.",
				 picked ? picked : "null");
		});
	}

	menu->addSeparator();
	auto *box = new VTOSpinBox(menu);
	// The range must come before the value: a spin box starts with a maximum of 99 and would cut
	// 300 down to that.
	box->setMinimum(50);
	box->setMaximum(20000);
	box->setSingleStep(50);
	box->setSuffix(QStringLiteral(" ms"));
	box->setValue(duration);
	// Connected after setValue, so filling in the box does not write the value back to the scene.
	// Later changes are stored at once, where SceneOverrideDuration reads them.
	connect(box, &QSpinBox::valueChanged, this, [this](int value) {
		OBSSceneAutoRelease now = GetCurrentScene();
		OBSDataAutoRelease data = obs_source_get_private_settings(obs_scene_get_source(now));
		obs_data_set_int(data, "transition_duration", value);
		log_info(false, k_menu_module, __FILE__, __LINE__, "Scene Transition Duration is %d ms.", value);
	});
	auto *boxAction = new QWidgetAction(menu);
	// The action takes ownership of the box, and the menu owns the action.
	boxAction->setDefaultWidget(box);
	menu->addAction(boxAction);
	return menu;
}

void OBSBasic::OnTransitionAdded()
{
	OnEvent(OBS_FRONTEND_EVENT_TRANSITION_LIST_CHANGED);
}

void OBSBasic::OnTransitionRenamed()
{
	OnEvent(OBS_FRONTEND_EVENT_TRANSITION_LIST_CHANGED);
}

void OBSBasic::OnTransitionSet()
{
	OnEvent(OBS_FRONTEND_EVENT_TRANSITION_CHANGED);
}

void OBSBasic::onTransitionRemoved(OBSSource transition)
{
	// The properties window is closed before listeners hear of the removal, so it does not stay
	// open on a transition that has left the list.
	ClosePropertiesWindowFor(transition);
	OnEvent(OBS_FRONTEND_EVENT_TRANSITION_LIST_CHANGED);
}

void OBSBasic::OnTransitionDurationValueChanged(int value)
{
	// The plug-ins read the new value through obs_frontend_get_transition_duration.
	OnEvent(OBS_FRONTEND_EVENT_TRANSITION_DURATION_CHANGED);
	// Here the new value is sent along, while the frontend event above carries none.
	if (api)
		api->dispatchHostEvent(0, {QVariant(value)});
}
