#pragma once
// A group of a slot list: marks its children and writes the group's item
// and source.

#include "VTOBaseNode.h"

class VTOGroupNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;

	int readConfig(const QJsonObject &config) override;
	void writeOutput(QJsonObject &out) override;

private:
	QJsonObject m_entry;
};
