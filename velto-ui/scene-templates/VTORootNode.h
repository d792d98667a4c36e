#pragma once
// The top of a template: config.json in, the top level of output.json out;
// the whole collection, its transition and the user's chat themes into
// config.json on export.

#include "VTOBaseNode.h"

class VTORootNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;

	int readConfig(const QJsonObject &config) override;
	void writeOutput(QJsonObject &out) override;
	bool exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context) override;

	int readScenesNode(const QJsonObject &scenes);
	int readTransitionNode(const QJsonObject &transition);

private:
	QString m_schemaVersion;
	QString m_nodeType;
	QJsonObject m_scenesOutput;
	QJsonObject m_transitionOutput;
	QJsonObject m_chatTemplate;
};
