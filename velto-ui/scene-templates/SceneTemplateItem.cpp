/*
 * Describes a template through two handles made from one library item, and plugs the category that
 * serves such items into the resource manager. A downloaded package is unpacked into its own
 * folder; findResource then searches the item's folder and stores the paths it finds as custom
 * attributes, which the getters read back. Both checkItem and itemDownloaded therefore run
 * findResource before they use or pass on the item. Title, size and version limit come from the
 * item's document instead and need no search.
 */
#include "SceneTemplateItem.h"

#include "log/log-wrappers.hpp"

#include <libbasekit/basekit-files.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace {
constexpr const char *k_config_json_attr = "Resource.ConfigJsonPath";
constexpr const char *k_main_image_attr = "Resource.MainSceneImagePath";
constexpr const char *k_main_video_attr = "Resource.MainSceneVideoPath";
constexpr const char *k_thumbnail1_attr = "Resource.MainSceneThumbnail_1";
constexpr const char *k_thumbnail2_attr = "Resource.MainSceneThumbnail_2";
constexpr const char *k_detail_attr = "Resource.DetailSceneThumbnail";

// Registered before the library loads its categories at start.
const bool k_scene_template_category_registered = [] {
	// onItemDownloaded may cross threads, and a queued delivery needs the metatype of its
	// argument.
	qRegisterMetaType<SceneTemplateItem>("SceneTemplateItem");
	// This runs during static initialization, so the category is a function-local static, built at
	// this first use whatever the order in which source files are initialized. The returned bool
	// serves only to make the lambda run.
	vto::rsm::getResourceManager()->registerCategory(&CategorySceneTemplate::instance());
	return true;
}();
} // namespace

SceneTemplateItem::SceneTemplateItem(const vto::rsm::Item &item) : m_first(item), m_second(item) {}

QString SceneTemplateItem::text(const char *key) const
{
	// A handle without shared data has no attributes to ask for; the path then reads as empty, the
	// same as one not found yet.
	if (!m_first.shared)
		return {};
	return m_first.customAttr(QString::fromLatin1(key)).toString();
}

void SceneTemplateItem::setText(const char *key, const QString &value) const
{
	m_first.setCustomAttr(QString::fromLatin1(key), value);
}

QString SceneTemplateItem::configJsonPath() const
{
	return text(k_config_json_attr);
}
QString SceneTemplateItem::mainSceneImagePath() const
{
	return text(k_main_image_attr);
}
QString SceneTemplateItem::mainSceneThumbnail1() const
{
	return text(k_thumbnail1_attr);
}
QString SceneTemplateItem::mainSceneThumbnail2() const
{
	return text(k_thumbnail2_attr);
}
QString SceneTemplateItem::mainSceneVideoPath() const
{
	return text(k_main_video_attr);
}

// The paths are kept as one JSON array of strings; an attribute that is absent or not an array
// gives an empty list.
QStringList SceneTemplateItem::detailSceneThumbnails() const
{
	if (!m_first.shared)
		return {};
	QStringList list;
	for (const QJsonValue &value : m_first.customAttr(QString::fromLatin1(k_detail_attr)).toArray())
		list << value.toString();
	return list;
}

void SceneTemplateItem::setConfigJsonPath(const QString &path) const
{
	setText(k_config_json_attr, path);
}
void SceneTemplateItem::setMainSceneImagePath(const QString &path) const
{
	setText(k_main_image_attr, path);
}
void SceneTemplateItem::setMainSceneThumbnail1(const QString &path) const
{
	setText(k_thumbnail1_attr, path);
}
void SceneTemplateItem::setMainSceneThumbnail2(const QString &path) const
{
	setText(k_thumbnail2_attr, path);
}
void SceneTemplateItem::setMainSceneVideoPath(const QString &path) const
{
	setText(k_main_video_attr, path);
}
void SceneTemplateItem::setDetailSceneThumbnails(const QStringList &paths) const
{
	m_first.setCustomAttr(QString::fromLatin1(k_detail_attr), QJsonArray::fromStringList(paths));
}

// Read as text, so that a document writing a number as a string (or a
// title as a number) still gives its value; absent, null or nested: empty.
QString SceneTemplateItem::title() const
{
	return m_second.attrText(QStringLiteral("properties/title"));
}
// toInt gives 0 for text that is not a whole number, so an absent width and one written as
// "1920.5" both read as 0. Callers have to take 0 as unknown.
int SceneTemplateItem::width() const
{
	return m_second.attrText(QStringLiteral("properties/width")).toInt();
}
int SceneTemplateItem::height() const
{
	return m_second.attrText(QStringLiteral("properties/height")).toInt();
}
QString SceneTemplateItem::versionLimit() const
{
	return m_second.attrText(QStringLiteral("properties/versionLimit"));
}
QString SceneTemplateItem::dir() const
{
	// Either shared data or a home folder is enough to ask the library for the folder; a
	// default-built item has neither and gives an empty text.
	return m_second.shared || !m_second.homeDir.isEmpty() ? m_second.dir() : QString();
}

CategorySceneTemplate &CategorySceneTemplate::instance()
{
	static CategorySceneTemplate category;
	return category;
}

QString CategorySceneTemplate::id()
{
	return QStringLiteral("scene_templates");
}

QString CategorySceneTemplate::packageDir(const QString &itemDir)
{
	return QDir(itemDir).filePath(QStringLiteral("package"));
}

bool CategorySceneTemplate::checkItem(vto::rsm::IResourceManager *, const vto::rsm::Item &item)
{
	SceneTemplateItem value(item);
	// findResource may return at once on paths stored earlier, so isItemValid asks the disk again
	// whether the files are there.
	findResource(value);
	return isItemValid(value);
}

QString CategorySceneTemplate::categoryId(vto::rsm::IResourceManager *) const
{
	return id();
}

bool CategorySceneTemplate::itemNeedDownload(vto::rsm::IResourceManager *, const vto::rsm::Item &item)
{
	return item.state() != vto::rsm::Downloading;
}

void CategorySceneTemplate::jsonLoaded(vto::rsm::IResourceManager *, bool, const QList<vto::rsm::Group> &)
{
	// Goes out after a failed load as well: neither the result nor the groups are passed on, so a
	// receiver learns only that the load has ended.
	emit onJsonDownloaded();
}

void CategorySceneTemplate::groupDownloaded(vto::rsm::IResourceManager *, const vto::rsm::Group &group, bool ok)
{
	if (!ok)
		emit onGroupDownloadFailed(group.groupId);
}

bool CategorySceneTemplate::unpackPackage(const QString &zipFile, QString *error)
{
	// A package never lands among the downloads or over an older copy
	// half-way: it goes into a folder of its own, swapped in when complete.
	const QString itemDir = QFileInfo(zipFile).absolutePath();
	const QString target = packageDir(itemDir);
	// The staging folder stands beside the target, "package.new" next to "package", so the swap
	// below is a plain rename within one parent folder.
	const QString staging = target + QStringLiteral(".new");
	// An unpacking that was cut short may have left files here, and they would otherwise mix with
	// the new package.
	QDir(staging).removeRecursively();
	if (!QDir().mkpath(staging)) {
		if (error)
			*error = QStringLiteral("no folder for the package");
		return false;
	}
	if (!vto::rsm::unzip(zipFile, staging, false, error)) {
		QDir(staging).removeRecursively();
		return false;
	}
	// A rename cannot replace a folder that still holds files, so the older copy has to go first.
	// That waits until the unzip has succeeded: a package that does not unpack leaves the older
	// copy untouched.
	QDir(target).removeRecursively();
	if (!QDir().rename(staging, target)) {
		QDir(staging).removeRecursively();
		if (error)
			*error = QStringLiteral("the package folder could not be replaced");
		return false;
	}
	return true;
}

void CategorySceneTemplate::getItemDownloadUrlAndHowSaves(vto::rsm::IResourceManager *,
							  std::list<vto::rsm::UrlAndHowSave> &list,
							  const vto::rsm::Item &item)
{
	log_info(false, moduleName(), __FILE__, __LINE__, "%p-%s: item=%s", static_cast<void *>(this),
		 "CategorySceneTemplate::getItemDownloadUrlAndHowSaves", item.itemId.toUtf8().constData());
	// The file is unpacked by the handler given here, whose false return refuses the package.
	// Capturing this is sound because the only instance is the static one, which outlives the
	// downloads.
	list.push_back(vto::rsm::UrlAndHowSave()
			       .setNames({QStringLiteral("resourceUrl")})
			       .setFileName(vto::rsm::UrlAndHowSave::FromUniqueId)
			       .setNeedDecompress(true)
			       .setDecompress([this](const vto::rsm::UrlAndHowSave &how, const QString &file) {
				       QString error;
				       if (unpackPackage(file, &error))
					       return true;
				       log_warn(false, moduleName(), __FILE__, __LINE__, "package of %s refused: %s",
						how.uniqueId.toUtf8().constData(), error.toUtf8().constData());
				       return false;
			       }));
}

void CategorySceneTemplate::itemDownloaded(vto::rsm::IResourceManager *manager, const vto::rsm::Item &item, bool ok,
					   const std::list<vto::rsm::DownloadResult> &)
{
	log_info(false, moduleName(), __FILE__, __LINE__, "%p-%s: item=%s, state=%s", static_cast<void *>(this),
		 "CategorySceneTemplate::itemDownloaded", item.itemId.toUtf8().constData(), ok ? "ok" : "failed");
	if (!ok) {
		// The library reports no group downloads of its own: a group whose
		// item failed has failed.
		for (const QString &groupId : item.groups) {
			vto::rsm::Group group;
			group.categoryId = id();
			group.groupId = groupId;
			group.valid = true;
			// Going through the category's own group handler keeps one place that emits the
			// failure. An item listed in three groups emits onGroupDownloadFailed three times,
			// once with each group id.
			groupDownloaded(manager, group, false);
		}
		return;
	}
	SceneTemplateItem value(item);
	// The search comes before the signal so that receivers find the paths filled in. Completeness
	// is not checked here; a receiver that needs it asks isItemValid.
	findResource(value);
	emit onItemDownloaded(value);
}

void CategorySceneTemplate::allDownload(vto::rsm::IResourceManager *, bool ok)
{
	log_info(false, moduleName(), __FILE__, __LINE__, "%p-%s: %d", static_cast<void *>(this),
		 "CategorySceneTemplate::allDownload", ok ? 1 : 0);
}

void CategorySceneTemplate::findResource(SceneTemplateItem &item)
{
	// With the main image and both thumbnails known, the earlier search stands. If one of the
	// three is missing, the whole search is done again.
	if (!item.mainSceneImagePath().isEmpty() && !item.mainSceneThumbnail1().isEmpty() &&
	    !item.mainSceneThumbnail2().isEmpty())
		return;
	// Cleared before the search, so that a file which is no longer found, or a missing folder,
	// leaves an empty path and not an old one.
	item.setMainSceneImagePath({});
	item.setMainSceneVideoPath({});
	item.setMainSceneThumbnail1({});
	item.setMainSceneThumbnail2({});
	item.setDetailSceneThumbnails({});
	// The folder that holds config.json is taken as the root of the package, wherever it lies
	// under the item's folder. Only files directly in it are looked at, not those in folders
	// below.
	const QString folder = vto_find_subdir_contains_spec_file(item.dir(), QStringLiteral("config.json"), true);
	if (folder.isEmpty())
		return;
	QStringList details;
	const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
	for (const QFileInfo &file : files) {
		const QString path = file.absoluteFilePath();
		// The base name ends at the first dot, so MainSceneImage.png and MainSceneImage.big.jpg
		// both count as the main image, and the later one in the listing wins. The listing is
		// sorted by name, which puts DetailSceneThumbnail_10.png before
		// DetailSceneThumbnail_2.png.
		const QString base = file.fileName().section(QLatin1Char('.'), 0, 0);
		if (file.fileName() == QLatin1String("config.json"))
			item.setConfigJsonPath(path);
		else if (base == QLatin1String("MainSceneImage"))
			item.setMainSceneImagePath(path);
		else if (base == QLatin1String("MainSceneVideo"))
			item.setMainSceneVideoPath(path);
		else if (base == QLatin1String("MainSceneThumbnail_1"))
			item.setMainSceneThumbnail1(path);
		else if (base == QLatin1String("MainSceneThumbnail_2"))
			item.setMainSceneThumbnail2(path);
		else if (base.startsWith(QLatin1String("DetailSceneThumbnail_")))
			details << path;
	}
	item.setDetailSceneThumbnails(details);
}

bool CategorySceneTemplate::isItemValid(const SceneTemplateItem &item)
{
	// The video and the detail images are left out on purpose of this list: a template without
	// them is still valid.
	for (const QString &path : {item.configJsonPath(), item.mainSceneImagePath(), item.mainSceneThumbnail1(),
				    item.mainSceneThumbnail2()}) {
		// isFile is false for a folder of that name as well as for a path that no longer exists.
		if (path.isEmpty() || !QFileInfo(path).isFile())
			return false;
	}
	return true;
}
