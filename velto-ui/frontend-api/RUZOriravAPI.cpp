#include "RUZOriravAPI.h"

#include "obs-app.hpp"
#include "scene/VTOSceneDataManager.h"
#include "window-basic-main.hpp"

#include <obs-host-api/obs-host-api.h>

#include "scene-list-view.hpp"

#include <QComboBox>
#include <QCoreApplication>
#include <QSpinBox>
#include <QThread>

#include <algorithm>
#include <type_traits>

namespace {

bool passes_while_deferred(obs_frontend_event event)
{
	return event == OBS_FRONTEND_EVENT_EXIT || event == OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP;
}

} // namespace

RUZOriravAPI::RUZOriravAPI(OBSBasic *main) : main(main), windowThread(main ? main->thread() : nullptr) {}

template<typename R, typename Call> R RUZOriravAPI::withWindow(Call &&call)
{
	// The window is destroyed on its own thread, so no lock is needed there.
	if (QThread::currentThread() == windowThread) {
		OBSBasic *window = main.load();
		return window ? call(window) : R();
	}
	std::shared_lock lock(windowMutex);
	OBSBasic *window = main.load();
	return window ? call(window) : R();
}

template<typename R, typename Call> R RUZOriravAPI::onWindowThread(Call &&call)
{
	if (QThread::currentThread() == windowThread)
		return withWindow<R>(call);
	QCoreApplication *app = QCoreApplication::instance();
	if (!app || app->thread() != windowThread)
		return R();
	if constexpr (std::is_void_v<R>) {
		QMetaObject::invokeMethod(
			app, [&] { withWindow<void>(call); }, Qt::BlockingQueuedConnection);
	} else {
		R result{};
		QMetaObject::invokeMethod(
			app, [&] { result = withWindow<R>(call); }, Qt::BlockingQueuedConnection);
		return result;
	}
}

void RUZOriravAPI::detachWindow()
{
	std::unique_lock lock(windowMutex);
	main.store(nullptr);
}

void RUZOriravAPI::dispatchEvent(obs_frontend_event event)
{
	// The deferral counter lives on the window's thread; so do the listeners.
	if (QThread::currentThread() != windowThread) {
		const bool posted = withWindow<bool>([this, event](OBSBasic *window) {
			QMetaObject::invokeMethod(
				window, [this, event] { dispatchEvent(event); }, Qt::QueuedConnection);
			return true;
		});
		if (!posted)
			obs_host_dispatch_event(event);
		return;
	}
	OBSBasic *window = main.load();
	if (window && window->IsSaveDeferred() && !passes_while_deferred(event))
		return;
	obs_host_dispatch_event(event);
}

void RUZOriravAPI::onSave(obs_data_t *modules)
{
	obs_host_dispatch_save(modules, true);
}

void RUZOriravAPI::onPreload(obs_data_t *modules)
{
	obs_host_dispatch_preload(modules);
}

void RUZOriravAPI::onLoad(obs_data_t *modules)
{
	obs_host_dispatch_save(modules, false);
}

void RUZOriravAPI::vto_frontend_add_event_callback(vto_host_event_cb callback, void *param)
{
	if (!callback)
		return;
	std::lock_guard lock(mutex);
	pendingHostAdditions.push_back({callback, param});
}

void RUZOriravAPI::vto_frontend_remove_event_callback(vto_host_event_cb callback, void *param)
{
	const HostEventCallback pair{callback, param};
	std::lock_guard lock(mutex);
	// An addition made before the removal never takes effect.
	std::erase(pendingHostAdditions, pair);
	if (std::find(pendingHostRemovals.begin(), pendingHostRemovals.end(), pair) == pendingHostRemovals.end())
		pendingHostRemovals.push_back(pair);
}

void RUZOriravAPI::vto_on_frontend_event(vto_frontend_event event, const QList<QVariant> &parameters)
{
	dispatchHostEvent(event, parameters);
}

void RUZOriravAPI::applyPendingHostEventChanges()
{
	for (const HostEventCallback &removed : pendingHostRemovals)
		std::erase_if(hostEventCallbacks,
			      [&](const ActiveHostEventCallback &entry) { return entry.pair == removed; });
	pendingHostRemovals.clear();
	for (const HostEventCallback &added : pendingHostAdditions)
		hostEventCallbacks.push_back({nextId++, added});
	pendingHostAdditions.clear();
}

void RUZOriravAPI::dispatchHostEvent(int event, const QVariantList &arguments)
{
	{
		std::lock_guard lock(mutex);
		applyPendingHostEventChanges();
	}
	// Callbacks run without the lock: they may add, remove and raise events.
	uint64_t last = 0;
	for (;;) {
		HostEventCallback next{};
		{
			std::lock_guard lock(mutex);
			auto it = std::upper_bound(
				hostEventCallbacks.begin(), hostEventCallbacks.end(), last,
				[](uint64_t id, const ActiveHostEventCallback &entry) { return id < entry.id; });
			while (it != hostEventCallbacks.end() &&
			       std::find(pendingHostRemovals.begin(), pendingHostRemovals.end(), it->pair) !=
				       pendingHostRemovals.end())
				++it;
			if (it == hostEventCallbacks.end())
				break;
			last = it->id;
			next = it->pair;
		}
		next.callback(event, arguments, next.param);
	}
	std::lock_guard lock(mutex);
	applyPendingHostEventChanges();
}

void *RUZOriravAPI::obs_frontend_get_main_window()
{
	return main.load();
}

void *RUZOriravAPI::obs_frontend_get_main_window_handle()
{
	return withWindow<void *>([](OBSBasic *window) { return reinterpret_cast<void *>(window->winId()); });
}

std::vector<obs_source_t *> RUZOriravAPI::obs_frontend_get_scenes()
{
	return withWindow<std::vector<obs_source_t *>>([](OBSBasic *) {
		// Borrowed, as the table hands them out: the scene list still holds
		// each one when the library takes the caller's references.
		std::vector<obs_source_t *> scenes;
		for (const OBSSource &source : VTOSceneDataManager::instance()->sceneSources())
			scenes.push_back(source.Get());
		return scenes;
	});
}

obs_source_t *RUZOriravAPI::obs_frontend_get_current_scene()
{
	return withWindow<obs_source_t *>([](OBSBasic *window) -> obs_source_t * {
		// A new reference, handed on to the caller: a borrowed pointer could
		// be freed by another thread before anyone took a reference to it.
		OBSSceneAutoRelease scene = window->GetCurrentScene();
		obs_source_t *source = obs_scene_get_source(scene);
		return source ? obs_source_get_ref(source) : nullptr;
	});
}

void RUZOriravAPI::obs_frontend_set_current_scene(obs_source_t *scene)
{
	OBSSource held = scene;
	onWindowThread<void>([held](OBSBasic *window) {
		if (window->IsPreviewProgramMode())
			QMetaObject::invokeMethod(window, "TransitionToScene", Q_ARG(OBSSource, held));
		else
			QMetaObject::invokeMethod(window, "SetCurrentScene", Q_ARG(OBSSource, held),
						  Q_ARG(bool, false));
	});
}

void RUZOriravAPI::obs_frontend_open_source_filters(obs_source_t *source)
{
	OBSSource held = source;
	// TODO(RUZOriravAPI): the rest of the front-end API's window calls
	onWindowThread<void>(
		[held](OBSBasic *window) { QMetaObject::invokeMethod(window, "OpenFilters", Q_ARG(OBSSource, held)); });
}

std::vector<obs_source_t *> RUZOriravAPI::obs_frontend_get_transitions()
{
	return onWindowThread<std::vector<obs_source_t *>>([](OBSBasic *window) {
		std::vector<obs_source_t *> transitions;
		QComboBox *box = window->TransitionListBox();
		for (int i = 0; box && i < box->count(); ++i)
			if (obs_source_t *transition = box->itemData(i).value<OBSSource>())
				transitions.push_back(transition);
		return transitions;
	});
}

obs_source_t *RUZOriravAPI::obs_frontend_get_current_transition()
{
	return onWindowThread<obs_source_t *>(
		[](OBSBasic *window) -> obs_source_t * { return window->SelectedTransition().Get(); });
}

void RUZOriravAPI::obs_frontend_set_current_transition(obs_source_t *transition)
{
	OBSSource held = transition;
	onWindowThread<void>([held](OBSBasic *window) {
		if (VTOSceneListView *list = window->SceneList())
			list->SetTransition(held);
	});
}

int RUZOriravAPI::obs_frontend_get_transition_duration()
{
	return withWindow<int>([](OBSBasic *window) { return window->GetTransitionDuration(); });
}

void RUZOriravAPI::obs_frontend_set_transition_duration(int duration)
{
	onWindowThread<void>([duration](OBSBasic *window) {
		if (QSpinBox *box = window->TransitionDurationBox())
			QMetaObject::invokeMethod(box, "setValue", Q_ARG(int, duration));
	});
}

// The three below only post to the window's thread from other threads.
void RUZOriravAPI::obs_frontend_save()
{
	withWindow<void>([](OBSBasic *window) { window->SaveProject(); });
}

void RUZOriravAPI::obs_frontend_defer_save_begin()
{
	withWindow<void>([](OBSBasic *window) { window->DeferSaveBegin(); });
}

void RUZOriravAPI::obs_frontend_defer_save_end()
{
	withWindow<void>([](OBSBasic *window) { window->DeferSaveEnd(); });
}

config_t *RUZOriravAPI::obs_frontend_get_global_config()
{
	// Tests run the window under a plain QApplication, which has no configuration.
	auto *app = qobject_cast<OBSApp *>(QCoreApplication::instance());
	return app ? app->GlobalConfig() : nullptr;
}
