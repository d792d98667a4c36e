#pragma once
// Scene templates as the base's install, import and overlay-package steps
// reach them: the studio converts between a template's nodes and the
// collection and registers its converter at load. A base window alone has
// no templates: nothing installs or exports, and imported sources keep their
// kinds and settings.

#include <obs.hpp>

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class SceneTemplateNodes : public QObject {
	Q_OBJECT

public:
	using Provider = SceneTemplateNodes *(*)();

	static SceneTemplateNodes &instance();
	static void setProvider(Provider provider);

	// The kind and settings a template's (or another program's) source gets
	// on this system: tables of their own, so that an import reads them
	// without making the converter and its copy thread.
	using SourceIdTable = QString (*)(const QString &templateSourceId);
	using SettingsTable = QJsonObject (*)(const QString &templateSourceId, const QJsonObject &settings);
	static void setSourceTables(SourceIdTable sourceIds, SettingsTable settings);
	static QString sourceIdHere(const QString &templateSourceId);
	static QJsonObject settingsHere(const QString &templateSourceId, const QJsonObject &settings);
	// A new, empty folder for an unpacked package; empty when none.
	virtual QString newTemplateFolder(const QString &baseName) const;

	virtual bool hasAvailableReplacement(const QString &sourceId) const;
	// 0, or the code of what failed.
	virtual int installTemplate(const QString &name, const QString &templateFolder, QString &outputPath);
	virtual QStringList takeLeftOut();

	virtual bool exportRunning() const;
	virtual void beginExport();
	virtual void setSceneExportIds(const QMap<QString, QString> &ids);
	virtual void setItemExportIds(const QMap<obs_sceneitem_t *, QString> &ids);
	virtual void setExportDir(const QString &dir);
	virtual void setExportName(const QString &name);
	// The collection as the package's root node.
	virtual bool exportRoot(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out);
	virtual void abandonExport();
	virtual bool noPendingCopies() const;
	virtual void startZip(const QString &name);

signals:
	void zipFinished(bool ok);

protected:
	SceneTemplateNodes() = default;
	~SceneTemplateNodes() override = default;
};
