// ".overlay" packages: a scene template folder zipped, exchanged between users.

#include "window-basic-main.hpp"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "scene-template-nodes.hpp"

#include <host-api/frontend-callbacks.h>
#include <libassetkit/assetkit.h>
#include <libbasekit/basekit-files.h>
#include <libbasekit/basekit.h>

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

constexpr const char *k_overlay_module = "main/scene-template";

// The frontend's own alert is preferred, and the local message box is used only without frontend
// callbacks. The UTF-8 text is a temporary, so the pointer passed on is good only for the length
// of the call.
void overlay_warning(QWidget *parent, const QString &text)
{
	if (vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks())
		callbacks->vto_alert_warning("importSceneTemplate", text.toUtf8().constData());
	else
		alert_warning(parent, QStringLiteral("importSceneTemplate"), text);
}

// Gives every item of the scene a fresh id and calls itself for a group's inner scene, so nested
// items land in the same map. The keys are plain item pointers without a reference: they mean
// something only while the items live.
void overlay_collect_item_ids(obs_scene_t *scene, QMap<obs_sceneitem_t *, QString> &items)
{
	obs_scene_enum_items(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			auto &ids = *static_cast<QMap<obs_sceneitem_t *, QString> *>(param);
			ids.insert(item, vto_gen_uuid());
			if (obs_sceneitem_is_group(item))
				overlay_collect_item_ids(obs_sceneitem_group_get_scene(item), ids);
			return true;
		},
		&items);
}

} // namespace

bool OBSBasic::importOverlayPackage(const QString &path)
{
	const QString base = QFileInfo(path).baseName();
	// Never the templates root itself, the font folder or an installed
	// template: a package unpacks into a folder of its own.
	const QString target = SceneTemplateNodes::instance().newTemplateFolder(base);
	QString error;
	if (target.isEmpty()) {
		error = QStringLiteral("no folder for the package");
	} else if (!vto::rsm::unzip(path, target, true, &error)) {
		QDir(target).removeRecursively();
	} else {
		error.clear();
	}
	if (target.isEmpty() || !error.isEmpty()) {
		overlay_warning(this, QStringLiteral("unzip %1.overlay file error : %2").arg(base, error));
		return false;
	}
	// The package may hold its files in a subfolder, so the folder with config.json is looked up
	// and can lie below the target. The cleanup further down removes the target, and with it
	// whatever was unpacked.
	const QString directory = vto_find_subdir_contains_spec_file(target, QStringLiteral("config.json"), true);
	const bool installed = installSceneTemplate({0, 0, QString(), directory, base, QString()}, false);
	if (!installed)
		QDir(target).removeRecursively();
	return installed;
}

// Returns false only when another export is running. True means no more than that this one was
// started: its success or failure arrives later through zipFinished.
bool OBSBasic::exportOverlayPackage(const QString &path)
{
	SceneTemplateNodes &manager = SceneTemplateNodes::instance();
	// Its copies and staging folder are the running export's until it reports.
	if (manager.exportRunning()) {
		alert_information(this, lookup_text("Alert.Title"), lookup_text("SceneTemplate.Export.Running"));
		return false;
	}
	manager.beginExport();
	// The handler has to drop its own connection, or the next export would show this alert a
	// second time. The handle exists only once connect() has returned, so handler and function
	// share it through a pointer.
	auto connection = std::make_shared<QMetaObject::Connection>();
	*connection = connect(&manager, &SceneTemplateNodes::zipFinished, this, [this, connection](bool ok) {
		QObject::disconnect(*connection);
		alert_information(this, lookup_text("Alert.Title"),
				  QStringLiteral("Export scene template %1")
					  .arg(ok ? QStringLiteral("success") : QStringLiteral("failed")));
	});

	QMap<QString, QString> scenes;
	QMap<obs_sceneitem_t *, QString> items;
	struct Tables {
		QMap<QString, QString> *scenes;
		QMap<obs_sceneitem_t *, QString> *items;
	} tables{&scenes, &items};
	obs_enum_scenes(
		[](void *param, obs_source_t *source) {
			auto *t = static_cast<Tables *>(param);
			// A group is no scene of its own here; its items get their ids through the scene that
			// contains it. Returning true goes on to the next source.
			if (obs_source_is_group(source))
				return true;
			t->scenes->insert(QString::fromUtf8(obs_source_get_name(source)), vto_gen_uuid());
			overlay_collect_item_ids(obs_scene_from_source(source), *t->items);
			return true;
		},
		&tables);
	manager.setSceneExportIds(scenes);
	manager.setItemExportIds(items);

	const int slash = int(path.lastIndexOf(QLatin1Char('/')));
	const int dot = int(path.lastIndexOf(QLatin1Char('.')));
	const QString folder = path.left(slash + 1);
	// For "/home/a/My.Pack.overlay" slash is 7 and dot is 15, so the folder is "/home/a/" and the
	// name is 7 characters from index 8, "My.Pack". Without a dot after the last slash, -1 takes
	// the rest of the path.
	const QString name = path.mid(slash + 1, dot > slash ? dot - slash - 1 : -1);
	manager.setExportDir(folder);
	manager.setExportName(name);
	OBSDataAutoRelease settings = obs_data_create();
	OBSDataAutoRelease privateSettings = obs_data_create();
	QJsonObject out;
	const bool exported = manager.exportRoot(settings, privateSettings, out);
	if (!exported) {
		const QByteArray text = path.toUtf8();
		log_warn(false, k_overlay_module, __FILE__, __LINE__, "scene template export to %s failed",
			 text.constData());
		// Nothing will zip, not even once the copies already asked for are
		// done: say so through the same alert.
		manager.abandonExport();
		QMetaObject::invokeMethod(
			&manager, [&manager] { emit manager.zipFinished(false); }, Qt::QueuedConnection);
	} else if (manager.noPendingCopies()) {
		// Queued, so zipping begins after this function has returned; the name is captured by
		// value for that reason. While copies are pending, nothing is queued here.
		QMetaObject::invokeMethod(
			&manager, [&manager, name] { manager.startZip(name); }, Qt::QueuedConnection);
	}
	return true;
}
