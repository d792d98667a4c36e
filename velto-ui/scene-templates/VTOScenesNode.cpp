/*
 * Converts between the scene collection and a template's scene list. On import, readConfig passes
 * each scene's slots through the node manager and gathers the results in m_scenes; writeOutput
 * then merges them into one collection body and empties the list. writeOutput also looks up items
 * in the manager, so it must run after readConfig and while the manager still holds those entries.
 * Export is separate: exportConfig reads the live scenes and leaves m_scenes alone.
 */
#include "VTOScenesNode.h"

#include "VTONodeManager.h"
#include "scene/VTOSceneDataManager.h"

#include <obs.hpp>

#include <QJsonArray>
#include <QSet>

// All or nothing: the first nonzero import result drops the scenes gathered so far and is returned
// as it is. A missing items list reads as an empty array, which gives 0 and no scenes.
int VTOScenesNode::readConfig(const QJsonObject &config)
{
	m_schemaVersion = config.value(QStringLiteral("schemaVersion")).toString();
	for (const QJsonValue &value : config.value(QStringLiteral("items")).toArray()) {
		const QJsonObject scene = value.toObject();
		const QJsonObject slotList = scene.value(QStringLiteral("slots")).toObject();
		QJsonObject out;
		const int result = VTONodeManager::instance().importNode(
			slotList.value(QStringLiteral("nodeType")).toString(), slotList, out);
		if (result != 0) {
			reset();
			return result;
		}
		m_scenes.append({scene.value(QStringLiteral("name")).toString(),
				 scene.value(QStringLiteral("sceneId")).toString(), out});
	}
	return 0;
}

void VTOScenesNode::writeOutput(QJsonObject &out)
{
	VTONodeManager &manager = VTONodeManager::instance();
	QJsonArray sources, order, groups;
	QString current;
	// Shared by the whole scene loop and keyed by name: a source used in three scenes is written
	// once, with the settings found in the first.
	QSet<QString> taken;
	for (const Scene &scene : std::as_const(m_scenes)) {
		QJsonObject m{{QStringLiteral("id"), QStringLiteral("scene")}, {QStringLiteral("name"), scene.name}};
		// The first scene with a name becomes both the current and the program scene; with no
		// scenes the value stays empty.
		if (current.isEmpty())
			current = scene.name;
		order.append(QJsonObject{{QStringLiteral("name"), scene.name}});

		QJsonObject h = scene.slotList;
		// Sources and groups go into the collection's own lists, so they are cut from the scene's
		// settings. h is a copy; scene.slotList keeps both for the loops below.
		h.remove(QStringLiteral("sources"));
		h.remove(QStringLiteral("groups"));
		QJsonArray items;
		for (const QJsonValue &value : h.value(QStringLiteral("items")).toArray()) {
			QJsonObject item = value.toObject();
			// libobs skips items with this flag when it loads a scene, so a grouped item comes
			// back through its group and isn't placed twice.
			item.insert(QStringLiteral("group_item_backup"),
				    manager.isEntryInGroup(item.value(QStringLiteral("sceneItemId")).toString()));
			items.append(item);
		}
		h.insert(QStringLiteral("items"), items);
		m.insert(QStringLiteral("settings"), h);
		sources.append(m);

		for (const QJsonValue &value : scene.slotList.value(QStringLiteral("sources")).toArray()) {
			const QJsonObject x = value.toObject();
			QJsonObject s = x.value(QStringLiteral("sources")).toObject();
			// A nested scene is already one of the scene sources.
			if (s.isEmpty() || s.value(QStringLiteral("id")).toString() == QLatin1String("scene"))
				continue;
			const QString name = x.value(QStringLiteral("name")).toString();
			if (taken.contains(name))
				continue;
			taken.insert(name);
			// The outer entry's name, the one checked for duplicates, replaces any name inside the
			// source body.
			s.insert(QStringLiteral("name"), name);
			sources.append(s);
		}

		for (const QJsonValue &value : scene.slotList.value(QStringLiteral("groups")).toArray()) {
			QJsonObject g = value.toObject().value(QStringLiteral("groups")).toObject();
			if (g.isEmpty())
				continue;
			const QJsonArray ids = g.value(QStringLiteral("childrenIds")).toArray();
			g.remove(QStringLiteral("childrenIds"));
			// The ids run from the top child down; prepending gives the
			// bottom-first order of a libobs item list.
			QJsonArray children;
			QSet<QString> childTaken;
			for (const QJsonValue &id : ids) {
				const QString key = id.toString();
				const QJsonObject d = manager.entry(key);
				// Ids unknown to the manager and repeats within the group are skipped: from a, b,
				// a, c with b unknown, the list becomes c, a.
				if (d.isEmpty() || childTaken.contains(key))
					continue;
				childTaken.insert(key);
				children.prepend(d);
			}
			QJsonObject settings{{QStringLiteral("items"), children}};
			// A key the group lacks is written as null, both in the group and in its settings, so
			// the two agree on all four.
			for (const char *key : {"cx", "cy", "id_counter", "custom_size"}) {
				const QString name = QString::fromLatin1(key);
				if (!g.contains(name))
					g.insert(name, QJsonValue::Null);
				settings.insert(name, g.value(name));
			}
			g.insert(QStringLiteral("settings"), settings);
			groups.append(g);
		}
	}
	// Replaces the whole object, so anything the caller had put in out is lost; exportConfig, by
	// contrast, only inserts its items.
	out = QJsonObject{{QStringLiteral("sources"), sources},
			  {QStringLiteral("scene_order"), order},
			  {QStringLiteral("current_scene"), current},
			  {QStringLiteral("current_program_scene"), current},
			  {QStringLiteral("groups"), groups}};
	// readConfig only appends, so without this the next import would write these scenes again.
	m_scenes.clear();
}

bool VTOScenesNode::exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *)
{
	VTONodeManager &manager = VTONodeManager::instance();
	QJsonArray list;
	for (const SceneEntry &entry : VTOSceneDataManager::instance()->getSceneItems()) {
		if (!entry.view)
			continue;
		// OBSScene holds a reference, which keeps the scene alive while its name and slots are
		// read.
		OBSScene scene = entry.view->getScene();
		if (!scene)
			continue;
		const QString name = QString::fromUtf8(obs_source_get_name(obs_scene_get_source(scene)));
		QJsonObject slotsOut;
		manager.exportNode(settings, privateSettings, VTONodeManager::NodeType::SlotsNode, slotsOut, scene);
		// Stored in the shape readConfig expects: nodeType picks the importer, and the exported
		// array moves to the items key that writeOutput reads.
		const QJsonObject slotList{
			{QStringLiteral("nodeType"), VTONodeManager::nodeTypeName(VTONodeManager::NodeType::SlotsNode)},
			{QStringLiteral("items"), slotsOut.value(QStringLiteral("array")).toArray()}};
		list.append(QJsonObject{{QStringLiteral("name"), name},
					{QStringLiteral("sceneId"), manager.sceneExportId(name)},
					{QStringLiteral("slots"), slotList}});
	}
	out.insert(QStringLiteral("items"), list);
	return true;
}

void VTOScenesNode::reset()
{
	VTOBaseNode::reset();
	m_scenes.clear();
}
