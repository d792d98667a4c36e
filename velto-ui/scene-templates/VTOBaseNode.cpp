/*
 * Converts a source between its template form and its installed form, for types that need no
 * special handling. On the way in, readConfig gathers the known fields in m_json and writeOutput
 * completes them with the id, so they run in that order. On the way out, exportConfig writes
 * straight into the caller's object and leaves m_json alone. reset drops the gathered fields and
 * the updated flag but keeps the source id.
 */
#include "VTOBaseNode.h"

#include "VTONodeManager.h"
#include "VTOTemplateFiles.h"

VTOBaseNode::VTOBaseNode(const QString &sourceId) : m_sourceId(sourceId) {}

int VTOBaseNode::readConfig(const QJsonObject &config)
{
	for (const char *key : {"width", "height", "settings", "private_settings"}) {
		const QString name = QString::fromLatin1(key);
		if (config.contains(name))
			m_json.insert(name, config.value(name));
	}
	return 0;
}

void VTOBaseNode::writeOutput(QJsonObject &out)
{
	// Both the flag and an available replacement are needed. The replacement's settings go out as
	// they were read, with the former type in oldId; otherwise the type and its settings are
	// translated to the installed ones.
	if (m_updated && hasReplacement()) {
		m_json.insert(QStringLiteral("id"), VTONodeManager::instance().replacementSourceId(m_sourceId));
		m_json.insert(QStringLiteral("updated"), true);
		m_json.insert(QStringLiteral("oldId"), m_sourceId);
	} else {
		m_json.insert(QStringLiteral("id"), VTONodeManager::installedSourceId(m_sourceId));
		if (m_json.contains(QStringLiteral("settings")))
			m_json.insert(QStringLiteral("settings"),
				      VTONodeManager::installedSettings(
					      m_sourceId, m_json.value(QStringLiteral("settings")).toObject()));
	}
	out = m_json;
}

bool VTOBaseNode::exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *)
{
	if (auto object = vto::templates::exportedData(settings))
		out.insert(QStringLiteral("settings"), VTONodeManager::templateSettings(m_sourceId, *object));
	if (auto object = vto::templates::exportedData(privateSettings))
		out.insert(QStringLiteral("private_settings"), *object);
	return true;
}

bool VTOBaseNode::isSourceTypeAvailable() const
{
	// An empty type id has nothing to look up and counts as available. For others, libobs gives a
	// null display name when no such type is registered.
	return m_sourceId.isEmpty() ||
	       obs_source_get_display_name(VTONodeManager::installedSourceId(m_sourceId).toUtf8().constData()) !=
		       nullptr;
}

bool VTOBaseNode::hasReplacement() const
{
	return !m_sourceId.isEmpty() && VTONodeManager::instance().hasAvailableReplacement(m_sourceId);
}

void VTOBaseNode::reset()
{
	m_updated = false;
	m_json = QJsonObject();
}
