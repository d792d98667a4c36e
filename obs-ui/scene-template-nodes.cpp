#include "scene-template-nodes.hpp"

namespace {

SceneTemplateNodes::Provider template_nodes_provider = nullptr;
SceneTemplateNodes::SourceIdTable template_source_ids = nullptr;
SceneTemplateNodes::SettingsTable template_settings = nullptr;

class NoTemplates final : public SceneTemplateNodes {};

} // namespace

SceneTemplateNodes &SceneTemplateNodes::instance()
{
	// Once a provider returns an object, later setProvider calls have no effect; until then each
	// call asks again.
	static SceneTemplateNodes *registered = nullptr;
	if (!registered && template_nodes_provider)
		registered = template_nodes_provider();
	if (registered)
		return *registered;
	static NoTemplates none;
	return none;
}

void SceneTemplateNodes::setProvider(Provider provider)
{
	template_nodes_provider = provider;
}

void SceneTemplateNodes::setSourceTables(SourceIdTable sourceIds, SettingsTable settings)
{
	template_source_ids = sourceIds;
	template_settings = settings;
}

QString SceneTemplateNodes::sourceIdHere(const QString &templateSourceId)
{
	// Without a table the id passes through unchanged, as the settings do below.
	return template_source_ids ? template_source_ids(templateSourceId) : templateSourceId;
}

QJsonObject SceneTemplateNodes::settingsHere(const QString &templateSourceId, const QJsonObject &settings)
{
	return template_settings ? template_settings(templateSourceId, settings) : settings;
}

QString SceneTemplateNodes::newTemplateFolder(const QString &) const
{
	return QString();
}

bool SceneTemplateNodes::hasAvailableReplacement(const QString &) const
{
	return false;
}

// Any non-zero value means failure; outputPath is left as the caller set it.
int SceneTemplateNodes::installTemplate(const QString &, const QString &, QString &)
{
	// As a folder without the template's config.json.
	return 1;
}

QStringList SceneTemplateNodes::takeLeftOut()
{
	return {};
}

bool SceneTemplateNodes::exportRunning() const
{
	return false;
}

void SceneTemplateNodes::beginExport() {}

void SceneTemplateNodes::setSceneExportIds(const QMap<QString, QString> &) {}

void SceneTemplateNodes::setItemExportIds(const QMap<obs_sceneitem_t *, QString> &) {}

void SceneTemplateNodes::setExportDir(const QString &) {}

void SceneTemplateNodes::setExportName(const QString &) {}

bool SceneTemplateNodes::exportRoot(obs_data_t *, obs_data_t *, QJsonObject &)
{
	return false;
}

void SceneTemplateNodes::abandonExport() {}

bool SceneTemplateNodes::noPendingCopies() const
{
	return true;
}

void SceneTemplateNodes::startZip(const QString &)
{
	// Emitted before startZip returns, so a directly connected slot runs inside the call and a
	// connection made afterwards misses it.
	emit zipFinished(false);
}
