// The operations of the C front-end API.
#include "RUZOriravAPI.h"

#include "RUZOriravAPI-window.h"
#include "obs-app.hpp"
#include "scene-list-view.hpp"
#include "scene/VTOSceneDataManager.h"
#include "window-basic-main.hpp"

#include <QComboBox>
#include <QCoreApplication>
#include <QSpinBox>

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
