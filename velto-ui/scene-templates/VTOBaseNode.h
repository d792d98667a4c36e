#pragma once
// The state every node shares and the default conversions, used as they are
// by source types that need nothing more.

#include "VTOOverlayNode.h"

#include <QString>

class VTOBaseNode : public VTOOverlayNode {
	Q_OBJECT

public:
	explicit VTOBaseNode(const QString &sourceId);

	int readConfig(const QJsonObject &config) override;
	void writeOutput(QJsonObject &out) override;
	bool exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context) override;

	QString sourceId() const { return m_sourceId; }
	void setUpdated(bool updated) { m_updated = updated; }
	bool isUpdated() const { return m_updated; }
	bool isSourceTypeAvailable() const;
	bool hasReplacement() const;
	virtual void reset();

protected:
	QJsonObject m_json;
	QString m_sourceId;
	bool m_updated = false;
};
