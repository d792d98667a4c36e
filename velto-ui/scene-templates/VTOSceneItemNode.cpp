/*
 * Converts one scene item between its template form, where position and scale are fractions of the
 * canvas, and its collection form in pixels. On import, readConfig fills the members and has the
 * manager convert the nested content into m_source; writeOutput then builds the item around that
 * source. Export reads the live item passed as context and divides by the same canvas size that
 * import multiplies by, so a layout carries over to a canvas of another size.
 */
#include "VTOSceneItemNode.h"

#include "VTONodeManager.h"
#include "VTOTemplateFiles.h"
#include "main/studio-window-calls.hpp"

#include <obs.hpp>
#include <util/config-file.h>

#include <QJsonDocument>

namespace vto::templates {

// Both sizes stay 0 when neither the profile nor the engine can supply them, so callers must be
// ready for 0. Once a profile is found its values are final, and the engine is not asked.
void canvasSize(double &cx, double &cy)
{
	cx = cy = 0;
	if (config_t *profile = studio_profile_config()) {
		cx = double(config_get_uint(profile, "Video", "BaseCX"));
		cy = double(config_get_uint(profile, "Video", "BaseCY"));
		return;
	}
	obs_video_info ovi{};
	if (obs_get_video_info(&ovi)) {
		cx = ovi.base_width;
		cy = ovi.base_height;
	}
}

} // namespace vto::templates

namespace {

// A canvas of no size would divide by zero: nothing is relative to it.
double perCanvas(double value, double size)
{
	return size > 0 ? value / size : 0.0;
}

} // namespace

// Loads every field anew, as one node object serves many items and a value left from the previous
// item would leak into this one. Returns the code of the content's own import.
int VTOSceneItemNode::readConfig(const QJsonObject &c)
{
	m_itemId = c.value(QStringLiteral("id")).toString();
	m_sceneNodeType = c.value(QStringLiteral("sceneNodeType")).toString();
	m_name = c.value(QStringLiteral("name")).toString();
	m_display = c.value(QStringLiteral("display")).toString();
	double cx = 0, cy = 0;
	vto::templates::canvasSize(cx, cy);
	// With a canvas 1920 wide, an x of 0.25 becomes 480 pixels. Scale is stored the same way: a
	// scale of 1.0 exported at 1920 is 1/1920, which on a canvas 1280 wide gives about 0.67, so
	// the item covers the same share of it.
	m_posX = float(c.value(QStringLiteral("x")).toDouble() * cx);
	m_posY = float(c.value(QStringLiteral("y")).toDouble() * cy);
	m_scaleX = float(c.value(QStringLiteral("scaleX")).toDouble() * cx);
	m_scaleY = float(c.value(QStringLiteral("scaleY")).toDouble() * cy);
	m_rotation = float(c.value(QStringLiteral("rotation")).toDouble());
	m_mixerHidden = c.value(QStringLiteral("mixerHidden")).toBool(false);
	m_visible = c.contains(QStringLiteral("visible")) ? c.value(QStringLiteral("visible")).toBool() : true;
	// -1 stands for "not in the template". 0 cannot do so, since it is a real value in OBS:
	// centred for the alignments, no bounds for the bounds type.
	m_align = c.contains(QStringLiteral("align")) ? vto::templates::jsonInt(c.value(QStringLiteral("align"))) : -1;
	m_boundsType = c.contains(QStringLiteral("bounds_type"))
			       ? vto::templates::jsonInt(c.value(QStringLiteral("bounds_type")))
			       : -1;
	m_boundsAlign = c.contains(QStringLiteral("bounds_align"))
				? vto::templates::jsonInt(c.value(QStringLiteral("bounds_align")))
				: -1;
	// Bounds are taken as they stand, without the canvas factor that position and scale get; the
	// export writes them unscaled as well.
	m_boundsX = m_boundsY = 0;
	if (c.contains(QStringLiteral("bounds"))) {
		const QJsonObject bounds = c.value(QStringLiteral("bounds")).toObject();
		m_boundsX = float(bounds.value(QStringLiteral("x")).toDouble());
		m_boundsY = float(bounds.value(QStringLiteral("y")).toDouble());
	}
	const QJsonObject crop = c.value(QStringLiteral("crop")).toObject();
	m_cropTop = vto::templates::jsonInt(crop.value(QStringLiteral("top")));
	m_cropBottom = vto::templates::jsonInt(crop.value(QStringLiteral("bottom")));
	m_cropLeft = vto::templates::jsonInt(crop.value(QStringLiteral("left")));
	m_cropRight = vto::templates::jsonInt(crop.value(QStringLiteral("right")));
	m_filters = c.value(QStringLiteral("filters")).toArray();
	const QJsonObject content = c.value(QStringLiteral("content")).toObject();
	m_schemaVersion = content.value(QStringLiteral("schemaVersion")).toString();
	m_contentNodeType = content.value(QStringLiteral("nodeType")).toString();
	// Emptied before the import, because writeOutput takes an empty m_source as the sign that the
	// item is to be left out.
	m_source = QJsonObject();
	m_privateSettings = QJsonObject();
	return VTONodeManager::instance().importNode(m_contentNodeType, content, m_source);
}

void VTOSceneItemNode::writeOutput(QJsonObject &out)
{
	// Its source type has no module here: the item is left out.
	if (m_source.isEmpty()) {
		out = QJsonObject();
		return;
	}
	VTONodeManager &manager = VTONodeManager::instance();
	float scaleX = m_scaleX, scaleY = m_scaleY;
	// The content node marks a source that was swapped for another type. The scale is then
	// corrected by the ratio of the old width to the replacement's reference width: 800 against
	// 400 gives 2, so a scale of 0.5 becomes 1.0 and the item keeps its width on the canvas.
	if (m_source.value(QStringLiteral("updated")).toBool()) {
		const QString oldId = m_source.value(QStringLiteral("oldId")).toString();
		int w = m_source.value(QStringLiteral("width")).toInt();
		const int h = m_source.value(QStringLiteral("height")).toInt();
		// If either side of the size is unknown, the reference width of the old type stands in for
		// it.
		if (w == 0 || h == 0)
			w = manager.sourceReferenceSize(oldId).width;
		const int reference = manager.sourceReferenceSize(manager.replacementSourceId(oldId)).width;
		// No reference width means no ratio: the scale stays as it was and the division by zero is
		// avoided.
		if (reference != 0) {
			const float f = float(w) / float(reference);
			// Both axes get the width ratio, which keeps the item's proportions.
			scaleX *= f;
			scaleY *= f;
		}
	}
	QJsonObject item{
		{QStringLiteral("name"), m_name},
		{QStringLiteral("sceneItemId"), m_itemId},
		{QStringLiteral("pos"), QJsonObject{{QStringLiteral("x"), m_posX}, {QStringLiteral("y"), m_posY}}},
		{QStringLiteral("scale"), QJsonObject{{QStringLiteral("x"), scaleX}, {QStringLiteral("y"), scaleY}}},
		{QStringLiteral("rot"), m_rotation},
		{QStringLiteral("visible"), m_visible},
		{QStringLiteral("mixerHidden"), m_mixerHidden},
		{QStringLiteral("crop_left"), m_cropLeft},
		{QStringLiteral("crop_right"), m_cropRight},
		{QStringLiteral("crop_top"), m_cropTop},
		{QStringLiteral("crop_bottom"), m_cropBottom},
		{QStringLiteral("group"), false},
		{QStringLiteral("bounds"),
		 QJsonObject{{QStringLiteral("x"), m_boundsX}, {QStringLiteral("y"), m_boundsY}}},
		{QStringLiteral("private_settings"), m_privateSettings},
	};
	// Values absent from the template stay absent here too, instead of being written as -1.
	if (m_align != -1)
		item.insert(QStringLiteral("align"), m_align);
	if (m_boundsType != -1)
		item.insert(QStringLiteral("bounds_type"), m_boundsType);
	if (m_boundsAlign != -1)
		item.insert(QStringLiteral("bounds_align"), m_boundsAlign);
	QJsonArray filters;
	for (const QJsonValue &value : m_filters) {
		QJsonObject filter = value.toObject();
		// The template names a filter's kind "type", while the collection expects it under "id";
		// the other keys pass through unchanged.
		filter.insert(QStringLiteral("id"), filter.value(QStringLiteral("type")).toString());
		filter.remove(QStringLiteral("type"));
		filters.append(filter);
	}
	QJsonObject source = m_source;
	if (!filters.isEmpty())
		source.insert(QStringLiteral("filters"), filters);
	item.insert(QStringLiteral("sources"), source);
	out = item;
}

bool VTOSceneItemNode::exportConfig(obs_data_t *, obs_data_t *, QJsonObject &out, void *context)
{
	// The item is borrowed from the caller and no reference is taken, so it must stay alive during
	// the call. A null item fails before anything is written to out.
	auto *item = static_cast<obs_sceneitem_t *>(context);
	if (!item)
		return false;
	{
		// This getter returns a new reference, which the wrapper releases at the end of the block.
		OBSDataAutoRelease privateSettings = obs_sceneitem_get_private_settings(item);
		if (auto object = vto::templates::exportedData(privateSettings))
			out.insert(QStringLiteral("private_settings"), *object);
	}
	// obs_sceneitem_get_source adds no reference, so there is nothing to release here.
	out.insert(QStringLiteral("name"), QString::fromUtf8(obs_source_get_name(obs_sceneitem_get_source(item))));
	out.insert(QStringLiteral("id"), VTONodeManager::instance().itemExportId(item));
	double cx = 0, cy = 0;
	vto::templates::canvasSize(cx, cy);
	vec2 pos, scale, bounds;
	obs_sceneitem_get_pos(item, &pos);
	obs_sceneitem_get_scale(item, &scale);
	obs_sceneitem_get_bounds(item, &bounds);
	// The inverse of the import: 480 on a canvas 1920 wide is written as 0.25, and on a canvas of
	// size 0 as 0.
	out.insert(QStringLiteral("x"), perCanvas(pos.x, cx));
	out.insert(QStringLiteral("y"), perCanvas(pos.y, cy));
	out.insert(QStringLiteral("scaleX"), perCanvas(scale.x, cx));
	out.insert(QStringLiteral("scaleY"), perCanvas(scale.y, cy));
	obs_sceneitem_crop crop{};
	obs_sceneitem_get_crop(item, &crop);
	out.insert(QStringLiteral("crop"), QJsonObject{{QStringLiteral("top"), crop.top},
						       {QStringLiteral("bottom"), crop.bottom},
						       {QStringLiteral("left"), crop.left},
						       {QStringLiteral("right"), crop.right}});
	out.insert(QStringLiteral("rotation"), obs_sceneitem_get_rot(item));
	// The cast picks the int form of the JSON value; an unsigned number would fit several of its
	// constructors equally well.
	out.insert(QStringLiteral("align"), int(obs_sceneitem_get_alignment(item)));
	out.insert(QStringLiteral("bounds_type"), int(obs_sceneitem_get_bounds_type(item)));
	out.insert(QStringLiteral("bounds_align"), int(obs_sceneitem_get_bounds_alignment(item)));
	out.insert(QStringLiteral("visible"), obs_sceneitem_visible(item));
	out.insert(QStringLiteral("bounds"),
		   QJsonObject{{QStringLiteral("x"), bounds.x}, {QStringLiteral("y"), bounds.y}});
	out.insert(QStringLiteral("fromSceneTemplate"), true);
	return true;
}
