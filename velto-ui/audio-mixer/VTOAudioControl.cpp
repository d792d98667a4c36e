/*
 * Keeps one mute-all switch in step with the mute states of the audio sources. Switching it on
 * saves each source's own state in its private settings and mutes it; switching it off brings
 * those states back. Signals from libobs and the scene handlers lead to a recount of devices and
 * visible scene items, which can move the switch by itself. updateMasterControl() is where a new
 * value reaches the mixer's button and the frontend's listeners. Signal handlers can run on other
 * threads, so work on the saved states is queued to the UI thread.
 */
#include "VTOAudioControl.h"
#include "app-access.hpp"
#include "engine-helpers.hpp"

#include "frontend-api/RUZOriravAPI.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "obs-app.hpp"
#include "scene/VTOSceneDataManager.h"
#include "window-basic-main.hpp"

#include <host-api/live-controls.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTODock.h>
#include <libwidgetkit/VTODockTitle.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>
#include <QThread>
#include <QToolButton>

#include <cstring>
#include <functional>

namespace {

// The main window reaches the control through the base's seam.
const bool k_mute_control_registered = [] {
	// Passes a lambda and not the instance, since this runs during static initialization, before
	// main().
	set_mixer_mute_provider([] { return VTOAudioControl::instance(); });
	return true;
}();

// Key in a source's private settings for the mute state to return to when mute-all goes off.
constexpr const char *k_previous = "previous_muted";
constexpr int k_mute_all_event = 9;

// Goes by the type id, so a device added to a scene counts as well as a global one.
bool is_device(obs_source_t *source)
{
	const char *id = obs_source_get_id(source);
	if (!id || !*id)
		return false;
	return OBSApp::InputAudioSourceId() == id || OBSApp::OutputAudioSourceId() == id;
}

// A source without a saved value reads false, that is, not muted before.
bool previous_muted(obs_source_t *source)
{
	OBSDataAutoRelease priv = obs_source_get_private_settings(source);
	return obs_data_get_bool(priv, k_previous);
}

void set_previous_muted(obs_source_t *source, bool muted)
{
	OBSDataAutoRelease priv = obs_source_get_private_settings(source);
	obs_data_set_bool(priv, k_previous, muted);
}

std::vector<OBSSource> audio_sources()
{
	std::vector<OBSSource> sources;
	// The references taken here keep the sources alive after the enumeration, so callers can
	// change them outside its lock.
	obs_enum_sources(
		[](void *param, obs_source_t *source) {
			if (has_audio(source))
				static_cast<std::vector<OBSSource> *>(param)->emplace_back(source);
			return true;
		},
		&sources);
	return sources;
}

struct Walk {
	obs_source_t *exclude;
	const std::function<bool(obs_source_t *)> *unmuted;
	AudioMuteCount items;
	// Carries the early end out of a group: returning false inside one ends only the group's own
	// enumeration.
	bool stop = false;
};

// Items of an open group count; the group item follows its items.
bool visit_item(obs_scene_t *, obs_sceneitem_t *item, void *param)
{
	auto *w = static_cast<Walk *>(param);
	if (obs_sceneitem_is_group(item)) {
		OBSDataAutoRelease priv = obs_sceneitem_get_private_settings(item);
		if (!obs_data_get_bool(priv, "collapsed"))
			obs_sceneitem_group_enum_items(item, visit_item, param);
		if (w->stop)
			return false;
	}
	obs_source_t *source = obs_sceneitem_get_source(item);
	// Only what can be heard counts: a hidden item or a source with inactive audio does not hold
	// the switch off.
	if (source == w->exclude || !has_audio(source) || !obs_sceneitem_visible(item) ||
	    !obs_source_audio_active(source))
		return true;
	w->items.count++;
	if ((*w->unmuted)(source)) {
		w->items.allMuted = false;
		w->stop = true;
		return false;
	}
	return true;
}

// The walk stops once `unmuted` says a source breaks "all muted".
AudioMuteCount count_sources(obs_source_t *excludeItemSource, obs_source_t *excludeSource,
			     const std::function<bool(obs_source_t *)> &unmuted)
{
	AudioMuteCount devices;
	for (const OBSSource &source : audio_sources()) {
		if (source.Get() == excludeSource || !is_device(source))
			continue;
		devices.count++;
		if (unmuted(source)) {
			devices.allMuted = false;
			break;
		}
	}

	Walk walk{excludeItemSource, &unmuted};
	if (VTOSceneDataManager *manager = VTOSceneDataManager::instance()) {
		for (const SceneEntry &entry : manager->getSceneItems()) {
			// A scene listed before its tile exists counts too.
			OBSScene scene = entry.view ? entry.view->getScene() : entry.scene;
			if (!scene)
				continue;
			obs_scene_enum_items(scene, visit_item, &walk);
			if (walk.stop)
				break;
		}
	}
	// The count is good only for telling none from some: the walks stop early, and a device placed
	// in a scene is counted in both parts. Two muted devices and a first item that is not muted
	// give 3 and false.
	return {devices.count + walk.items.count, devices.allMuted && walk.items.allMuted};
}

} // namespace

VTOAudioControl *VTOAudioControl::instance()
{
	static VTOAudioControl *control = [] {
		auto *made = new VTOAudioControl;
		// The go-live panel reaches the mute-all switch through the host.
		vto_set_mixer_hooks(
			{[made] { return made->isAllMuted(); }, [made](bool mute) { made->setAllMuted(mute); }});
		return made;
	}();
	// Tried on each call, because the first one may come before libobs is running.
	control->connectSignals();
	return control;
}

VTOAudioControl::VTOAudioControl() = default;

void VTOAudioControl::connectSignals()
{
	// A set handler means the signals are already connected; a second connection is not made.
	if (globalHandler || !obs_initialized())
		return;
	globalHandler = obs_get_signal_handler();
	signal_handler_connect(globalHandler, "source_create", onSourceCreated, this);
	signal_handler_connect(globalHandler, "source_remove", onSourceRemoved, this);
}

void VTOAudioControl::disconnectSignals()
{
	// After a shutdown or restart of libobs the stored handler is stale, so it is used only while
	// it is still the current one and otherwise just forgotten.
	if (globalHandler && obs_initialized() && obs_get_signal_handler() == globalHandler) {
		signal_handler_disconnect(globalHandler, "source_create", onSourceCreated, this);
		signal_handler_disconnect(globalHandler, "source_remove", onSourceRemoved, this);
		// Sources made later must find no mute connection of an earlier run.
		for (const OBSSource &source : audio_sources())
			signal_handler_disconnect(obs_source_get_signal_handler(source), "mute", onSourceMute, this);
	}
	globalHandler = nullptr;
}

void VTOAudioControl::setAllMuted(bool muted)
{
	if (muted)
		muteAll();
	else
		unmuteAll();
}

void VTOAudioControl::toggleAllMuted()
{
	// The state before the toggle, which is why the log says "unchecked" when it was on.
	const bool on = isAllMuted();
	if (on)
		unmuteAll();
	else
		muteAll();
	log_info(false, "audio-mixer", __FILE__, __LINE__, "All Mute Control: %s", on ? "unchecked" : "checked");
}

void VTOAudioControl::updateMasterControl(bool on)
{
	// Changes the switch and what shows it, but no source; callers mute or unmute those
	// themselves.
	allMuted = on ? 1 : 0;
	// Under a plain QApplication (a test's) there is no studio to ask.
	OBSBasic *main = main_window();
	if (auto *dock = main ? main->findChild<VTODock *>(QStringLiteral("mixerDock")) : nullptr) {
		for (QToolButton *button : dock->titleWidget()->getButtons()) {
			if (button->objectName() != QLatin1String("audioMasterControl"))
				continue;
			button->setToolTip(lookup_text(on ? "Basic.Main.UnmuteAllAudio" : "Basic.Main.MuteAllAudio"));
			vto_flush_style(button, "muteAllAudio", on);
			break;
		}
	}
	if (OBSFrontendCallbacks *api = main ? main->Api() : nullptr)
		api->dispatchHostEvent(k_mute_all_event, {on});
}

void VTOAudioControl::muteAll()
{
	// The mute reports queued by the loop find the switch on, so VolumeMuted() does not overwrite
	// the states saved here with "muted".
	updateMasterControl(true);
	for (const OBSSource &source : audio_sources()) {
		// Has to come before the mute below, after which the old state could no longer be read.
		set_previous_muted(source, obs_source_muted(source));
		obs_source_set_muted(source, true);
	}
}

void VTOAudioControl::unmuteAll()
{
	updateMasterControl(false);
	// Counted before the loop, which may clear the saved states it is based on.
	const AudioMuteCount r = countPreviousMuted();
	for (const OBSSource &source : audio_sources()) {
		// If all counted sources had been muted before, restoring them would leave everything
		// silent, so all are unmuted. With a microphone muted before and the desktop sound not,
		// only the desktop sound comes back.
		if (r.allMuted) {
			set_previous_muted(source, false);
			obs_source_set_muted(source, false);
		} else {
			obs_source_set_muted(source, previous_muted(source));
		}
	}
}

// The exclusions answer how things stand without a source that libobs may still list while it is
// going away.
AudioMuteCount VTOAudioControl::countAudioSources(obs_source_t *excludeItemSource, obs_source_t *excludeSource) const
{
	return count_sources(excludeItemSource, excludeSource,
			     [](obs_source_t *source) { return !obs_source_muted(source); });
}

AudioMuteCount VTOAudioControl::countPreviousMuted() const
{
	return count_sources(nullptr, nullptr, [](obs_source_t *source) { return !previous_muted(source); });
}

void VTOAudioControl::VolumeMuted(const QString &sourceName, bool muted)
{
	if (vto_get_app_exiting())
		return;
	// The report was queued with a name only; a source removed or renamed since is not found, and
	// the report is dropped.
	OBSSourceAutoRelease source = obs_get_source_by_name(sourceName.toUtf8().constData());
	if (!source)
		return;
	if (muted) {
		// With the switch on, a mute may come from the switch itself and must not replace the
		// saved state.
		if (!isAllMuted())
			set_previous_muted(source, true);
		// Muting the last audible source by hand turns the switch on.
		const AudioMuteCount r = countAudioSources(nullptr, nullptr);
		if (r.count > 0 && r.allMuted)
			updateMasterControl(true);
	} else {
		// One audible source is enough to turn the switch off; the others keep their mute.
		updateMasterControl(false);
		set_previous_muted(source, false);
	}
}

bool VTOAudioControl::loadAllMuted(obs_data_t *collection)
{
	// -1 stands for "not known", as opposed to a stored on or off. The result tells
	// applyAllMuted() whether the collection held a value.
	allMuted = -1;
	if (!collection || !obs_data_has_user_value(collection, "all_muted"))
		return false;
	allMuted = obs_data_get_bool(collection, "all_muted") ? 1 : 0;
	return true;
}

void VTOAudioControl::applyAllMuted(obs_data_t *collection, bool loaded)
{
	if (!collection)
		return;
	if (loaded) {
		updateMasterControl(obs_data_get_bool(collection, "all_muted"));
		return;
	}
	// A collection without a stored value gets one from its sources; with none to count, that is
	// off.
	const AudioMuteCount r = countAudioSources(nullptr, nullptr);
	const bool on = r.count > 0 && r.allMuted;
	obs_data_set_bool(collection, "all_muted", on);
	updateMasterControl(on);
}

void VTOAudioControl::checkAllMuted()
{
	const AudioMuteCount r = countAudioSources(nullptr, nullptr);
	// Can turn the switch on but never off.
	if (r.count > 0 && r.allMuted)
		updateMasterControl(true);
}

void VTOAudioControl::muteNewSource(obs_source_t *source)
{
	if (!source || !isAllMuted())
		return;
	// Saved as not muted, so the new source becomes audible once mute-all goes off.
	set_previous_muted(source, false);
	obs_source_set_muted(source, true);
}

void VTOAudioControl::onAudioSourceDeactivated(obs_source_t *source)
{
	if (!source || !is_device(source))
		return;
	const AudioMuteCount r = countAudioSources(nullptr, source);
	// With no other source left there is nothing to judge by, and the switch stays as it is.
	if (r.count > 0)
		updateMasterControl(r.allMuted);
}

void VTOAudioControl::onSceneRemoved(obs_source_t *)
{
	// Each check walks every source: a collection's scenes removed in one
	// go are checked once, after the last.
	if (sceneCheckQueued)
		return;
	sceneCheckQueued = true;
	QMetaObject::invokeMethod(
		this,
		[this] {
			// Cleared before the check, so a removal reported during it can queue another one.
			sceneCheckQueued = false;
			checkAllMuted();
		},
		Qt::QueuedConnection);
}

void VTOAudioControl::onSceneItemRemoved(obs_sceneitem_t *item)
{
	obs_source_t *source = obs_sceneitem_get_source(item);
	if (!has_audio(source))
		return;
	// Skips all items that show this source, not just the one removed.
	const AudioMuteCount r = countAudioSources(source, nullptr);
	if (r.count > 0 && r.allMuted)
		updateMasterControl(true);
}

void VTOAudioControl::onSceneItemVisibleChanged(obs_sceneitem_t *item, bool visible)
{
	obs_source_t *source = obs_sceneitem_get_source(item);
	if (!has_audio(source) || !obs_source_audio_active(source))
		return;
	if (visible) {
		if (isAllMuted()) {
			obs_source_set_muted(source, true);
			set_previous_muted(source, true);
		}
		// The source's strip follows its "mute" signal by itself.
		return;
	}
	// Hidden items do not count, so hiding the only audible one turns the switch on.
	const AudioMuteCount r = countAudioSources(nullptr, nullptr);
	if (r.count > 0)
		updateMasterControl(r.allMuted);
}

void VTOAudioControl::initSourceMute(const OBSSource &source)
{
	OBSDataAutoRelease priv = obs_source_get_private_settings(source);
	// A source that brings a saved state keeps it.
	if (obs_data_has_user_value(priv, k_previous))
		return;
	// No state is saved here; it then reads as not muted, so unmuteAll() can let the source sound.
	if (isAllMuted()) {
		obs_source_set_muted(source, true);
		return;
	}
	obs_data_set_bool(priv, k_previous, obs_source_muted(source));
}

void VTOAudioControl::onSourceCreated(void *data, calldata_t *params)
{
	auto *self = static_cast<VTOAudioControl *>(data);
	auto *created = static_cast<obs_source_t *>(calldata_ptr(params, "source"));
	if (!self || !has_audio(created))
		return;
	// libobs data has no lock: "previous_muted" is only touched on the UI
	// thread. The mute itself cannot wait for it.
	if (self->isAllMuted())
		obs_source_set_muted(created, true);
	// Connected after the mute above, so that one is not reported to VolumeMuted().
	signal_handler_connect(obs_source_get_signal_handler(created), "mute", onSourceMute, self);
	// Holds a reference, so the source outlives the wait for the queued call.
	OBSSource source = created;
	if (QThread::currentThread() == self->thread())
		self->initSourceMute(source);
	else
		QMetaObject::invokeMethod(
			self, [self, source] { self->initSourceMute(source); }, Qt::QueuedConnection);
}

void VTOAudioControl::onSourceRemoved(void *data, calldata_t *params)
{
	auto *self = static_cast<VTOAudioControl *>(data);
	auto *source = static_cast<obs_source_t *>(calldata_ptr(params, "source"));
	if (!self || !has_audio(source))
		return;
	signal_handler_disconnect(obs_source_get_signal_handler(source), "mute", onSourceMute, self);
}

void VTOAudioControl::onSourceMute(void *data, calldata_t *params)
{
	auto *self = static_cast<VTOAudioControl *>(data);
	auto *source = static_cast<obs_source_t *>(calldata_ptr(params, "source"));
	if (!self || !source)
		return;
	// Name and flag are copied out, since the signal's parameters are valid only during this call.
	const QString name = QString::fromUtf8(obs_source_get_name(source));
	const bool muted = calldata_bool(params, "muted");
	QMetaObject::invokeMethod(
		self, [self, name, muted] { self->VolumeMuted(name, muted); }, Qt::QueuedConnection);
}
