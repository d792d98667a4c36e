/*
 * Splits a template's root object into its scenes and transition parts, hands each to its own node
 * through VTONodeManager, and joins the results into one collection object. On import, readConfig
 * parks the converted parts in members, and writeOutput merges and then clears them, so the two
 * run as a pair in that order. Export goes the other way: it gathers the scenes, the current
 * transition and the chat themes into one object and writes that to the staging folder itself.
 */
#include "VTORootNode.h"

#include "VTONodeManager.h"
#include "VTOTemplateFiles.h"
#include "log/log-wrappers.hpp"

#include <host-api/frontend-callbacks.h>
#include <host-api/text-motion-template.h>
#include <libbasekit/basekit.h>
#include <obs-frontend-api.h>
#include <obs.hpp>

#include <QJsonArray>

namespace {
constexpr const char *k_root_overlay_module = "VTOOverlayNode";
constexpr const char *k_root_node_module = "VTORootNode";
} // namespace

int VTORootNode::readConfig(const QJsonObject &config)
{
	m_schemaVersion = config.value(QStringLiteral("schemaVersion")).toString();
	m_nodeType = config.value(QStringLiteral("nodeType")).toString();
	// The first code other than 0 ends the reading: after a failed scenes part the transition is
	// not looked at, and the caller gets the scenes part's code.
	int result = readScenesNode(config.value(QStringLiteral("scenes")).toObject());
	if (result == 0)
		result = readTransitionNode(config.value(QStringLiteral("transition")).toObject());
	if (result == 0)
		m_chatTemplate = config.value(QStringLiteral("chatTemplate")).toObject();
	return result;
}

int VTORootNode::readScenesNode(const QJsonObject &scenes)
{
	const QString type = scenes.value(QStringLiteral("nodeType")).toString();
	// A missing "scenes" key reads as an empty object with an empty type name, so it is judged by
	// the same test as a wrong type.
	if (VTONodeManager::nodeTypeFromName(type) != VTONodeManager::NodeType::ScenesNode) {
		log_warn(false, k_root_overlay_module, __FILE__, __LINE__, "get overlay scenes node config failed.");
		return 6;
	}
	m_scenesOutput = QJsonObject();
	return VTONodeManager::instance().importNode(type, scenes, m_scenesOutput);
}

int VTORootNode::readTransitionNode(const QJsonObject &transition)
{
	const QString type = transition.value(QStringLiteral("nodeType")).toString();
	if (VTONodeManager::nodeTypeFromName(type) != VTONodeManager::NodeType::TransitionNode) {
		log_warn(false, k_root_overlay_module, __FILE__, __LINE__,
			 "get overlay transitions node config failed.");
		return 6;
	}
	m_transitionOutput = QJsonObject();
	return VTONodeManager::instance().importNode(type, transition, m_transitionOutput);
}

void VTORootNode::writeOutput(QJsonObject &out)
{
	QJsonObject result = m_scenesOutput;
	QJsonObject transition = m_transitionOutput;
	// These two keys go to the top level of the collection, so they leave the copy that enters the
	// transitions list; m_transitionOutput still has them for the loop below.
	transition.remove(QStringLiteral("transition_duration"));
	transition.remove(QStringLiteral("current_transition"));
	result.insert(QStringLiteral("transitions"), QJsonArray{transition});
	for (const char *key : {"transition_duration", "current_transition"}) {
		const QString name = QString::fromLatin1(key);
		// A key the transition node did not supply is written as an explicit null, so both keys
		// are present in the output.
		result.insert(name, m_transitionOutput.contains(name) ? m_transitionOutput.value(name)
								      : QJsonValue(QJsonValue::Null));
	}
	result.insert(QStringLiteral("chatTemplate"), m_chatTemplate);
	result.insert(QStringLiteral("fromSceneTemplate"), true);
	out = result;
	// The node object is kept between conversions; clearing the parts here keeps one template's
	// data out of the next.
	m_scenesOutput = m_transitionOutput = m_chatTemplate = QJsonObject();
}

bool VTORootNode::exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &, void *)
{
	using T = VTONodeManager::NodeType;
	VTONodeManager &manager = VTONodeManager::instance();
	QJsonObject cfg{{QStringLiteral("nodeType"), VTONodeManager::nodeTypeName(T::RootNode)}};
	QJsonObject scenes{{QStringLiteral("nodeType"), VTONodeManager::nodeTypeName(T::ScenesNode)}};
	manager.exportNode(settings, privateSettings, T::ScenesNode, scenes, nullptr);
	cfg.insert(QStringLiteral("scenes"), scenes);

	QJsonObject t{{QStringLiteral("nodeType"), VTONodeManager::nodeTypeName(T::TransitionNode)}};
	// The frontend returns a new reference, which the auto-release wrapper drops. Without a
	// transition only "nodeType" is written and the export goes on.
	if (OBSSourceAutoRelease tr = obs_frontend_get_current_transition()) {
		t.insert(QStringLiteral("name"), QString::fromUtf8(obs_source_get_name(tr)));
		t.insert(QStringLiteral("type"), QString::fromUtf8(obs_source_get_id(tr)));
		OBSDataAutoRelease s = obs_source_get_settings(tr);
		QJsonObject j;
		manager.exportNode(s, s, T::TransitionNode, j, nullptr);
		t.insert(QStringLiteral("settings"), j.value(QStringLiteral("settings")));
	} else {
		log_warn(false, k_root_node_module, __FILE__, __LINE__, "no current transition to export.");
	}
	cfg.insert(QStringLiteral("transition"), t);

	QJsonArray themes;
	if (vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks())
		if (ITextMotionTemplateHelper *helper = callbacks->vto_get_chat_template_helper_instance())
			themes = helper->getCustomTemplates();
	cfg.insert(QStringLiteral("chatTemplate"), QJsonObject{{QStringLiteral("chatTemplate"), themes}});

	// The out parameter stays untouched, as the result is the file. An empty folder name means
	// there is nowhere to write, and the export fails.
	const QString folder = manager.exportFolder();
	return !folder.isEmpty() && vto_write_json(folder + QStringLiteral("config.json"), cfg);
}
