#pragma once
// The slot list of one scene: its items, the sources they need and the
// groups they form.

#include "VTOBaseNode.h"

#include <QJsonArray>
#include <QList>

class VTOSlotsNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;

	int readConfig(const QJsonObject &config) override;
	void writeOutput(QJsonObject &out) override;
	// context: the obs_scene_t; out "array" receives the slot entries.
	bool exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context) override;
	void reset() override;

	static bool collectSlotEntry(obs_scene_t *scene, obs_sceneitem_t *item, void *param);
	static bool collectChildId(obs_scene_t *scene, obs_sceneitem_t *item, void *param);
	static void collectFilter(obs_source_t *parent, obs_source_t *filter, void *param);

private:
	QString m_schemaVersion;
	QString m_nodeType;
	QList<QJsonObject> m_entries;
};
