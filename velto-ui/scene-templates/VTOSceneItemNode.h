#pragma once
// One ordinary scene item of a slot list: its transform relative to the
// canvas in the template, in canvas pixels in the collection.

#include "VTOBaseNode.h"

#include <QJsonArray>

#include <cstdint>

namespace vto::templates {
// BaseCX and BaseCY of the main window's profile; the engine's base size
// when there is no main window.
void canvasSize(double &cx, double &cy);
} // namespace vto::templates

class VTOSceneItemNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;

	int readConfig(const QJsonObject &config) override;
	void writeOutput(QJsonObject &out) override;
	// context: the obs_sceneitem_t.
	bool exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context) override;

private:
	QString m_itemId;
	QString m_sceneNodeType;
	QString m_name;
	QString m_display;
	float m_posX = 0, m_posY = 0;
	float m_scaleX = 0, m_scaleY = 0;
	float m_rotation = 0;
	int32_t m_align = -1;
	int32_t m_boundsType = -1;
	int32_t m_boundsAlign = -1;
	float m_boundsX = 0, m_boundsY = 0;
	int32_t m_cropLeft = 0, m_cropTop = 0, m_cropRight = 0, m_cropBottom = 0;
	QJsonArray m_filters;
	bool m_mixerHidden = false;
	bool m_visible = true;
	QString m_schemaVersion;
	QString m_contentNodeType;
	QJsonObject m_source;
	QJsonObject m_privateSettings;
};
