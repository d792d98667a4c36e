// The operations of the C front-end API. Plug-ins call them from libobs
// threads too: what touches widgets runs on the window's thread, either
// queued (nothing to answer) or with a bounded wait (an answer read there).
#include "app-access.hpp"
#include "frontend-api/RUZOriravAPI.h"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/RUZOriravAPI-window.h"
#include "log/log-wrappers.hpp"
#include "main/VTOOutputHandler.h"
#include "obs-app.hpp"
#include "saved-projector-info.hpp"
#include "scene/VTOSceneDataManager.h"
#include "scene/VTOSceneListView.h"
#include "window-basic-main-outputs.hpp"
#include "window-basic-main.hpp"
#include "window-dock.hpp"

#include <libbasekit/basekit.h>
#include <util/config-file.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMenu>
#include <QSpinBox>
#include <QUuid>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr const char *k_module = "main/frontend-api";

// A null QString covers both a missing global configuration and a name with no value in it, so
// callers see "not set" and "not loaded yet" alike.
QString global_string(const char *section, const char *name)
{
	config_t *global = global_config();
	const char *value = global ? config_get_string(global, section, name) : nullptr;
	return value ? QString::fromUtf8(value) : QString();
}

// Makes an owned copy of the caller's C string, with null read as empty. The operations below call
// it before they queue any work, because the plug-in may free or reuse its buffer as soon as the
// call returns.
QString text_of(const char *text)
{
	return QString::fromUtf8(text ? text : "");
}

void log_not_available(const char *what)
{
	log_info(false, k_module, __FILE__, __LINE__, "%s requested; not available yet", what);
}

// The main canvas's handler, null before the first output reset.
BasicOutputHandler *horizontal_handler(OBSBasic *window)
{
	// The handlers are looked up on each call and not kept, because the answer is null until they
	// exist. Callers have to accept null.
	OBSOutputHandlers *handlers = window->OutputHandler();
	return handlers ? handlers->horizontalHandler() : nullptr;
}

// True only while a recording runs and is not paused. The two flags are separate atomics, so the
// state may change right after the answer; the callers below therefore still check the handler,
// the output and its procedures for null.
bool recording_takes_requests()
{
	const OutputActivityFlags &flags = output_activity();
	return flags.recording.load() && !flags.recordingPaused.load();
}

} // namespace

void *RUZOriravAPI::obs_frontend_get_main_window()
{
	return main.load();
}

void *RUZOriravAPI::obs_frontend_get_main_window_handle()
{
	// winId() makes the native window when there is none yet: widget work.
	return readOnWindowThread<void *>("main window handle",
					  [](OBSBasic *window) { return reinterpret_cast<void *>(window->winId()); });
}

void *RUZOriravAPI::obs_frontend_get_system_tray()
{
	return readOnWindowThread<void *>(
		"system tray", [](OBSBasic *window) { return static_cast<void *>(window->SystemTrayIcon()); });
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
	// During exit the answer is null at once, without a wait on a window thread that may be busy
	// closing.
	if (vto_get_app_exiting())
		return nullptr;
	// In preview/program mode GetCurrentScene() is the scene being previewed, as
	// obs_frontend_get_current_preview_scene shows, so the scene on air has to come from
	// GetProgramSource(). With no program source yet, control falls through and the previewed
	// scene is returned instead.
	if (withWindow<bool>([](OBSBasic *window) { return window->IsPreviewProgramMode(); })) {
		// The program scene is kept on the window's thread.
		OBSSource program = readOnWindowThread<OBSSource>(
			"program scene", [](OBSBasic *window) { return window->GetProgramSource(); });
		// The local OBSSource keeps the source alive while the caller's own reference is taken.
		// The caller must release what it gets.
		if (program)
			return obs_source_get_ref(program);
	}
	return withWindow<obs_source_t *>([](OBSBasic *window) -> obs_source_t * {
		// A new reference, handed on to the caller: a borrowed pointer could
		// be freed by another thread before anyone took a reference to it.
		OBSSceneAutoRelease scene = window->GetCurrentScene();
		// obs_scene_get_source() adds no reference, so the source is only sure to live as long as
		// the scene held above. The caller's reference must be taken before that scene is released
		// at the end of the lambda.
		obs_source_t *source = obs_scene_get_source(scene);
		return source ? obs_source_get_ref(source) : nullptr;
	});
}

void RUZOriravAPI::obs_frontend_set_current_scene(obs_source_t *scene)
{
	// A strong reference, copied into the lambda: the plug-in may release the scene right after
	// this call, before the queued work has run. The other setters and openers that take a source
	// or a scene item hold it in the same way.
	OBSSource held = scene;
	postToWindow([held](OBSBasic *window) {
		// The mode is read when the work runs, not when the plug-in asked. In preview/program mode
		// the scene goes on air through a transition and the preview is left alone; otherwise the
		// current scene is set directly.
		if (window->IsPreviewProgramMode())
			window->TransitionToScene(held);
		else
			window->SetCurrentScene(held, false);
	});
}

std::vector<obs_source_t *> RUZOriravAPI::obs_frontend_get_transitions()
{
	return readOnWindowThread<std::vector<obs_source_t *>>("transitions", [](OBSBasic *window) {
		// The pointers are borrowed from the combo box's items; no reference is added for the
		// caller here. Without a box the list is empty, and an item that carries no source is left
		// out.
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
	// The answer crosses threads as an OBSSource, not as a bare pointer, so the transition cannot
	// be freed between the read and the reference taken for the caller. An empty answer becomes
	// null.
	OBSSource transition = readOnWindowThread<OBSSource>(
		"current transition", [](OBSBasic *window) { return window->SelectedTransition(); });
	return transition ? obs_source_get_ref(transition) : nullptr;
}

void RUZOriravAPI::obs_frontend_set_current_transition(obs_source_t *transition)
{
	// Plug-ins that set it expect it set: the scene list's control takes it,
	// as when the user picks it there.
	OBSSource held = transition;
	postToWindow([held](OBSBasic *window) {
		// If the scene list is not of this type the cast gives null and the request is dropped.
		if (VTOSceneListView *list = qobject_cast<VTOSceneListView *>(window->SceneList()))
			list->SetTransition(held);
	});
}

int RUZOriravAPI::obs_frontend_get_transition_duration()
{
	return readOnWindowThread<int>("transition duration",
				       [](OBSBasic *window) { return window->GetTransitionDuration(); });
}

void RUZOriravAPI::obs_frontend_set_transition_duration(int duration)
{
	postToWindow([duration](OBSBasic *window) {
		// Going through the spin box lets its valueChanged handlers run as for a user's edit.
		// QSpinBox clamps to its own range, so a duration outside it is stored as the nearest
		// limit and not rejected.
		if (QSpinBox *box = window->TransitionDurationBox())
			box->setValue(duration);
	});
}

// There is no transition bar: its three operations do nothing.
void RUZOriravAPI::obs_frontend_release_tbar() {}

int RUZOriravAPI::obs_frontend_get_tbar_position()
{
	return 0;
}

void RUZOriravAPI::obs_frontend_set_tbar_position(int) {}

QStringList RUZOriravAPI::obs_frontend_get_scene_collections()
{
	return readOnWindowThread<QStringList>("scene collections",
					       [](OBSBasic *window) { return window->GetSceneCollections(); });
}

QString RUZOriravAPI::obs_frontend_get_current_scene_collection()
{
	// Read straight from the global configuration, so it needs no trip to the window's thread,
	// unlike the list of collections above.
	return global_string("Basic", "SceneCollection");
}

void RUZOriravAPI::obs_frontend_set_current_scene_collection(const char *collection)
{
	const QString name = text_of(collection);
	postToWindow([name](OBSBasic *window) { window->SetCurrentSceneCollection(name); });
}

bool RUZOriravAPI::obs_frontend_add_scene_collection(const char *name)
{
	const QString text = text_of(name);
	// The text is captured by value, as in the other waiting calls here: the wait is bounded, so
	// the lambda must not depend on locals of a caller that may have stopped waiting.
	return readOnWindowThread<bool>("add scene collection", [text](OBSBasic *window) {
		bool made = false;
		// The connection must be direct, since Qt cannot bring back a return value from a queued
		// call. invokeMethod() is false when no slot matches this name and these argument types
		// exactly; only when it ran does "made" tell whether a collection was added.
		if (!QMetaObject::invokeMethod(window, "AddSceneCollection", Qt::DirectConnection,
					       Q_RETURN_ARG(bool, made), Q_ARG(bool, true), Q_ARG(QWidget *, window),
					       Q_ARG(QString, text), Q_ARG(QString, QString()),
					       Q_ARG(QString, QString())))
			return false;
		return made;
	});
}

QStringList RUZOriravAPI::obs_frontend_get_profiles()
{
	QStringList names;
	ForEachProfile([&names](const char *name, const char *) {
		names << QString::fromUtf8(name);
		return true;
	});
	return names;
}

QString RUZOriravAPI::obs_frontend_get_current_profile()
{
	return global_string("Basic", "Profile");
}

QString RUZOriravAPI::obs_frontend_get_current_profile_path()
{
	// An empty file name asks for the profile's folder itself. A result of zero or less counts as
	// failure and gives a null QString, as when there is no path to report.
	return withWindow<QString>([](OBSBasic *window) {
		char path[512];
		if (window->ProfileFilePath(path, sizeof(path), "") <= 0)
			return QString();
		return QString::fromUtf8(path);
	});
}

void RUZOriravAPI::obs_frontend_set_current_profile(const char *profile)
{
	const QString name = text_of(profile);
	postToWindow([name](OBSBasic *window) {
		// Switching goes through the profile menu, so it takes the same path as a user's choice
		// there. It depends on the menu's object name, on the "file_name" property and on the
		// order of the submenu's entries; changing one of them elsewhere makes this do nothing,
		// without an error.
		auto *menu = window->findChild<QMenu *>("profileMenu");
		if (!menu)
			return;
		for (QAction *action : menu->actions()) {
			// Only entries that stand for a profile carry this property. The test keeps an
			// ordinary command whose text happens to equal the profile's name from being picked.
			if (!action->property("file_name").isValid())
				continue;
			if (action->text() != name)
				continue;
			// A profile's submenu starts with its "Apply" entry.
			QMenu *submenu = action->menu();
			const QList<QAction *> entries = submenu ? submenu->actions() : QList<QAction *>();
			// The signal is emitted directly, where trigger() would do nothing for a disabled
			// entry. A submenu that is missing or empty leaves the profile as it is.
			if (!entries.isEmpty() && entries.first())
				emit entries.first()->triggered(false);
			// The first entry with the name ends the search, whether or not it could be applied.
			return;
		}
	});
}

namespace {

// The window's own slots, by name, so that a window of the studio's layer
// can take them over.
bool invoke_profile_slot(OBSBasic *window, const char *slot, const QString &name)
{
	bool done = false;
	// Called without a return slot, because Qt refuses a call whose requested return type differs
	// from the slot's. The result here says only that the slot was found and called, not that the
	// profile is gone.
	if (std::strcmp(slot, "DeleteProfile") == 0)
		return QMetaObject::invokeMethod(window, slot, Qt::DirectConnection, Q_ARG(QString, name));
	// If the slot cannot be called, "done" keeps its initial false, so a missing slot and a
	// refused name look the same to the caller.
	QMetaObject::invokeMethod(window, slot, Qt::DirectConnection, Q_RETURN_ARG(bool, done), Q_ARG(QString, name));
	return done;
}

} // namespace

// Run on the window's thread; another thread waits for the answer, bounded.
void RUZOriravAPI::obs_frontend_create_profile(const char *name)
{
	const QString text = text_of(name);
	// The operation returns nothing, so the answer is dropped; the wait is there so that the
	// profile normally exists when the plug-in goes on.
	readOnWindowThread<bool>("create profile",
				 [text](OBSBasic *window) { return invoke_profile_slot(window, "NewProfile", text); });
}

void RUZOriravAPI::obs_frontend_duplicate_profile(const char *name)
{
	const QString text = text_of(name);
	readOnWindowThread<bool>("duplicate profile", [text](OBSBasic *window) {
		return invoke_profile_slot(window, "DuplicateProfile", text);
	});
}

void RUZOriravAPI::obs_frontend_delete_profile(const char *profile)
{
	const QString text = text_of(profile);
	readOnWindowThread<bool>("delete profile", [text](OBSBasic *window) {
		return invoke_profile_slot(window, "DeleteProfile", text);
	});
}

// Only while hotkeys work: not while the settings dialog has them off.
void RUZOriravAPI::obs_frontend_streaming_start()
{
	// Hotkeys are checked when the queued work runs, so a settings dialog opened after the
	// plug-in's call still blocks the start. The start is then only asked for by signal;
	// obs_frontend_streaming_active() tells whether it happened.
	postToWindow([](OBSBasic *) {
		OBSApp *app = App();
		if (app && app->HotkeysEnabled())
			emit VTOChannelDataAPI::instance()->toStartBroadcast();
	});
}

void RUZOriravAPI::obs_frontend_streaming_stop()
{
	postToWindow([](OBSBasic *) {
		OBSApp *app = App();
		if (app && app->HotkeysEnabled())
			emit VTOChannelDataAPI::instance()->toStopBroadcast(DualOutputBoth);
	});
}

bool RUZOriravAPI::obs_frontend_streaming_active()
{
	// Either of the two streaming flags is enough: with the first false and the second true the
	// answer is true. The flags are atomics, so this needs neither the window nor a wait.
	const OutputActivityFlags &flags = output_activity();
	return flags.streaming[0].load() || flags.streaming[1].load();
}

void RUZOriravAPI::obs_frontend_recording_start()
{
	postToWindow([](OBSBasic *window) { window->StartRecording(); });
}

void RUZOriravAPI::obs_frontend_recording_stop()
{
	postToWindow([](OBSBasic *window) { window->StopRecording(); });
}

bool RUZOriravAPI::obs_frontend_recording_active()
{
	// Only the recording flag counts here. A caller that has to tell a running recording from a
	// paused one must also ask obs_frontend_recording_paused().
	return output_activity().recording.load();
}

void RUZOriravAPI::obs_frontend_recording_pause(bool pause)
{
	postToWindow([pause](OBSBasic *window) {
		if (pause)
			window->PauseRecording();
		else
			window->UnpauseRecording();
	});
}

bool RUZOriravAPI::obs_frontend_recording_paused()
{
	return output_activity().recordingPaused.load();
}

bool RUZOriravAPI::obs_frontend_recording_split_file()
{
	if (!recording_takes_requests())
		return false;
	return withWindow<bool>([](OBSBasic *window) {
		BasicOutputHandler *handler = horizontal_handler(window);
		obs_output_t *output = handler ? handler->fileOutput.get() : nullptr;
		proc_handler_t *procs = output ? obs_output_get_proc_handler(output) : nullptr;
		if (!procs)
			return false;
		// The call data lives in this stack buffer, so nothing is allocated and no calldata_free()
		// is needed. A fixed buffer cannot grow, so all values passed in or out, names included,
		// must fit in 128 bytes.
		uint8_t stack[128];
		calldata_t data;
		calldata_init_fixed(&data, stack, sizeof(stack));
		// If the output has no such procedure nothing is written to the data, and calldata_bool()
		// then reads the missing value as false, which is the right answer for an output that
		// cannot split.
		proc_handler_call(procs, "split_file", &data);
		return calldata_bool(&data, "split_file_enabled");
	});
}

bool RUZOriravAPI::obs_frontend_recording_add_chapter(const char *name)
{
	if (!recording_takes_requests())
		return false;
	const std::string chapter = name ? name : "";
	return withWindow<bool>([&chapter](OBSBasic *window) {
		BasicOutputHandler *handler = horizontal_handler(window);
		obs_output_t *output = handler ? handler->fileOutput.get() : nullptr;
		proc_handler_t *procs = output ? obs_output_get_proc_handler(output) : nullptr;
		if (!procs)
			return false;
		// Unlike the split above, this data grows on the heap, because a chapter name can have any
		// length. It must be freed after the call on every path that sets a value.
		calldata_t data = {};
		calldata_set_string(&data, "chapter_name", chapter.c_str());
		// True means that the output has an "add_chapter" procedure and that it was called. An
		// output without one gives false. A null name from the plug-in arrives here as an empty
		// string.
		const bool added = proc_handler_call(procs, "add_chapter", &data);
		calldata_free(&data);
		return added;
	});
}

void RUZOriravAPI::obs_frontend_replay_buffer_start()
{
	postToWindow([](OBSBasic *window) { window->StartReplayBuffer(); });
}

void RUZOriravAPI::obs_frontend_replay_buffer_save()
{
	postToWindow([](OBSBasic *window) { window->ReplayBufferSave(); });
}

void RUZOriravAPI::obs_frontend_replay_buffer_stop()
{
	postToWindow([](OBSBasic *window) { window->StopReplayBuffer(); });
}

bool RUZOriravAPI::obs_frontend_replay_buffer_active()
{
	return output_activity().replayBuffer.load();
}

namespace {

// Enables the menu as it finds it, since a new entry in a disabled menu could not be reached. Null
// when the window has no menu of that name, which both callers check.
QMenu *enabled_tools_menu(OBSBasic *window)
{
	auto *tools = window->findChild<QMenu *>("menuTools");
	if (tools)
		tools->setEnabled(true);
	return tools;
}

// One warning text for both ways of adding a dock under a taken name.
void warn_dock_id_used(const QString &id)
{
	log_warn(false, k_module, __FILE__, __LINE__, "Dock id '%s' already used!  Duplicate library?",
		 id.toUtf8().constData());
}

} // namespace

void *RUZOriravAPI::obs_frontend_add_tools_menu_qaction(const char *name)
{
	const QString text = text_of(name);
	// The action belongs to the menu, which is its parent; the plug-in gets a borrowed pointer to
	// connect to and must not delete it. The wait is needed because the pointer is the answer.
	return readOnWindowThread<QAction *>("tools menu action", [text](OBSBasic *window) -> QAction * {
		QMenu *tools = enabled_tools_menu(window);
		return tools ? tools->addAction(text) : nullptr;
	});
}

void RUZOriravAPI::obs_frontend_add_tools_menu_item(const char *name, obs_frontend_cb callback, void *private_data)
{
	const QString text = text_of(name);
	postToWindow([text, callback, private_data](OBSBasic *window) {
		QMenu *tools = enabled_tools_menu(window);
		if (!tools)
			return;
		QAction *action = tools->addAction(text);
		// The action is also the connection's context, so the connection ends with it. The
		// callback runs on the window's thread at each click, which means that both it and
		// private_data must stay valid for as long as the action exists.
		QObject::connect(action, &QAction::triggered, action, [callback, private_data] {
			if (callback)
				callback(private_data);
		});
	});
}

void *RUZOriravAPI::obs_frontend_add_dock(void *dock)
{
	auto *widget = static_cast<QDockWidget *>(dock);
	if (!widget)
		return nullptr;
	return readOnWindowThread<QAction *>("add dock", [widget](OBSBasic *window) {
		// This older call gives no id, so the widget's object name has to serve as one. An empty
		// or taken name is replaced and the dock still added, while the two calls that take an id
		// refuse instead.
		if (widget->objectName().isEmpty() || window->IsDockNameUsed(widget->objectName())) {
			log_warn(false, k_module, __FILE__, __LINE__,
				 "The object name of the added dock is empty or already used, a temporary one will be "
				 "set to avoid conflicts");
			// A fresh UUID without braces plus the suffix: 36 characters and 13 more, 49 in all.
			// It differs on each run, so a layout saved under this name will not find the dock
			// again.
			widget->setObjectName(QUuid::createUuid().toString(QUuid::WithoutBraces) + "_oldExtraDock");
		}
		return window->AddLegacyDockWidget(widget);
	});
}

bool RUZOriravAPI::obs_frontend_add_dock_by_id(const char *id, const char *title, void *widget)
{
	const QString name = text_of(id);
	const QString caption = text_of(title);
	auto *content = static_cast<QWidget *>(widget);
	return readOnWindowThread<bool>("add dock by id", [name, caption, content](OBSBasic *window) {
		// Checked before anything is built, so that on refusal the content widget is untouched and
		// still the caller's. After success it is a child of the new dock and is deleted with it.
		if (window->IsDockNameUsed(name)) {
			warn_dock_id_used(name);
			return false;
		}
		auto *dock = new OBSDockOri(window);
		dock->setWidget(content);
		dock->setWindowTitle(caption);
		// Named before the window takes the dock, since the id is what IsDockNameUsed() and
		// RemoveDockWidget() are given later.
		dock->setObjectName(name);
		window->AddDockWidget(dock, Qt::RightDockWidgetArea);
		// Hidden before it is made floating, so that the new dock does not pop up as a window of
		// its own; it stays hidden until something shows it.
		dock->setVisible(false);
		dock->setFloating(true);
		return true;
	});
}

void RUZOriravAPI::obs_frontend_remove_dock(const char *id)
{
	const QString name = text_of(id);
	postToWindow([name](OBSBasic *window) { window->RemoveDockWidget(name); });
}

bool RUZOriravAPI::obs_frontend_add_custom_qdock(const char *id, void *dock)
{
	const QString name = text_of(id);
	auto *widget = static_cast<QDockWidget *>(dock);
	if (!widget)
		return false;
	return readOnWindowThread<bool>("add custom dock", [name, widget](OBSBasic *window) {
		if (window->IsDockNameUsed(name)) {
			warn_dock_id_used(name);
			return false;
		}
		// The id replaces whatever object name the plug-in gave its dock, but only after the check
		// has passed; a refused dock keeps its own name.
		widget->setObjectName(name);
		window->AddCustomDockWidget(widget);
		return true;
	});
}

obs_output_t *RUZOriravAPI::obs_frontend_get_streaming_output()
{
	OutputSet &outputs = horizontal_output_set();
	std::lock_guard lock(outputs.mutex);
	// Multitrack video would stream through an output of its own here; libobs
	// 29 cannot make one, so the main canvas's stream output is the one. The
	// vertical canvas's stream is never this.
	return outputs.Get(OutputSlot::Stream);
}

obs_output_t *RUZOriravAPI::obs_frontend_get_recording_output()
{
	return horizontal_output_set().Get(OutputSlot::Record);
}

obs_output_t *RUZOriravAPI::obs_frontend_get_replay_buffer_output()
{
	return horizontal_output_set().Get(OutputSlot::ReplayBuffer);
}

config_t *RUZOriravAPI::obs_frontend_get_profile_config()
{
	return withWindow<config_t *>([](OBSBasic *window) { return window->ProfileConfig(); });
}

config_t *RUZOriravAPI::obs_frontend_get_global_config()
{
	return global_config();
}

void RUZOriravAPI::obs_frontend_open_projector(const char *type, int monitor, const char *geometry, const char *name)
{
	SavedProjectorInfo info;
	// The type used when the plug-in passes null or a name not in the table, which is why 2 is not
	// listed there. For example "multiview" gives 4, as case is ignored, and an unknown word
	// leaves 2.
	info.type = 2;
	info.monitor = monitor;
	info.geometry = geometry ? geometry : "";
	info.name = name ? name : "";
	if (type) {
		const QString kind = QString::fromUtf8(type);
		const struct {
			const char *name;
			int type;
		} kinds[] = {{"Source", 0}, {"Scene", 1}, {"StudioProgram", 3}, {"Multiview", 4}};
		for (const auto &known : kinds)
			if (kind.compare(QLatin1String(known.name), Qt::CaseInsensitive) == 0)
				info.type = known.type;
	}
	// The description is captured by value with its own strings. Captures are const inside this
	// lambda while the slot takes a plain pointer, hence the local copy.
	postToWindow([info](OBSBasic *window) {
		// Valid for the whole call, which runs here and now.
		SavedProjectorInfo description = info;
		QMetaObject::invokeMethod(window, "OpenSavedProjector", Qt::DirectConnection,
					  Q_ARG(SavedProjectorInfo *, &description));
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

void RUZOriravAPI::obs_frontend_push_ui_translation(obs_frontend_translate_ui_cb translate)
{
	// The stack of hooks belongs to the application object, not to the window, so this runs on the
	// calling thread without any window access.
	OBSApp *app = App();
	if (!app)
		return;
	// A null hook is kept too, so that the plug-in's pop removes its own push.
	OBSApp::TranslationHook hook;
	// The hook only forwards to the plug-in's function, with key and output in the same order.
	// That function must stay loaded until the hook is popped.
	if (translate)
		hook = [translate](const char *key, const char **out) { return translate(key, out); };
	app->PushTranslationHook(std::move(hook));
}

void RUZOriravAPI::obs_frontend_pop_ui_translation()
{
	// Pop names no hook, so it is up to plug-ins to pair each push with one pop, in reverse order.
	if (OBSApp *app = App())
		app->PopTranslationHook();
}

obs_service_t *RUZOriravAPI::obs_frontend_get_streaming_service()
{
	return withWindow<obs_service_t *>([](OBSBasic *window) { return window->GetService(); });
}

void RUZOriravAPI::obs_frontend_set_streaming_service(obs_service_t *service)
{
	withWindow<void>([service](OBSBasic *window) { window->SetService(service); });
}

void RUZOriravAPI::obs_frontend_save_streaming_service()
{
	withWindow<void>([](OBSBasic *window) { window->SaveService(); });
}

bool RUZOriravAPI::obs_frontend_preview_program_mode_active()
{
	return withWindow<bool>([](OBSBasic *window) { return window->IsPreviewProgramMode(); });
}

void RUZOriravAPI::obs_frontend_set_preview_program_mode(bool enable)
{
	postToWindow([enable](OBSBasic *window) { window->SetPreviewProgramMode(enable); });
}

void RUZOriravAPI::obs_frontend_preview_program_trigger_transition()
{
	postToWindow([](OBSBasic *window) { window->TransitionClicked(); });
}

bool RUZOriravAPI::obs_frontend_preview_enabled()
{
	return readOnWindowThread<bool>("preview enabled", [](OBSBasic *window) { return window->PreviewEnabled(); });
}

void RUZOriravAPI::obs_frontend_set_preview_enabled(bool enable)
{
	postToWindow([enable](OBSBasic *window) {
		// Asking for the state the preview already has does nothing, so the display is not set up
		// again needlessly.
		if (window->PreviewEnabled() != enable)
			window->EnablePreviewDisplay(enable);
	});
}

obs_source_t *RUZOriravAPI::obs_frontend_get_current_preview_scene()
{
	return withWindow<obs_source_t *>([](OBSBasic *window) -> obs_source_t * {
		// Outside preview/program mode there is no separate preview scene and the answer is null.
		// Otherwise the caller gets a reference of its own to release, taken while the scene is
		// still held.
		if (!window->IsPreviewProgramMode())
			return nullptr;
		OBSSceneAutoRelease scene = window->GetCurrentScene();
		obs_source_t *source = obs_scene_get_source(scene);
		return source ? obs_source_get_ref(source) : nullptr;
	});
}

void RUZOriravAPI::obs_frontend_set_current_preview_scene(obs_source_t *scene)
{
	OBSSource held = scene;
	postToWindow([held](OBSBasic *window) {
		// Outside preview/program mode the request is dropped, because SetCurrentScene() would
		// then change the scene that is on air. The mode is the one in force when the queued work
		// runs.
		if (window->IsPreviewProgramMode())
			window->SetCurrentScene(held, false);
	});
}

void RUZOriravAPI::obs_frontend_take_screenshot()
{
	// Tested on the calling thread before anything is queued, so no new screenshot is requested
	// once exit has begun.
	if (vto_get_app_exiting())
		return;
	postToWindow([](OBSBasic *window) { window->Screenshot(); });
}

void RUZOriravAPI::obs_frontend_take_source_screenshot(obs_source_t *source)
{
	if (vto_get_app_exiting())
		return;
	OBSSource held = source;
	postToWindow([held](OBSBasic *window) { window->Screenshot(held); });
}

obs_output_t *RUZOriravAPI::obs_frontend_get_virtualcam_output()
{
	return horizontal_output_set().Get(OutputSlot::VirtualCam);
}

void RUZOriravAPI::obs_frontend_start_virtualcam()
{
	postToWindow([](OBSBasic *window) { window->StartVirtualCam(); });
}

void RUZOriravAPI::obs_frontend_stop_virtualcam()
{
	postToWindow([](OBSBasic *window) { window->StopVirtualCam(); });
}

bool RUZOriravAPI::obs_frontend_virtualcam_active()
{
	return output_activity().virtualCam.load();
}

void RUZOriravAPI::obs_frontend_reset_video()
{
	postToWindow([](OBSBasic *window) { window->ResetVideo(); });
}

void RUZOriravAPI::obs_frontend_open_source_properties(obs_source_t *source)
{
	OBSSource held = source;
	postToWindow([held](OBSBasic *window) { window->OpenSourceProperties(held); });
}

void RUZOriravAPI::obs_frontend_open_source_filters(obs_source_t *source)
{
	OBSSource held = source;
	postToWindow([held](OBSBasic *window) { window->OpenFilters(held); });
}

void RUZOriravAPI::obs_frontend_open_source_interaction(obs_source_t *source)
{
	OBSSource held = source;
	postToWindow([held](OBSBasic *window) { window->OpenInteraction(held); });
}

void RUZOriravAPI::obs_frontend_open_sceneitem_edit_transform(obs_sceneitem_t *item)
{
	OBSSceneItem held = item;
	postToWindow([held](OBSBasic *window) { window->OpenEditTransform(held); });
}

QString RUZOriravAPI::obs_frontend_get_current_record_output_path()
{
	return withWindow<QString>([](OBSBasic *window) {
		const std::string folder = window->GetRecordingPath();
		return folder.empty() ? QString() : QString::fromStdString(folder);
	});
}

const char *RUZOriravAPI::obs_frontend_get_locale_string(const char *string)
{
	const char *text = nullptr;
	OBSApp *app = App();
	// A hit needs all of these: a key, an application, a successful lookup and a non-null text.
	// Otherwise the key itself comes back, so an unknown key shows as its own name and null gives
	// null. The caller must not free the result.
	if (string && app && app->TranslateString(string, &text) && text)
		return text;
	return string;
}

bool RUZOriravAPI::obs_frontend_is_theme_dark()
{
	return false;
}

QString RUZOriravAPI::obs_frontend_get_last_recording()
{
	return withWindow<QString>([](OBSBasic *window) {
		BasicOutputHandler *handler = horizontal_handler(window);
		// With no output handler yet the path is an empty string, the same as when nothing has
		// been recorded.
		return QString::fromStdString(handler ? handler->lastRecordingPath.get() : std::string());
	});
}

QString RUZOriravAPI::obs_frontend_get_last_screenshot()
{
	return readOnWindowThread<QString>("last screenshot", [](OBSBasic *window) {
		return QString::fromStdString(window->LastScreenshotPath());
	});
}

QString RUZOriravAPI::obs_frontend_get_last_replay()
{
	return readOnWindowThread<QString>(
		"last replay", [](OBSBasic *window) { return QString::fromStdString(window->LastReplayPath()); });
}

void RUZOriravAPI::obs_frontend_add_undo_redo_action(const char *name, const undo_redo_cb undo, const undo_redo_cb redo,
						     const char *undo_data, const char *redo_data, bool repeatable)
{
	const QString text = text_of(name);
	const std::string undoData = undo_data ? undo_data : "";
	const std::string redoData = redo_data ? redo_data : "";
	// Everything is captured by value, as the plug-in's strings may be gone when this runs. The
	// function pointers are kept by the undo stack, so they must stay valid for as long as the
	// action can be undone or redone.
	postToWindow([=](OBSBasic *window) {
		window->UndoStack().add_action(
			text,
			[undo](const std::string &data) {
				// Each direction gets its own data back, and the pointer is valid only during the
				// callback. A null callback makes that direction a step without effect.
				if (undo)
					undo(data.c_str());
			},
			[redo](const std::string &data) {
				if (redo)
					redo(data.c_str());
			},
			undoData, redoData, repeatable);
	});
}
