/*
 * Carries a scene's slot list both ways between OBS and template JSON. On import, readConfig
 * converts each entry of "items" through the node manager and keeps the results in m_entries,
 * which writeOutput later splits into items, sources and groups. On export, exportConfig
 * enumerates the live scene, and its static callbacks append to a QJsonArray passed through param,
 * without touching m_entries.
 */
#include "VTOSlotsNode.h"

#include "VTONodeManager.h"

#include <obs.hpp>

#include <libobs-vto/vertical-canvas.h>

#include <QJsonDocument>

namespace {

// Both directions share this spelling: collectSlotEntry writes it as "sceneNodeType", and
// readConfig compares against it case-sensitively.
QString slotSceneNodeType(VTONodeManager::SceneNodeType type)
{
	return VTONodeManager::sceneNodeTypeName(type).toLower();
}

} // namespace

int VTOSlotsNode::readConfig(const QJsonObject &config)
{
	VTONodeManager &manager = VTONodeManager::instance();
	m_schemaVersion = config.value(QStringLiteral("schemaVersion")).toString();
	m_nodeType = config.value(QStringLiteral("nodeType")).toString();
	const QString folder = slotSceneNodeType(VTONodeManager::SceneNodeType::Folder);
	const QString item = slotSceneNodeType(VTONodeManager::SceneNodeType::Item);
	// Collected apart and assigned to m_entries after the loop, so an import that fails halfway
	// leaves no partial list.
	QList<QJsonObject> entries;
	for (const QJsonValue &value : config.value(QStringLiteral("items")).toArray()) {
		const QJsonObject entry = value.toObject();
		const QString type = entry.value(QStringLiteral("sceneNodeType")).toString();
		QJsonObject converted;
		int result = 0;
		if (type == folder)
			result = manager.importNode(QStringLiteral("GroupNode"), entry, converted);
		else if (type == item)
			result = manager.importNode(QStringLiteral("SceneItemNode"), entry, converted);
		// A non-zero result ends the whole import: reset() also drops the entries of an earlier
		// read, and the caller gets the code.
		if (result != 0) {
			reset();
			return result;
		}
		// An item whose source type has no module here came back empty:
		// it is left out, not registered.
		const bool leftOut = converted.isEmpty() && (type == folder || type == item);
		if (!leftOut) {
			if (!converted.contains(QStringLiteral("sceneItemId")))
				converted.insert(QStringLiteral("sceneItemId"), QJsonValue::Null);
			manager.registerEntry(converted.value(QStringLiteral("sceneItemId")).toString(), converted);
		}
		entries.append(converted);
	}
	m_entries = entries;
	return 0;
}

void VTOSlotsNode::writeOutput(QJsonObject &out)
{
	QJsonArray items, sources, groups;
	// Taken by value, so the removals below leave m_entries whole and a second call splits the
	// same data again.
	for (QJsonObject e : std::as_const(m_entries)) {
		if (e.isEmpty())
			continue;
		const QJsonObject s{{QStringLiteral("name"), e.value(QStringLiteral("name")).toString()},
				    {QStringLiteral("sources"), e.value(QStringLiteral("sources")).toObject()}};
		e.remove(QStringLiteral("sources"));
		// Items and sources grow together, so equal indexes belong to the same entry; groups does
		// not line up with them. Three entries, one empty and one with groups, give two items, two
		// sources and one group.
		if (e.contains(QStringLiteral("groups"))) {
			groups.append(
				QJsonObject{{QStringLiteral("groups"), e.value(QStringLiteral("groups")).toObject()}});
			e.remove(QStringLiteral("groups"));
		}
		sources.append(s);
		items.append(e);
	}
	out.insert(QStringLiteral("items"), items);
	out.insert(QStringLiteral("sources"), sources);
	out.insert(QStringLiteral("groups"), groups);
}

bool VTOSlotsNode::exportConfig(obs_data_t *, obs_data_t *, QJsonObject &out, void *context)
{
	auto *scene = static_cast<obs_scene_t *>(context);
	if (!scene)
		return false;
	QJsonArray entries;
	obs_scene_enum_items(scene, &VTOSlotsNode::collectSlotEntry, &entries);
	out.insert(QStringLiteral("array"), entries);
	return true;
}

void VTOSlotsNode::reset()
{
	VTOBaseNode::reset();
	m_entries.clear();
}

bool VTOSlotsNode::collectSlotEntry(obs_scene_t *, obs_sceneitem_t *item, void *param)
{
	// True continues the enumeration, so a vertical item is passed over and the rest are still
	// visited.
	if (vto_is_vertical_sceneitem(item))
		return true;
	auto *entries = static_cast<QJsonArray *>(param);
	VTONodeManager &manager = VTONodeManager::instance();
	obs_source_t *source = obs_sceneitem_get_source(item);
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	OBSDataAutoRelease priv = obs_source_get_private_settings(source);
	QJsonObject entry;
	manager.exportNode(settings, priv, VTONodeManager::NodeType::SceneItemNode, entry, item);
	if (obs_sceneitem_is_group(item)) {
		entry.insert(QStringLiteral("sceneNodeType"), slotSceneNodeType(VTONodeManager::SceneNodeType::Folder));
		// Children land in the same flat array ahead of their group, which is appended at the end;
		// childrenIds ties them to it.
		obs_sceneitem_group_enum_items(item, &VTOSlotsNode::collectSlotEntry, entries);
		QJsonArray ids;
		obs_sceneitem_group_enum_items(item, &VTOSlotsNode::collectChildId, &ids);
		const bool customSize = obs_data_get_bool(settings, "custom_size");
		entry.insert(QStringLiteral("custom_size"), customSize);
		entry.insert(QStringLiteral("id_counter"), qint64(obs_data_get_int(settings, "id_counter")));
		if (customSize) {
			entry.insert(QStringLiteral("cx"), qint64(obs_data_get_int(settings, "cx")));
			entry.insert(QStringLiteral("cy"), qint64(obs_data_get_int(settings, "cy")));
		}
		entry.insert(QStringLiteral("childrenIds"), ids);
	} else {
		using T = VTONodeManager::NodeType;
		entry.insert(QStringLiteral("sceneNodeType"), slotSceneNodeType(VTONodeManager::SceneNodeType::Item));
		// The unversioned id goes first, so text_gdiplus_v2 is looked up as text_gdiplus; the full
		// id is the fallback.
		T type = manager.nodeTypeOfSource(QString::fromUtf8(obs_source_get_unversioned_id(source)));
		if (type == T::UndefinedNode)
			type = manager.nodeTypeOfSource(QString::fromUtf8(obs_source_get_id(source)));
		QJsonObject content{{QStringLiteral("nodeType"), VTONodeManager::nodeTypeName(type)}};
		if (type == T::SceneSourceNode)
			content.insert(QStringLiteral("sceneId"),
				       manager.sceneExportId(QString::fromUtf8(obs_source_get_name(source))));
		manager.exportNode(settings, priv, type, content, nullptr);
		// Set after exportNode, so the live size replaces any width or height already in content.
		// The cast is needed because an unsigned int is ambiguous among QJsonValue's number
		// constructors.
		content.insert(QStringLiteral("width"), double(obs_source_get_width(source)));
		content.insert(QStringLiteral("height"), double(obs_source_get_height(source)));
		QJsonArray filters;
		obs_source_enum_filters(source, &VTOSlotsNode::collectFilter, &filters);
		entry.insert(QStringLiteral("filters"), filters);
		entry.insert(QStringLiteral("content"), content);
	}
	entries->append(entry);
	return true;
}

bool VTOSlotsNode::collectChildId(obs_scene_t *, obs_sceneitem_t *item, void *param)
{
	// Prepending reverses the enumeration: items visited as A, B, C are stored as C, B, A.
	static_cast<QJsonArray *>(param)->prepend(VTONodeManager::instance().itemExportId(item));
	return true;
}

void VTOSlotsNode::collectFilter(obs_source_t *, obs_source_t *filter, void *param)
{
	OBSDataAutoRelease settings = obs_source_get_settings(filter);
	// The text belongs to settings, which must stay alive until QByteArray has copied it.
	const char *json = settings ? obs_data_get_json(settings) : nullptr;
	const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json ? json : ""));
	static_cast<QJsonArray *>(param)->append(
		QJsonObject{{QStringLiteral("name"), QString::fromUtf8(obs_source_get_name(filter))},
			    {QStringLiteral("type"), QString::fromUtf8(obs_source_get_id(filter))},
			    {QStringLiteral("settings"), doc.isObject() ? doc.object() : QJsonObject()}});
}
