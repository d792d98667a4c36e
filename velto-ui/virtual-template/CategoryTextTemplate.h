#pragma once
// The text-motion templates of the resource library ("textTemplatePC"):
// which files of an item are fetched, when an item is usable, and what
// follows the document and a whole download pass.

#include <libassetkit/assetkit.h>

class CategoryTextTemplate final : public vto::rsm::ICategory {
public:
	static CategoryTextTemplate &instance();
	// Registers the one category with the resource manager (once).
	static void registerOnce();

	bool checkItem(vto::rsm::IResourceManager *manager, const vto::rsm::Item &item) override;
	QString categoryId(vto::rsm::IResourceManager *manager) const override;
	void jsonDownloaded(vto::rsm::IResourceManager *manager, bool ok) override;
	void jsonLoaded(vto::rsm::IResourceManager *manager, bool ok, const QList<vto::rsm::Group> &groups) override;
	void getItemDownloadUrlAndHowSaves(vto::rsm::IResourceManager *manager,
					   std::list<vto::rsm::UrlAndHowSave> &list,
					   const vto::rsm::Item &item) override;
	void itemDownloaded(vto::rsm::IResourceManager *manager, const vto::rsm::Item &item, bool ok,
			    const std::list<vto::rsm::DownloadResult> &results) override;
	void allDownload(vto::rsm::IResourceManager *manager, bool ok) override;

	static QString id();
	// Where unpacked screen-saver pictures go.
	static QString screenImageFolder();

private:
	CategoryTextTemplate() = default;
};

// Fills "textTemplatePC/web" from the module's installed copy, unless what
// is there is newer. False when the copy failed.
bool copyTextmotionWeb();
