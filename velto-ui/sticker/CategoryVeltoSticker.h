#pragma once
// The reaction stickers of the resource library ("reaction"): how an item
// is fetched and unpacked, when it is usable, and the library's news as Qt
// signals for the sticker panel and the data handler.

#include <libassetkit/assetkit.h>

#include <QObject>

class CategoryVeltoSticker : public QObject, public vto::rsm::ICategory {
	Q_OBJECT

public:
	static CategoryVeltoSticker &instance();
	// Registers the one category with the resource manager (once).
	static void registerOnce();

	bool checkItem(vto::rsm::IResourceManager *manager, const vto::rsm::Item &item) override;
	QString categoryId(vto::rsm::IResourceManager *manager) const override;
	int useMaxCount(vto::rsm::IResourceManager *manager) override;
	void jsonDownloaded(vto::rsm::IResourceManager *manager, bool ok) override;
	bool itemNeedLoad(vto::rsm::IResourceManager *manager, const QJsonObject &item) override;
	void jsonLoaded(vto::rsm::IResourceManager *manager, bool ok, const QList<vto::rsm::Group> &groups) override;
	bool groupManualDownload(vto::rsm::IResourceManager *manager, const vto::rsm::Group &group) override;
	bool itemManualDownload(vto::rsm::IResourceManager *manager, const vto::rsm::Item &item) override;
	void getItemDownloadUrlAndHowSaves(vto::rsm::IResourceManager *manager,
					   std::list<vto::rsm::UrlAndHowSave> &list,
					   const vto::rsm::Item &item) override;
	void itemDownloaded(vto::rsm::IResourceManager *manager, const vto::rsm::Item &item, bool ok,
			    const std::list<vto::rsm::DownloadResult> &results) override;

	static QString id();
	// Whether an item id names a mask, which is never listed.
	static bool isMaskId(const QString &itemId);

signals:
	void finishDownloadJson(bool ok, bool timeout);
	void finishLoadJson();
	void finishDownloadItem(const vto::rsm::Item &item, bool ok, bool timeout);

private:
	CategoryVeltoSticker() = default;
};

Q_DECLARE_METATYPE(vto::rsm::Item)
