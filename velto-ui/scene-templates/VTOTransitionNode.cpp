/*
 * Carries a transition between a scene collection and a template package. On import, readConfig
 * builds the transition in m_transition with its file path resolved inside the template, and
 * writeOutput then hands the result over, so the two must run in that order. On export,
 * exportConfig asks the node manager to copy the file and leaves just its bare name in the
 * settings.
 */
#include "VTOTransitionNode.h"

#include "VTONodeManager.h"
#include "VTOTemplateFiles.h"
#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>

namespace {
constexpr const char *k_transition_node_module = "VTOTransitionNode";
} // namespace

int VTOTransitionNode::readConfig(const QJsonObject &config)
{
	QJsonObject settings = config.value(QStringLiteral("settings")).toObject();
	const QString path = settings.value(QStringLiteral("path")).toString();
	if (!path.isEmpty()) {
		// A stinger file only counts when it lies inside the template.
		const QString file = vto::templates::templateFile(path);
		if (file.isEmpty()) {
			const QByteArray text = path.toUtf8();
			log_warn(false, k_transition_node_module, __FILE__, __LINE__,
				 "transition path %s is not inside the template, emptied.", text.constData());
		}
		// For a refused file this stores an empty string, so the path written in the template does
		// not survive.
		settings.insert(QStringLiteral("path"), file);
	}
	QString name = config.value(QStringLiteral("name")).toString();
	if (name.isEmpty())
		name = config.value(QStringLiteral("type")).toString();
	// A config with no name and the type "x" gets "x" as name, current_transition and id.
	m_transition = QJsonObject{{QStringLiteral("name"), name},
				   {QStringLiteral("current_transition"), name},
				   {QStringLiteral("settings"), settings},
				   {QStringLiteral("id"), config.value(QStringLiteral("type")).toString()}};
	if (config.contains(QStringLiteral("duration")))
		m_transition.insert(QStringLiteral("transition_duration"), config.value(QStringLiteral("duration")));
	return 0;
}

void VTOTransitionNode::writeOutput(QJsonObject &out)
{
	out = m_transition;
	// A second call without a new readConfig gives an empty object.
	m_transition = QJsonObject();
}

bool VTOTransitionNode::exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *)
{
	VTOBaseNode::exportConfig(settings, privateSettings, out, nullptr);
	const QString path = QString::fromUtf8(settings ? obs_data_get_string(settings, "path") : "");
	const QString file = vto_get_path_file_name(path);
	VTONodeManager &manager = VTONodeManager::instance();
	if (!file.isEmpty())
		manager.requestCopy(path, manager.exportFolder() + file);
	QJsonObject s = out.value(QStringLiteral("settings")).toObject();
	s.insert(QStringLiteral("path"), file);
	out.insert(QStringLiteral("settings"), s);
	return true;
}
