#include "CategoryMusic.h"

#include "log/log-wrappers.hpp"

#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

namespace {

constexpr const char *k_music_cut_keys[] = {"duration60SecondsMusicInfo", "duration15SecondsMusicInfo",
					    "duration30SecondsMusicInfo", "durationFullMusicInfo"};

} // namespace

CategoryMusic &CategoryMusic::instance()
{
	// The manager first, so that it outlives the category, whose destructor
	// unregisters from it at exit.
	vto::rsm::getResourceManager();
	static CategoryMusic category;
	return category;
}

void CategoryMusic::registerOnce()
{
	static const bool registered = [] {
		vto::rsm::getResourceManager()->registerCategory(&instance());
		return true;
	}();
	(void)registered;
}

QString CategoryMusic::id()
{
	return QStringLiteral("music");
}

QString CategoryMusic::hotGroupId()
{
	return QStringLiteral("HOT");
}

QString CategoryMusic::categoryId(vto::rsm::IResourceManager *) const
{
	return id();
}

bool CategoryMusic::itemNeedLoad(vto::rsm::IResourceManager *, const QJsonObject &item)
{
	const QJsonObject properties = item.value(QStringLiteral("properties")).toObject();
	if (properties.isEmpty())
		return false;
	for (const char *cut : k_music_cut_keys) {
		const QJsonValue url = properties.value(QLatin1String(cut)).toObject().value(QStringLiteral("url"));
		if (!url.toString().isEmpty())
			return true;
	}
	return false;
}

void CategoryMusic::jsonLoaded(vto::rsm::IResourceManager *manager, bool ok, const QList<vto::rsm::Group> &groups)
{
	log_info(false, moduleName(), __FILE__, __LINE__, "jsonLoaded music");
	// A failed load keeps the old document, and with it the old "HOT".
	if (!ok)
		return;
	// The custom group lives as long as the run: a document loaded again
	// would list its songs twice.
	manager->removeCustomGroup(id(), hotGroupId());
	// A song of two groups is one item: listed once.
	QSet<const void *> listed;
	for (const vto::rsm::Group &group : groups) {
		for (const vto::rsm::Item &item : group.items) {
			if (!item.attr(QStringLiteral("recommendFlag")).toVariant().toBool() ||
			    listed.contains(item.shared.get()))
				continue;
			listed.insert(item.shared.get());
			addCustomItem(hotGroupId(), item);
		}
	}
}

bool CategoryMusic::groupNeedDownload(vto::rsm::IResourceManager *, const vto::rsm::Group &)
{
	return false;
}

bool CategoryMusic::itemNeedDownload(vto::rsm::IResourceManager *, const vto::rsm::Item &)
{
	return false;
}
