#pragma once
// One template of the catalogue as the browser and the installation pass it
// around: its files through the first handle, its document entry through
// the second.

#include <libassetkit/assetkit.h>

#include <QMetaType>
#include <QString>
#include <QStringList>

class SceneTemplateItem {
public:
	SceneTemplateItem() = default;
	explicit SceneTemplateItem(const vto::rsm::Item &item);

	QString configJsonPath() const;
	QString mainSceneImagePath() const;
	QString mainSceneThumbnail1() const;
	QString mainSceneThumbnail2() const;
	QString mainSceneVideoPath() const;
	QStringList detailSceneThumbnails() const;
	void setConfigJsonPath(const QString &path) const;
	void setMainSceneImagePath(const QString &path) const;
	void setMainSceneThumbnail1(const QString &path) const;
	void setMainSceneThumbnail2(const QString &path) const;
	void setMainSceneVideoPath(const QString &path) const;
	void setDetailSceneThumbnails(const QStringList &paths) const;

	QString title() const;
	int width() const;
	int height() const;
	// "properties"/"versionLimit"; empty when absent or null.
	QString versionLimit() const;
	QString itemId() const { return m_second.itemId; }
	// The item's folder; empty for an empty handle.
	QString dir() const;
	const vto::rsm::Item &item() const { return m_second; }

private:
	QString text(const char *key) const;
	void setText(const char *key, const QString &value) const;

	vto::rsm::Item m_first;
	vto::rsm::Item m_second;
};

Q_DECLARE_METATYPE(SceneTemplateItem)

// The scene-template category of the resource library.
// TODO(CategorySceneTemplate): the category itself (document, downloads, signals for the browser).
class CategorySceneTemplate {
public:
	// Finds the package's config.json, images, video and thumbnails.
	static void findResource(SceneTemplateItem &item);
	// Config, main image and both main thumbnails name existing files.
	static bool isItemValid(const SceneTemplateItem &item);
};
