#pragma once
// The current transition, with the file its "path" names carried in the
// package.

#include "VTOBaseNode.h"

class VTOTransitionNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;

	int readConfig(const QJsonObject &config) override;
	void writeOutput(QJsonObject &out) override;
	bool exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context) override;

private:
	QJsonObject m_transition;
};
