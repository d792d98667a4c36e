// The main window's share of background music: the dock made on demand and
// told of every background-music scene item that is added, removed,
// renamed, selected, shown or hidden, and the scans it asks for.

#include "VTOBasic.h"

#include "music/VTOBackgroundMusicView.h"
#include "scene/VTOSceneDataManager.h"
#include "scene/VTOSceneItemView.h"
#include "source-tree-model.hpp"
#include "source-tree.hpp"
#include "window-basic-properties.hpp"

#include <host-api/window-config.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/private-data.h>
#include <libobs-vto/vertical-canvas.h>

#include <cstring>

namespace {

constexpr const char *k_bgm_id = "velto_bgm_source";

bool isBgmSource(obs_source_t *source)
{
	const char *id = source ? obs_source_get_id(source) : nullptr;
	return id && std::strcmp(id, k_bgm_id) == 0;
}

quint64 valueOf(obs_sceneitem_t *item)
{
	return reinterpret_cast<quint64>(item);
}

VTOBackgroundMusicView *dock(const QPointer<QWidget> &view)
{
	return qobject_cast<VTOBackgroundMusicView *>(view.data());
}

} // namespace

bool VTOBasic::IsBgmSceneItem(obs_sceneitem_t *item)
{
	if (!item)
		return false;
	OBSSourceAutoRelease source = obs_source_get_ref(obs_sceneitem_get_source(item));
	return isBgmSource(source);
}

bool VTOBasic::CollectBgmSceneItem(obs_scene_t *, obs_sceneitem_t *item, void *list)
{
	// Items of the vertical canvas have no music of their own.
	if (vto_is_vertical_sceneitem(item))
		return true;
	if (obs_sceneitem_is_group(item))
		obs_sceneitem_group_enum_items(item, CollectBgmSceneItem, list);
	obs_source_t *source = obs_sceneitem_get_source(item);
	if (isBgmSource(source)) {
		auto *entries = static_cast<BgmSourceVecType *>(list);
		// libobs lists from the bottom: each at the front gives the list's order.
		entries->insert(entries->begin(), {QString::fromUtf8(obs_source_get_name(source)), valueOf(item)});
	}
	return true;
}

BgmSourceVecType VTOBasic::GetCurrentSceneBgmSources()
{
	BgmSourceVecType list;
	OBSSceneAutoRelease scene = GetCurrentScene();
	if (scene)
		obs_scene_enum_items(scene, CollectBgmSceneItem, &list);
	return list;
}

BgmSourceVecType VTOBasic::GetAllSceneBgmSources()
{
	BgmSourceVecType list;
	for (const SceneEntry &entry : VTOSceneDataManager::instance()->getSceneItems()) {
		if (!entry.view)
			continue;
		OBSScene scene = entry.view->getScene();
		if (scene)
			obs_scene_enum_items(scene, CollectBgmSceneItem, &list);
	}
	return list;
}

bool VTOBasic::GetSelectedBgmSource(QString &name, obs_sceneitem_t *&item)
{
	SourceTree *tree = SourceList();
	if (!tree)
		return false;
	for (int row = 0; row < tree->Count(); ++row) {
		OBSSceneItem rowItem = tree->GetStm()->ItemAt(row);
		obs_source_t *source = obs_sceneitem_get_source(rowItem);
		if (!isBgmSource(source) || !obs_sceneitem_selected(rowItem) || !obs_sceneitem_visible(rowItem))
			continue;
		name = QString::fromUtf8(obs_source_get_name(source));
		item = rowItem;
		return true;
	}
	return false;
}

obs_sceneitem_t *VTOBasic::FindBgmSceneItemByName(const QString &name)
{
	for (const auto &[entryName, item] : GetCurrentSceneBgmSources())
		if (entryName == name)
			return reinterpret_cast<obs_sceneitem_t *>(item);
	return nullptr;
}

void VTOBasic::ResetBgmSources()
{
	if (VTOBackgroundMusicView *view = dock(bgmView))
		view->ResetAllSourcesSong();
	// Songs started without the dock (the context bar) stop as well; a
	// window closed without the engine has none.
	if (!obs_initialized())
		return;
	obs_enum_sources(
		[](void *, obs_source_t *source) {
			if (!isBgmSource(source))
				return true;
			const obs_media_state state = obs_source_media_get_state(source);
			if (state == OBS_MEDIA_STATE_STOPPED || state == OBS_MEDIA_STATE_NONE ||
			    state == OBS_MEDIA_STATE_ENDED)
				return true;
			OBSDataAutoRelease message = obs_data_create();
			obs_data_set_string(message, "method", "bgm_play");
			obs_data_set_string(message, "music", "");
			vto_source_set_private_data(source, message);
			obs_source_media_restart(source);
			return true;
		},
		nullptr);
}

void VTOBasic::AddBgmItem(obs_sceneitem_t *item)
{
	VTOBackgroundMusicView *view = dock(bgmView);
	if (!view || !item || vto_is_vertical_sceneitem(item))
		return;
	obs_source_t *source = obs_sceneitem_get_source(item);
	if (isBgmSource(source)) {
		QMetaObject::invokeMethod(view, "AddSourceAndRefresh", Qt::QueuedConnection,
					  Q_ARG(QString, QString::fromUtf8(obs_source_get_name(source))),
					  Q_ARG(qulonglong, valueOf(item)));
	} else if (obs_sceneitem_is_group(item)) {
		QMetaObject::invokeMethod(view, "OnSceneChanged", Qt::QueuedConnection);
	}
}

void VTOBasic::RemoveBgmItem(obs_sceneitem_t *item)
{
	VTOBackgroundMusicView *view = dock(bgmView);
	if (!view || !item)
		return;
	BgmSourceVecType entries;
	if (obs_sceneitem_is_group(item))
		obs_sceneitem_group_enum_items(item, CollectBgmSceneItem, &entries);
	else if (IsBgmSceneItem(item))
		entries.emplace_back(QString::fromUtf8(obs_source_get_name(obs_sceneitem_get_source(item))),
				     valueOf(item));
	for (const auto &[name, value] : entries)
		QMetaObject::invokeMethod(view, "RemoveSourceAndRefresh", Qt::QueuedConnection, Q_ARG(QString, name),
					  Q_ARG(qulonglong, value));
}

void VTOBasic::RemoveBgmList(obs_scene_t *scene)
{
	VTOBackgroundMusicView *view = dock(bgmView);
	if (!view || !scene)
		return;
	BgmSourceVecType list;
	obs_scene_enum_items(scene, CollectBgmSceneItem, &list);
	QMetaObject::invokeMethod(view, "RemoveBgmSourceList", Qt::QueuedConnection, Q_ARG(BgmSourceVecType, list));
}

void VTOBasic::RenameBgmSourceName(obs_sceneitem_t *sceneItem, const QString &newName, const QString &prevName)
{
	if (VTOBackgroundMusicView *view = dock(bgmView); view && sceneItem)
		view->RenameSource(valueOf(sceneItem), newName, prevName);
}

void VTOBasic::SetBgmItemSelected(obs_sceneitem_t *item, bool isSelected)
{
	VTOBackgroundMusicView *view = dock(bgmView);
	if (!view || !item || !IsBgmSceneItem(item) || vto_is_vertical_sceneitem(item))
		return;
	obs_source_t *source = obs_sceneitem_get_source(item);
	// The dock follows the top-most selected music item of the scene.
	obs_sceneitem_t *selected = nullptr;
	QString selectedName;
	for (const auto &[name, value] : GetCurrentSceneBgmSources()) {
		auto *entry = reinterpret_cast<obs_sceneitem_t *>(value);
		if (obs_sceneitem_selected(entry)) {
			selected = entry;
			selectedName = name;
			break;
		}
	}
	if (!isSelected && !selected)
		return;
	if (selected && obs_sceneitem_get_source(selected) != source) {
		QMetaObject::invokeMethod(view, "SetSourceSelect", Qt::QueuedConnection, Q_ARG(QString, selectedName),
					  Q_ARG(qulonglong, valueOf(selected)), Q_ARG(bool, isSelected));
		return;
	}
	QMetaObject::invokeMethod(view, "SetSourceSelect", Qt::QueuedConnection,
				  Q_ARG(QString, QString::fromUtf8(obs_source_get_name(source))),
				  Q_ARG(qulonglong, valueOf(item)), Q_ARG(bool, isSelected));
}

void VTOBasic::SetBgmItemVisible(obs_sceneitem_t *item, bool visible)
{
	VTOBackgroundMusicView *view = dock(bgmView);
	if (!view || !IsBgmSceneItem(item) || vto_is_vertical_sceneitem(item))
		return;
	QMetaObject::invokeMethod(
		view, "SetSourceVisible", Qt::QueuedConnection,
		Q_ARG(QString, QString::fromUtf8(obs_source_get_name(obs_sceneitem_get_source(item)))),
		Q_ARG(qulonglong, valueOf(item)), Q_ARG(bool, visible));
}

void VTOBasic::ReorderBgmSourceList()
{
	if (VTOBackgroundMusicView *view = dock(bgmView))
		view->OnSceneChanged();
}

void VTOBasic::createBackgroundMusicView()
{
	if (bgmView)
		return;
	auto *view = new VTOBackgroundMusicView(DialogInfo{298, 817, 5, WindowConfigEnum::BgmConfig});
	bgmView = view;
	connect(
		view, &VTOBackgroundMusicView::RefreshSourceProperty, this,
		[this](const QString &sourceName, bool) {
			auto *properties = qobject_cast<OBSBasicProperties *>(getPropertiesWindow());
			if (!properties)
				return;
			OBSSource shown = properties->GetSource();
			if (shown && sourceName == QString::fromUtf8(obs_source_get_name(shown)))
				properties->ReloadViewProperties();
		},
		Qt::QueuedConnection);
}

void VTOBasic::OnBgmClicked()
{
	if (bgmView) {
		SetBgmViewVisible(!bgmView->isVisible());
		return;
	}
	createBackgroundMusicView();
	QPointer<VTOBasic> self(this);
	QMetaObject::invokeMethod(
		this,
		[self] {
			if (self && self->bgmView)
				self->SetBgmViewVisible(true);
		},
		Qt::QueuedConnection);
}

void VTOBasic::SetBgmViewVisible(bool visible)
{
	VTOBackgroundMusicView *view = dock(bgmView);
	if (!view)
		return;
	view->setVisible(visible);
	if (visible) {
		view->SelectCurrentSource();
		view->raise();
	}
}

void VTOBasic::OnSetBgmViewVisible(bool visible)
{
	if (!bgmView) {
		if (!visible)
			return;
		OnBgmClicked();
	}
	SetBgmViewVisible(visible);
}

bool VTOBasic::GetBgmViewVisible() const
{
	return bgmView && bgmView->isVisible();
}
