#pragma once
// The scene list of a template: the body of the scene collection, with every
// source once and the groups rebuilt from their children.

#include "VTOBaseNode.h"

#include <QList>

class VTOScenesNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;

	int readConfig(const QJsonObject &config) override;
	void writeOutput(QJsonObject &out) override;
	bool exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context) override;
	void reset() override;

private:
	struct Scene {
		QString name;
		QString sceneId;
		QJsonObject slotList;
	};
	QString m_schemaVersion;
	QList<Scene> m_scenes;
};
