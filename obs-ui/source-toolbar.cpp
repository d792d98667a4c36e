// The undo protocol shared by the context bar's toolbars, and their table.

#include "source-toolbar.hpp"
#include "app-access.hpp"

#include "locale.hpp"
#include "obs-app.hpp"
#include "window-basic-main.hpp"

#include <obs-compat/obs-compat.h>

#include <QApplication>
#include <QPointer>

#include <map>

namespace {

OBSBasic *main_window_of(const QWidget *widget)
{
	for (const QObject *up = widget; up; up = up->parent())
		if (auto *main = qobject_cast<OBSBasic *>(const_cast<QObject *>(up)))
			return main;
	return main_window();
}

// A full copy of the source's settings, tagged with its uuid.
OBSDataAutoRelease settings_snapshot(obs_source_t *source)
{
	OBSDataAutoRelease snapshot = obs_data_create();
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	// The settings are copied into a fresh object, so the tag below never reaches the source's
	// live settings.
	obs_data_apply(snapshot, settings);
	obs_data_set_string(snapshot, "undo_suuid", obs_source_get_uuid(source));
	return snapshot;
}

std::map<std::string, SourceToolbarFactory> &toolbar_table()
{
	// Built on the first call, so a registration made during another unit's static initialisation
	// still finds a table.
	static std::map<std::string, SourceToolbarFactory> table;
	return table;
}

} // namespace

SourceToolbar::SourceToolbar(QWidget *parent, OBSSource source)
	: QWidget(parent), weakSource(OBSGetWeakRef(source)), props(source ? obs_source_properties(source) : nullptr)
{
}

SourceToolbar::~SourceToolbar() = default;

OBSSource SourceToolbar::GetSource() const
{
	return OBSGetStrongRef(weakSource);
}

OBSBasic *SourceToolbar::MainWindow() const
{
	return main_window_of(this);
}

void SourceToolbar::SnapshotSettings(obs_source_t *source)
{
	oldData = settings_snapshot(source);
}

// Closes an edit that SnapshotSettings opened: call that before the change and this after it. The
// pending snapshot is used up at the end, so the next edit needs a new one.
void SourceToolbar::SetUndoProperties(obs_source_t *source, bool repeatable)
{
	if (!oldData) {
		blog(LOG_ERROR, "%s: somehow oldData was null.", "SourceToolbar::SetUndoProperties");
		return;
	}
	OBSBasic *main = main_window_of(this);
	OBSSourceAutoRelease sceneSource =
		main ? obs_source_get_ref(obs_scene_get_source(main->GetCurrentScene())) : nullptr;
	if (!sceneSource)
		return;
	const std::string sceneUuid = obs_source_get_uuid(sceneSource);

	OBSDataAutoRelease after = settings_snapshot(source);
	const std::string undoData = obs_data_get_json(oldData);
	const std::string redoData = obs_data_get_json(after);
	// Equal JSON means the edit changed nothing, and no undo entry is made.
	if (undoData != redoData) {
		// The undo entry can outlive the window, so the callback holds a guarded pointer that
		// turns null with it, and the scene as a uuid to look up again.
		QPointer<OBSBasic> window(main);
		const auto restore = [sceneUuid, window](const std::string &data) {
			OBSDataAutoRelease settings = obs_data_create_from_json(data.c_str());
			OBSSourceAutoRelease changed =
				obs_get_source_by_uuid(obs_data_get_string(settings, "undo_suuid"));
			// The tag only addresses the source: left in, it would be saved
			// with the collection.
			obs_data_erase(settings, "undo_suuid");
			// A reset replaces the settings where an update would merge them: a key the edit added
			// disappears again on undo. This happens even when the window is gone.
			if (changed)
				obs_source_reset_settings(changed, settings);
			if (!window)
				return;
			OBSSourceAutoRelease scene = obs_get_source_by_uuid(sceneUuid.c_str());
			if (scene)
				window->SetCurrentScene(scene.Get(), true);
			window->UpdateContextBarDeferred(false);
		};
		const QString name = lookup_text("Undo.Properties").arg(QString::fromUtf8(obs_source_get_name(source)));
		// One callback serves both directions; only the JSON handed to it differs.
		main->UndoStack().add_action(name, restore, restore, undoData, redoData, repeatable);
	}
	oldData = nullptr;
}

void register_source_toolbar(const std::string &unversionedId, SourceToolbarFactory factory)
{
	// A second registration for the same id replaces the first.
	toolbar_table()[unversionedId] = std::move(factory);
}

void unregister_source_toolbar(const std::string &unversionedId)
{
	toolbar_table().erase(unversionedId);
}

bool has_source_toolbar(const std::string &unversionedId)
{
	return toolbar_table().count(unversionedId) != 0;
}

QWidget *create_source_toolbar(QWidget *host, obs_source_t *source)
{
	const char *id = source ? obs_source_get_unversioned_id(source) : nullptr;
	if (!id)
		return nullptr;
	auto found = toolbar_table().find(id);
	// Calling an empty std::function would throw, so such an entry counts as no toolbar.
	if (found == toolbar_table().end() || !found->second)
		return nullptr;
	return found->second(host, OBSSource(source));
}
