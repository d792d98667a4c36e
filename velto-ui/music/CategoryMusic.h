#pragma once
// The free-music library ("music") of the resource library: only songs with
// at least one cut to play are kept, recommended songs are listed in "HOT"
// as well as in their own group, and nothing is downloaded as a file (the
// songs are played from their addresses). The document comes from the
// resource list address of the service settings; there is no built-in one.

#include <libassetkit/assetkit.h>

class CategoryMusic final : public vto::rsm::ICategory {
public:
	static CategoryMusic &instance();
	// Registers the one category with the resource manager (once).
	static void registerOnce();

	static QString id();
	// The custom group of the recommended songs.
	static QString hotGroupId();

	QString categoryId(vto::rsm::IResourceManager *manager) const override;
	bool itemNeedLoad(vto::rsm::IResourceManager *manager, const QJsonObject &item) override;
	void jsonLoaded(vto::rsm::IResourceManager *manager, bool ok, const QList<vto::rsm::Group> &groups) override;
	bool groupNeedDownload(vto::rsm::IResourceManager *manager, const vto::rsm::Group &group) override;
	bool itemNeedDownload(vto::rsm::IResourceManager *manager, const vto::rsm::Item &item) override;

private:
	CategoryMusic() = default;
};
