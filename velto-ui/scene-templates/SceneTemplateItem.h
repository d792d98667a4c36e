#pragma once
// One template of the catalogue as the browser and the installation pass it
// around: its files through the first handle, its document entry through
// the second.

#include <libassetkit/assetkit.h>

#include <QMetaType>
#include <QObject>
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

// The scene-template category of the resource library ("scene_templates"):
// how a package is fetched and unpacked, which of its files are which, when
// an item is complete enough to offer, and the library's news as signals for
// the browser. It ships no list of its own: the templates are the configured
// server's. The library calls it on its own threads; it keeps no state of
// its own.
class CategorySceneTemplate : public QObject, public vto::rsm::ICategory {
	Q_OBJECT

public:
	// The one category, registered with the resource manager as the program
	// starts.
	static CategorySceneTemplate &instance();
	static QString id();
	// Where a package's files are unpacked inside its item folder.
	static QString packageDir(const QString &itemDir);

	bool checkItem(vto::rsm::IResourceManager *manager, const vto::rsm::Item &item) override;
	QString categoryId(vto::rsm::IResourceManager *manager) const override;
	// Not while it downloads: a document loaded again meanwhile (each
	// opening of the browser fetches one) would write the same package twice.
	bool itemNeedDownload(vto::rsm::IResourceManager *manager, const vto::rsm::Item &item) override;
	void jsonLoaded(vto::rsm::IResourceManager *manager, bool ok, const QList<vto::rsm::Group> &groups) override;
	void groupDownloaded(vto::rsm::IResourceManager *manager, const vto::rsm::Group &group, bool ok) override;
	void getItemDownloadUrlAndHowSaves(vto::rsm::IResourceManager *manager,
					   std::list<vto::rsm::UrlAndHowSave> &list,
					   const vto::rsm::Item &item) override;
	void itemDownloaded(vto::rsm::IResourceManager *manager, const vto::rsm::Item &item, bool ok,
			    const std::list<vto::rsm::DownloadResult> &results) override;
	void allDownload(vto::rsm::IResourceManager *manager, bool ok) override;

	// Finds the package's config.json, images, video and thumbnails.
	Q_INVOKABLE static void findResource(SceneTemplateItem &item);
	// Config, main image and both main thumbnails name existing files.
	static bool isItemValid(const SceneTemplateItem &item);
	// Unpacks a downloaded package into a fresh packageDir beside it, which
	// replaces the older one only once it is complete.
	static bool unpackPackage(const QString &zipFile, QString *error = nullptr);

signals:
	void onJsonDownloaded();
	void onItemDownloaded(const SceneTemplateItem &item);
	void onGroupDownloadFailed(const QString &groupId);

private:
	CategorySceneTemplate() = default;
};
