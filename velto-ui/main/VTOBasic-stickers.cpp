// Stickers picked in the side-bar windows become scene sources, each added
// with an undo entry; a Giphy sticker made without its file fetches it.

#include "VTOBasic.h"

#include "giphy/GiphyDownloader.h"
#include "locale.hpp"
#include "log/action-log.hpp"
#include "log/log-wrappers.hpp"
#include "sticker/VTOStickerDataHandler.h"

#include <host-api/analog.h>
#include <libjournal/journal.h>
#include <libobs-vto/private-data.h>
#include <obs-compat/obs-compat.h>

#include <QTimer>

#include <memory>

namespace {

constexpr const char *k_gif_id = "velto_sticker_source";
constexpr const char *k_reaction_id = "velto_sticker_reaction";

// Fits the item inside the canvas, centred; false while the source has no size.
bool fit_sticker_item(obs_sceneitem_t *item)
{
	obs_video_info ovi = {};
	if (!obs_get_video_info(&ovi) || ovi.base_width == 0 || ovi.base_height == 0)
		return true;
	obs_source_t *source = obs_sceneitem_get_source(item);
	const double w = obs_source_get_width(source);
	const double h = obs_source_get_height(source);
	if (w < 0.000001 || h < 0.000001)
		return false;
	const double cw = ovi.base_width, ch = ovi.base_height;
	const float scale = float(w / h > cw / ch ? cw / w : ch / h);
	obs_transform_info info = {};
	info.pos = {float(cw * 0.5), float(ch * 0.5)};
	info.rot = 0.0f;
	info.scale = {scale, scale};
	info.alignment = OBS_ALIGN_CENTER;
	info.bounds_type = OBS_BOUNDS_NONE;
	info.bounds_alignment = OBS_ALIGN_CENTER;
	obs_sceneitem_set_info2(item, &info);
	return true;
}

// True when the item has the transform libobs gives a new item.
bool has_default_transform(obs_sceneitem_t *item)
{
	obs_transform_info info = {};
	obs_sceneitem_get_info2(item, &info);
	return info.pos.x == 0.0f && info.pos.y == 0.0f && info.scale.x == 1.0f && info.scale.y == 1.0f &&
	       info.rot == 0.0f && info.bounds_type == OBS_BOUNDS_NONE;
}

obs_sceneitem_t *add_item_locked(obs_scene_t *scene, obs_source_t *source, bool fit, bool *fitted = nullptr)
{
	struct Add {
		obs_source_t *source;
		bool fit;
		obs_sceneitem_t *item = nullptr;
		bool fitted = false;
	} add{source, fit};
	obs_enter_graphics();
	obs_scene_atomic_update(
		scene,
		[](void *data, obs_scene_t *target) {
			auto *a = static_cast<Add *>(data);
			a->item = obs_scene_add(target, a->source);
			obs_sceneitem_set_visible(a->item, true);
			if (a->fit)
				a->fitted = fit_sticker_item(a->item);
		},
		&add);
	obs_leave_graphics();
	if (fitted)
		*fitted = add.fitted;
	return add.item;
}

obs_sceneitem_t *item_of(obs_scene_t *scene, obs_source_t *source)
{
	return scene && source ? obs_scene_find_source(scene, obs_source_get_name(source)) : nullptr;
}

GiphyData giphy_data_from_source(obs_source_t *source)
{
	OBSDataAutoRelease s = obs_source_get_settings(source);
	GiphyData data;
	data.id = QString::fromUtf8(obs_data_get_string(s, "id"));
	data.type = QString::fromUtf8(obs_data_get_string(s, "type"));
	data.title = QString::fromUtf8(obs_data_get_string(s, "title"));
	data.rating = QString::fromUtf8(obs_data_get_string(s, "rating"));
	data.previewSize = QSize(int(obs_data_get_int(s, "preview_width")), int(obs_data_get_int(s, "preview_height")));
	data.originalSize =
		QSize(int(obs_data_get_int(s, "original_width")), int(obs_data_get_int(s, "original_height")));
	data.previewUrl = QString::fromUtf8(obs_data_get_string(s, "preview_url"));
	data.originalUrl = QString::fromUtf8(obs_data_get_string(s, "original_url"));
	return data;
}

} // namespace

bool VTOBasic::AddGiphyStickerSource(const QString &file, const GiphyData &giphyData, OBSSource &sourceOut)
{
	OBSSceneAutoRelease scene = GetCurrentScene();
	if (!scene || file.isEmpty())
		return false;
	OBSSource source;
	if (!CreateSource(k_gif_id, source))
		return false;
	sourceOut = source;
	send_action_log_text(k_gif_id, "addEvent", k_gif_id);
	send_action_log(ActionLogEvent(QStringLiteral("button"), QStringLiteral("source"), QStringLiteral("confirmed"),
				       source_icon_type_name(k_gif_id)));
	send_source_content_log(k_gif_id, "stickerId", giphyData.originalUrl.toUtf8().constData());

	OBSDataAutoRelease settings = obs_source_get_settings(source);
	obs_data_set_string(settings, "file", file.toUtf8().constData());
	obs_data_set_string(settings, "id", giphyData.id.toUtf8().constData());
	obs_data_set_string(settings, "type", giphyData.type.toUtf8().constData());
	obs_data_set_string(settings, "title", giphyData.title.toUtf8().constData());
	obs_data_set_string(settings, "rating", giphyData.rating.toUtf8().constData());
	obs_data_set_int(settings, "preview_width", giphyData.previewSize.width());
	obs_data_set_int(settings, "preview_height", giphyData.previewSize.height());
	obs_data_set_int(settings, "original_width", giphyData.originalSize.width());
	obs_data_set_int(settings, "original_height", giphyData.originalSize.height());
	obs_data_set_string(settings, "preview_url", giphyData.previewUrl.toUtf8().constData());
	obs_data_set_string(settings, "original_url", giphyData.originalUrl.toUtf8().constData());
	obs_source_update(source, settings);

	add_item_locked(scene, source, false);
	OnSourceCreated(k_gif_id);
	monitorIfDefault(source);
	return true;
}

bool VTOBasic::AddVELTOStickerSource(const StickerHandleResult &data, OBSSource &sourceOut)
{
	OBSSceneAutoRelease scene = GetCurrentScene();
	if (!scene)
		return false;
	OBSDataAutoRelease creation = obs_data_create();
	obs_data_set_bool(creation, "loop", true);
	OBSSource source;
	if (!CreateSource(k_reaction_id, source, creation))
		return false;
	sourceOut = source;

	OBSDataAutoRelease priv = obs_source_get_private_settings(source);
	obs_data_set_string(priv, "landscapeVideo", data.landscapeVideo.toUtf8().constData());
	obs_data_set_string(priv, "landscapeImage", data.landscapeImage.toUtf8().constData());
	obs_data_set_string(priv, "portraitVideo", data.portraitVideo.toUtf8().constData());
	obs_data_set_string(priv, "portraitImage", data.portraitImage.toUtf8().constData());
	obs_data_set_string(priv, "resourceId", data.id.toUtf8().constData());
	obs_data_set_string(priv, "resourceUrl", data.resourceUrl.toUtf8().constData());
	obs_data_set_string(priv, "category", data.groupId.toUtf8().constData());
	obs_data_set_int(priv, "version", data.version);
	vto_source_set_private_data(source, creation);

	send_action_log_text(k_reaction_id, "addEvent", k_reaction_id);
	const QVariantMap detail{{QStringLiteral("categoryId"), data.groupId}, {QStringLiteral("stickerId"), data.id}};
	send_action_log(ActionLogEvent(QStringLiteral("button"), QStringLiteral("source"), QStringLiteral("confirmed"),
				       source_icon_type_name(k_reaction_id)));
	vto_send_analog(ANALOG_SOURCE, {{QStringLiteral("sourceType"), source_icon_type_name(k_reaction_id)},
					{QStringLiteral("detail"), detail}});
	OnSourceCreated(k_reaction_id);
	send_source_content_logs(k_reaction_id,
				 {{"stickerId", data.id.toStdString()}, {"category", data.groupId.toStdString()}});

	bool fitted = false;
	obs_sceneitem_t *item = add_item_locked(scene, source, true, &fitted);
	// The sticker reads its files on the next video tick: until then it has
	// no size, and it is fitted once it has, unless the user moved it.
	if (!fitted && item && !(data.landscapeVideo.isEmpty() && data.portraitVideo.isEmpty()))
		fitStickerWhenSized(OBSSceneItem(item), 0);
	monitorIfDefault(source);
	send_action_log(ActionLogEvent(QStringLiteral("button"), QStringLiteral("VELTO Sticker"),
				       QStringLiteral("confirmed"), data.id));
	return true;
}

void VTOBasic::fitStickerWhenSized(OBSSceneItem item, int attempt)
{
	constexpr int k_attempts = 60;
	constexpr int k_interval_ms = 50;
	QTimer::singleShot(k_interval_ms, this, [this, item, attempt] {
		if (!obs_sceneitem_get_scene(item) || !has_default_transform(item))
			return;
		if (fit_sticker_item(item))
			return;
		if (attempt + 1 < k_attempts)
			fitStickerWhenSized(item, attempt + 1);
	});
}

// The undo entry of an added sticker. It finds the sticker again by its
// UUID, not by its name: the user may have renamed it, or made another
// source of that name, since.
void VTOBasic::pushStickerUndo(obs_source_t *source, const char *id, std::function<bool(OBSSource &)> add)
{
	OBSSceneAutoRelease scene = GetCurrentScene();
	const std::string sceneUuid = obs_source_get_uuid(obs_scene_get_source(scene));
	obs_sceneitem_t *item = item_of(scene, source);
	const int64_t itemId = item ? obs_sceneitem_get_id(item) : 0;
	const QString name = QString::fromUtf8(obs_source_get_name(source));
	auto uuid = std::make_shared<std::string>(obs_source_get_uuid(source));

	OBSDataAutoRelease redoData = obs_data_create();
	obs_data_set_string(redoData, "id", id);
	obs_data_set_int(redoData, "item_id", itemId);
	obs_data_set_string(redoData, "name", name.toUtf8().constData());
	obs_data_set_bool(redoData, "visible", true);

	auto makeCurrent = [this, sceneUuid] {
		OBSSourceAutoRelease sceneSource = obs_get_source_by_uuid(sceneUuid.c_str());
		if (sceneSource)
			SetCurrentScene(sceneSource.Get(), true);
	};
	auto undo = [uuid, sceneUuid, itemId, makeCurrent](const std::string &) {
		OBSSourceAutoRelease sticker = obs_get_source_by_uuid(uuid->c_str());
		if (!sticker)
			return;
		// Its item goes at once, not when the scene next draws.
		OBSSourceAutoRelease sceneSource = obs_get_source_by_uuid(sceneUuid.c_str());
		obs_sceneitem_t *item = obs_scene_find_sceneitem_by_id(obs_scene_from_source(sceneSource), itemId);
		if (item && obs_sceneitem_get_source(item) == sticker.Get())
			obs_sceneitem_remove(item);
		obs_source_remove(sticker);
		makeCurrent();
	};
	auto redo = [this, uuid, add, makeCurrent](const std::string &data) {
		makeCurrent();
		OBSDataAutoRelease recorded = obs_data_create_from_json(data.c_str());
		OBSSource again;
		if (!add(again) || !again)
			return;
		*uuid = obs_source_get_uuid(again);
		OBSSceneAutoRelease now = GetCurrentScene();
		if (obs_sceneitem_t *added = item_of(now, again))
			obs_sceneitem_set_id(added, obs_data_get_int(recorded, "item_id"));
	};
	UndoStack().add_action(lookup_text("Undo.Add").arg(name), undo, redo, name.toStdString(),
			       obs_data_get_json(redoData), false);
}

void VTOBasic::OnStickerApply(const QString &fileName, const GiphyData &taskData)
{
	OBSSource source;
	if (!AddGiphyStickerSource(fileName, taskData, source) || !source)
		return;
	pushStickerUndo(source, k_gif_id, [this, fileName, taskData](OBSSource &out) {
		return AddGiphyStickerSource(fileName, taskData, out);
	});
}

void VTOBasic::OnVELTOStickerApplied(const StickerHandleResult &stickerData)
{
	const QByteArray control =
		QStringLiteral("User apply velto sticker: '%1/%2'").arg(stickerData.groupId, stickerData.id).toUtf8();
	vto_ui_step(false, "main/velto-sticker", control.constData(), "Click", __FILE__, __LINE__);
	OBSSource source;
	if (!AddVELTOStickerSource(stickerData, source) || !source)
		return;
	pushStickerUndo(source, k_reaction_id,
			[this, stickerData](OBSSource &out) { return AddVELTOStickerSource(stickerData, out); });
}

bool VTOBasic::CheckStickerSource()
{
	return VTOStickerDataHandler::CheckStickerSource();
}

void VTOBasic::CreateStickerDownloader(obs_source_t *source)
{
	const char *id = source ? obs_source_get_uuid(source) : nullptr;
	const std::string uuid = id ? id : "";
	if (uuid.empty() || stickerDownloads.count(uuid))
		return;
	stickerDownloads.emplace(uuid, OBSGetWeakRef(source));
	const GiphyData data = giphy_data_from_source(source);
	if (data.originalSize.isEmpty())
		return;
	DownloadTaskData task;
	task.uniqueId = data.id;
	task.url = data.originalUrl;
	task.imageType = 1;
	task.imageSize = data.originalSize;
	task.owner = this;
	task.extraData = QString::fromStdString(uuid);
	GiphyDownloader *downloader = GiphyDownloader::instance();
	if (!downloader->IsStarted())
		downloader->Start();
	downloader->PostExcuteTask(task);
}

void VTOBasic::OnStickerDownloadCallback(const TaskResponData &responData)
{
	if (responData.taskData.owner != this)
		return;
	const auto it = stickerDownloads.find(responData.taskData.extraData.toString().toStdString());
	if (it == stickerDownloads.end())
		return;
	// A source removed meanwhile takes nothing, nor does another in its place.
	OBSSource source = OBSGetStrongRef(it->second);
	stickerDownloads.erase(it);
	if (!source || responData.filePath.isEmpty())
		return;
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	obs_data_set_string(settings, "file", responData.filePath.toUtf8().constData());
	obs_source_update(source, settings);
}
