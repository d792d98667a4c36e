#include "VTOMotionFileManager.h"

#include "CategoryVirtualTemplate.h"
#include "VTOVirtualBgManager.h"

#include "log/log-wrappers.hpp"
#include <host-api/host-api.h>
#include <host-api/source-collect.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

const char k_module[] = "MotionFileManager";

bool isRegularFile(const QString &path)
{
	if (path.isEmpty())
		return false;
	struct stat info {};
	return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

void removeThumbnailFile(const QString &path)
{
	if (!isFileInDir(path, VTOMotionFileManager::thumbnailFolder()))
		return;
	const QByteArray name = path.toUtf8();
	log_debug(false, k_module, __FILE__, __LINE__, "remove thumbnail file: %s", name.constData());
	QFile::remove(path);
}

bool sameIds(const QList<MotionData> &a, const QList<MotionData> &b)
{
	if (a.size() != b.size())
		return false;
	for (qsizetype i = 0; i < a.size(); ++i) {
		if (a.at(i).itemId != b.at(i).itemId)
			return false;
	}
	return true;
}

} // namespace

VTOMotionFileManager *VTOMotionFileManager::instance()
{
	static VTOMotionFileManager *manager = new VTOMotionFileManager;
	return manager;
}

VTOMotionFileManager::VTOMotionFileManager()
{
	vto_register_motion_data_type();
	// TODO(VTOMotionItemView): pre-create the tiles of the groups and start the add, thumbnail and delete threads.
	const QStringList desktop = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
	lastOpenDir_ = desktop.isEmpty() ? QString() : desktop.first();
}

bool VTOMotionFileManager::filesPresent(const QStringList &paths) const
{
	for (const QString &path : paths) {
		if (!path.isEmpty() && !QFileInfo(path).isFile())
			return false;
	}
	return true;
}

QString VTOMotionFileManager::thumbnailFolder()
{
	return vto_get_user_path(QStringLiteral("VeltoCast/resources/virtual_bg/"));
}

bool isFileInDir(const QString &path, const QString &dir)
{
	if (path.isEmpty() || dir.isEmpty())
		return false;
	return QDir::cleanPath(QFileInfo(path).absolutePath()) == QDir::cleanPath(QFileInfo(dir + "/x").absolutePath());
}

MotionData VTOMotionFileManager::insertMotionData(const MotionData &md, const QString &listKey)
{
	MotionData result = md;
	result.canDelete = true;
	CategoryVirtualTemplate *category = CategoryVirtualTemplate::instance();
	if (listKey == QLatin1String("propertyRecentList")) {
		category->useItem(QStringLiteral("RECENT"), md.item);
		result.groupId = QStringLiteral("RECENT");
	} else if (listKey == QLatin1String("myFileList")) {
		const QJsonObject attrs{
			{QStringLiteral("groupId"), md.groupId},
			{QStringLiteral("canDelete"), md.canDelete},
			{QStringLiteral("foregroundPath"), md.foregroundPath},
			{QStringLiteral("foregroundStaticImgPath"), md.foregroundStaticImgPath},
			{QStringLiteral("itemId"), md.itemId},
			{QStringLiteral("title"), md.title},
			{QStringLiteral("type"), md.type},
			{QStringLiteral("resourcePath"), md.resourcePath},
			{QStringLiteral("staticImgPath"), md.staticImgPath},
			{QStringLiteral("thumbnailPath"), md.thumbnailPath},
			{QStringLiteral("resourceState"), md.resourceState},
			{QStringLiteral("thumbnailState"), md.thumbnailState},
			{QStringLiteral("staticImgState"), md.staticImgState},
			{QStringLiteral("foregroundState"), md.foregroundState},
			{QStringLiteral("foregroundStaticImgState"), md.foregroundStaticImgState},
		};
		result = MotionData(category->addCustomItem(QStringLiteral("MY"), md.itemId, attrs));
		result.groupId = QStringLiteral("MY");
	}
	return result;
}

bool VTOMotionFileManager::deleteResource(QObject *sourceUi, const MotionData &md, const QString &listKey,
					  bool isVbUsed, bool isSourceUsed)
{
	CategoryVirtualTemplate *category = CategoryVirtualTemplate::instance();
	if (listKey == QLatin1String("propertyRecentList")) {
		category->removeUsedItem(QStringLiteral("RECENT"), md.item);
		return true;
	}
	if (listKey == QLatin1String("virtualRecentList"))
		return true;
	if (listKey != QLatin1String("myFileList"))
		return false;
	category->removeUsedItem(QStringLiteral("RECENT"), md.item);
	category->removeCustomItem(QStringLiteral("MY"), md.itemId);
	removeThumbnailFile(md.thumbnailPath);
	removeThumbnailPixmap(md.itemId);
	emit deleteResourceFinished(sourceUi, md.itemId, isVbUsed, isSourceUsed);
	sourceClearBackgroundTemplate({md.itemId});
	VTOVirtualBgManager::motionResourcesRemoved(md.itemId, {});
	return true;
}

void VTOMotionFileManager::deleteAllMyResources(QObject *)
{
	emit deleteMyResources();
	CategoryVirtualTemplate *category = CategoryVirtualTemplate::instance();
	QStringList ids;
	for (const MotionData &md : category->getItems(QStringLiteral("MY"))) {
		// TODO(VTODeleteResourcesThread): delete the thumbnail on the delete thread.
		removeThumbnailFile(md.thumbnailPath);
		removeThumbnailPixmap(md.itemId);
		ids.append(md.itemId);
	}
	VTOVirtualBgManager::motionResourcesRemoved(QString(), ids);
	sourceClearBackgroundTemplate(ids);
	category->removeCustomItems(QStringLiteral("MY"));
}

void VTOMotionFileManager::clearMyResources()
{
	CategoryVirtualTemplate *category = CategoryVirtualTemplate::instance();
	for (const MotionData &md : category->getItems(QStringLiteral("MY")))
		removeThumbnailFile(md.thumbnailPath);
	category->removeAllCustomItems();
	category->removeAllUsedItems();
}

bool VTOMotionFileManager::isValidMotionData(const MotionData &md, bool skipGroupCheck) const
{
	if (md.itemId.isEmpty() || md.type == 0 || md.title.isEmpty() || !isRegularFile(md.resourcePath) ||
	    !isRegularFile(md.thumbnailPath))
		return false;
	if (!md.staticImgPath.isEmpty() && md.staticImgPath != md.resourcePath &&
	    md.staticImgPath != md.thumbnailPath && !isRegularFile(md.staticImgPath))
		return false;
	if (skipGroupCheck || !md.canDelete)
		return true;
	return md.groupId == QLatin1String("MY") || md.groupId == QLatin1String("RECENT");
}

bool VTOMotionFileManager::filterValidItems(QList<MotionData> &valid, const QList<MotionData> &current,
					    const QList<MotionData> &items, QList<MotionData> *invalid) const
{
	for (const MotionData &item : items) {
		if (isValidMotionData(item, false))
			valid.append(item);
		else if (invalid)
			invalid->append(item);
	}
	return !sameIds(valid, current);
}

bool VTOMotionFileManager::filterShowItems(QList<MotionData> &out, const QList<MotionData> &current,
					   const QList<MotionData> &items) const
{
	for (const MotionData &item : items) {
		if (isValidMotionData(item, false) || hasThumbnailPixmap(item.itemId))
			out.append(item);
	}
	return !sameIds(out, current);
}

bool VTOMotionFileManager::collectNewItems(QList<MotionData> &out, const QList<MotionData> &items,
					   QList<MotionData> &known)
{
	bool appended = false;
	for (const MotionData &item : items) {
		if (removeMotionData(known, item.itemId))
			continue;
		out.append(item);
		appended = true;
	}
	return appended;
}

bool VTOMotionFileManager::removeMotionData(QList<MotionData> &list, const QString &itemId)
{
	MotionData unused;
	return takeMotionData(unused, list, itemId);
}

bool VTOMotionFileManager::takeMotionData(MotionData &out, QList<MotionData> &list, const QString &itemId)
{
	for (qsizetype i = 0; i < list.size(); ++i) {
		if (list.at(i).itemId == itemId) {
			out = list.takeAt(i);
			return true;
		}
	}
	return false;
}

void VTOMotionFileManager::notifyCheckedRemoved(const QList<MotionData> &removed)
{
	QStringList ids;
	for (const MotionData &item : removed) {
		const QByteArray id = item.itemId.toUtf8();
		log_debug(false, k_module, __FILE__, __LINE__, "notify check resource removed, itemId: %s",
			  id.constData());
		bool isVbUsed = false;
		bool isSourceUsed = false;
		VTOVirtualBgManager::checkResourceUsed(item.itemId, isVbUsed, isSourceUsed);
		emit checkedRemoved(item, isVbUsed, isSourceUsed);
		ids.append(item.itemId);
	}
	sourceClearBackgroundTemplate(ids);
}

void VTOMotionFileManager::setThumbnailPixmap(const QString &itemId, const QPixmap &source)
{
	QWriteLocker locker(&cacheLock_);
	std::array<QPixmap, 5> entry;
	entry[4] = source;
	cache_.insert(itemId, entry);
	// TODO(VTOMotionFileManager): build the tiles' normal and selected pixmaps of both styles.
}

bool VTOMotionFileManager::hasThumbnailPixmap(const QString &itemId) const
{
	QReadLocker locker(&cacheLock_);
	const auto it = cache_.constFind(itemId);
	return it != cache_.constEnd() && !it.value()[4].isNull();
}

void VTOMotionFileManager::removeThumbnailPixmap(const QString &itemId)
{
	QWriteLocker locker(&cacheLock_);
	cache_.remove(itemId);
}

void sourceClearBackgroundTemplate(const QStringList &itemIds)
{
	if (itemIds.isEmpty())
		return;
	const std::vector<OBSSourceAutoRelease> sources =
		vto_get_all_source("velto_background_template_source", "item_id", [&itemIds](const char *value) {
			return itemIds.contains(QString::fromUtf8(value ? value : ""));
		});
	for (const OBSSourceAutoRelease &source : sources) {
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "item_id", "");
		obs_data_set_string(settings, "file_path", "");
		obs_data_set_string(settings, "image_file_path", "");
		obs_data_set_string(settings, "thumbnail_file_path", "");
		obs_data_set_int(settings, "item_type", 0);
		obs_source_update(source, settings);
	}
}
