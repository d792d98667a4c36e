/*
 * Turns a group entry of a template into a scene item with the group's own data nested inside.
 * readConfig keeps the whole entry and marks its children in the node manager; writeOutput builds
 * the item from the kept entry. A group without a position of its own takes one from its
 * children's entries in the manager, so these must be converted before the group is written. The
 * fields gathered by the base class are not used here.
 */
#include "VTOGroupNode.h"

#include "VTONodeManager.h"
#include "VTOSceneItemNode.h"
#include "VTOTemplateFiles.h"
#include "log/log-wrappers.hpp"

#include <QJsonArray>

#include <climits>
#include <cmath>

namespace {
constexpr const char *k_module = "VTOGroupNode";
} // namespace

int VTOGroupNode::readConfig(const QJsonObject &config)
{
	m_entry = config;
	// The id is stored again under the key writeOutput reads, since "id" in the written group
	// holds the word "group" instead.
	m_entry.insert(QStringLiteral("sceneItemId"), config.value(QStringLiteral("id")));
	for (const QJsonValue &value : config.value(QStringLiteral("childrenIds")).toArray()) {
		const QString id = value.toString();
		VTONodeManager::instance().setEntryInGroup(id, true);
		const QByteArray text = id.toUtf8();
		log_debug(false, k_module, __FILE__, __LINE__, "VTOGroupNode childrenIds : %s", text.constData());
	}
	return 0;
}

void VTOGroupNode::writeOutput(QJsonObject &out)
{
	const QJsonObject &e = m_entry;
	// A missing key has to become an explicit null: value() alone would give an undefined value,
	// and inserting that into a QJsonObject leaves the key out.
	auto value = [&e](const char *key) {
		const QString name = QString::fromLatin1(key);
		return e.contains(name) ? e.value(name) : QJsonValue(QJsonValue::Null);
	};
	QJsonObject item;
	item.insert(QStringLiteral("visible"), e.contains(QStringLiteral("visible")) ? e.value("visible") : true);
	const QString groupId = e.value(QStringLiteral("sceneItemId")).toString();
	const QJsonArray children = e.value(QStringLiteral("childrenIds")).toArray();
	// Position and scale are stored relative to the canvas and multiplied by its size. On a canvas
	// of 1920 by 1080, x 0.25 and y 0.5 become 480 and 540. Both x and y must be present; one
	// alone counts as no position.
	if (e.contains(QStringLiteral("x")) && e.contains(QStringLiteral("y"))) {
		double cx = 0, cy = 0;
		vto::templates::canvasSize(cx, cy);
		item.insert(QStringLiteral("mixerHidden"), value("mixerHidden"));
		item.insert(QStringLiteral("pos"), QJsonObject{{QStringLiteral("x"), e.value("x").toDouble() * cx},
							       {QStringLiteral("y"), e.value("y").toDouble() * cy}});
		item.insert(QStringLiteral("scale"),
			    QJsonObject{{QStringLiteral("x"), e.value("scaleX").toDouble() * cx},
					{QStringLiteral("y"), e.value("scaleY").toDouble() * cy}});
		item.insert(QStringLiteral("crop_left"), vto::templates::jsonInt(e.value("left")));
		item.insert(QStringLiteral("crop_right"), vto::templates::jsonInt(e.value("right")));
		item.insert(QStringLiteral("crop_top"), vto::templates::jsonInt(e.value("top")));
		item.insert(QStringLiteral("crop_bottom"), vto::templates::jsonInt(e.value("bottom")));
		item.insert(QStringLiteral("rot"), value("rotation"));
	} else {
		// Where the children already are: the top left of their converted
		// positions, the origin when none was converted.
		double left = 0, top = 0;
		bool any = false;
		for (const QJsonValue &child : children) {
			const QJsonObject entry = VTONodeManager::instance().entry(child.toString());
			const QJsonObject pos = entry.value(QStringLiteral("pos")).toObject();
			if (!pos.contains(QStringLiteral("x")) || !pos.contains(QStringLiteral("y")))
				continue;
			const double x = pos.value("x").toDouble(), y = pos.value("y").toDouble();
			// The first converted child sets the start values; beginning from 0 would pin the
			// result there for children at positive positions. Children at (300, 200) and (500,
			// 100) give (300, 100), a corner that belongs to neither.
			left = any ? std::min(left, x) : x;
			top = any ? std::min(top, y) : y;
			any = true;
		}
		item.insert(QStringLiteral("pos"), QJsonObject{{QStringLiteral("x"), int(std::lround(left))},
							       {QStringLiteral("y"), int(std::lround(top))}});
	}
	item.insert(QStringLiteral("group"), true);
	QJsonObject group{
		{QStringLiteral("id"), QStringLiteral("group")},
		{QStringLiteral("sceneItemId"), groupId},
		{QStringLiteral("name"), value("name")},
		{QStringLiteral("childrenIds"), value("childrenIds")},
	};
	// The two sizes are written as a pair: if only one is given the other becomes null, and if
	// neither is, both keys stay out.
	if (e.contains(QStringLiteral("cx")) || e.contains(QStringLiteral("cy"))) {
		group.insert(QStringLiteral("cx"), value("cx"));
		group.insert(QStringLiteral("cy"), value("cy"));
	}
	group.insert(QStringLiteral("id_counter"), value("id_counter"));
	group.insert(QStringLiteral("custom_size"), value("custom_size"));
	item.insert(QStringLiteral("groups"), group);
	item.insert(QStringLiteral("sceneItemId"), groupId);
	item.insert(QStringLiteral("name"), value("name"));
	out = item;
}
