/*
 * Turns a downloaded sticker archive into videos and still images, and repairs sources that lost
 * theirs. HandleStickerItem derives the package folder from the archive path and URL, reads the
 * parameter file through a reader chosen by group, and remuxes frame folders that have no video
 * yet. CheckStickerSource collects sources with missing videos in a shared table and asks for
 * their downloads; a successful finish takes the item's entry out of the table and writes the new
 * paths into its sources. The JSON helpers read and write the download cache.
 */
#include "VTOStickerDataHandler.h"

#include "CategoryVeltoSticker.h"
#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "VTOStickerParamWrapper.h"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <libassetkit/assetkit.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/private-data.h>
#include <libobs-vto/remux.h>
#include <obs.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>

#include <map>
#include <vector>

namespace {

constexpr const char *k_sticker_module = "main/velto-sticker";

// One path component that names something inside its folder.
bool is_plain_sticker_name(const QString &name)
{
	// An empty name or "." would give the folder itself, ".." its parent, and a slash of either
	// kind another level. "a..b" still passes.
	return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
	       !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// The path with links resolved for the part of it that exists.
QString resolved_sticker_path(const QString &path)
{
	// canonicalFilePath gives nothing for a path that does not exist, so the missing tail is cut
	// off first and put back after. With only "/p/cat" present, "/p/cat/run.mp4" splits into
	// "/p/cat" and "/run.mp4".
	QString existing = QDir::cleanPath(path);
	QString rest;
	while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
		const int slash = existing.lastIndexOf(QLatin1Char('/'));
		// A relative path with no existing part runs out of slashes; the empty result makes
		// PathInPackage refuse it.
		if (slash < 0)
			return {};
		rest = existing.mid(slash) + rest;
		existing = existing.left(slash);
	}
	const QString canonical = QFileInfo(existing.isEmpty() ? QStringLiteral("/") : existing).canonicalFilePath();
	return canonical.isEmpty() ? QString() : QDir::cleanPath(canonical + rest);
}

} // namespace

VTOStickerDataHandler::PackagePaths VTOStickerDataHandler::PackageOf(const QString &archivePath, const QUrl &url)
{
	// Decoded after the split: an encoded "/" stays in the name and refuses it.
	const QString fileName = QUrl::fromPercentEncoding(url.fileName(QUrl::FullyEncoded).toUtf8());
	// Cut at the first dot: "cat.v2.zip" gives "cat", while ".zip" gives an empty base and is
	// refused.
	const QString base = fileName.section(QLatin1Char('.'), 0, 0);
	if (!is_plain_sticker_name(base) || archivePath.isEmpty())
		return {};
	// The parent folder comes from the archive, the package name from the URL: "/s/any.zip" with a
	// URL ending in "cat.zip" gives "/s/cat/" and "/s/cat/cat.json".
	const QString dir = QFileInfo(archivePath).absolutePath();
	PackagePaths paths;
	paths.folder = dir + QLatin1Char('/') + base + QLatin1Char('/');
	paths.paramFile = paths.folder + base + QStringLiteral(".json");
	return paths;
}

QString VTOStickerDataHandler::PathInPackage(const QString &packageFolder, const QString &name)
{
	if (!is_plain_sticker_name(name) || packageFolder.isEmpty())
		return {};
	const QString path = packageFolder + name;
	// Both sides are resolved, so a link above the package does not spoil the comparison, while a
	// link inside it that points elsewhere is found out.
	const QString root = resolved_sticker_path(packageFolder);
	const QString target = resolved_sticker_path(path);
	// The added slash matters: without it, root "/s/cat" would also accept "/s/cat2/run".
	if (root.isEmpty() || target.isEmpty() || !target.startsWith(root + QLatin1Char('/'))) {
		log_warn(false, k_sticker_module, __FILE__, __LINE__, "Sticker path refused: it leaves its package.");
		return {};
	}
	return path;
}

StickerHandleResult VTOStickerDataHandler::HandleStickerItem(const vto::rsm::Item &item)
{
	// The sticker's own fields are filled before any check, so a result that returns early still
	// tells which item it was, with success left false.
	StickerHandleResult result;
	result.setSticker(StickerData::fromItem(item));
	// The item's one download: its archive and the URL it came from.
	const QString archive = item.file(0);
	if (archive.isEmpty())
		return result;
	const PackagePaths package = PackageOf(archive, QUrl(item.attrText(QStringLiteral("resourceUrl"))));
	if (package.folder.isEmpty() || item.groups.isEmpty())
		return result;
	const QString groupId = item.groups.first();
	const std::shared_ptr<StickerParamWrapper> reader = CreateParamWrapper(groupId);
	if (!reader->Parse(package.paramFile))
		return result;
	bool allOk = true;
	for (const StickerFrameParam &param : reader->params) {
		// Directory "run" in "/s/cat/" gives frames "/s/cat/run" and the video beside them,
		// "/s/cat/run.mp4". The video name is checked separately, since that file may itself be a
		// link.
		const QString frames = PathInPackage(package.folder, param.resourceDirectory);
		const QString video = frames.isEmpty() ? QString() : frames + QStringLiteral(".mp4");
		// The order of the tests counts: remuxing is reached only with both names accepted and no
		// video there, so a repeated call reuses the earlier file.
		if (video.isEmpty() ||
		    PathInPackage(package.folder, param.resourceDirectory + QStringLiteral(".mp4")).isEmpty() ||
		    (!QFileInfo::exists(video) && !RemuxFrames(frames, video, param.frameRate))) {
			// One bad entry fails the whole result, but the loop goes on and the good entries
			// still fill in their paths.
			allOk = false;
			log_warn(false, k_sticker_module, __FILE__, __LINE__, "Failed to remux file:%s.",
				 QFileInfo(video).fileName().toUtf8().constData());
			continue;
		}
		const QString image = GetTargetImagePath(frames, groupId, item.itemId, param.landscape == 1);
		// With two entries of the same orientation the later one wins.
		if (param.landscape == 1) {
			result.landscapeVideo = video;
			result.landscapeImage = image;
		} else {
			result.portraitVideo = video;
			result.portraitImage = image;
		}
	}
	result.success = allOk;
	// A package with one orientation lends its paths to the other. Video and image are copied as a
	// pair so that they stay from the same frames.
	if (result.landscapeVideo.isEmpty()) {
		result.landscapeVideo = result.portraitVideo;
		result.landscapeImage = result.portraitImage;
	}
	if (result.portraitVideo.isEmpty()) {
		result.portraitVideo = result.landscapeVideo;
		result.portraitImage = result.landscapeImage;
	}
	return result;
}

bool VTOStickerDataHandler::RemuxFrames(const QString &frameFolder, const QString &videoPath, int frameRate)
{
	return mi_remux_do(frameFolder.toUtf8().constData(), videoPath.toUtf8().constData(), frameRate);
}

std::shared_ptr<StickerParamWrapper> VTOStickerDataHandler::CreateParamWrapper(const QString &groupId)
{
	// Every other group id, an unknown one too, gets the touch reader, so the result is never null
	// and HandleStickerItem uses it untested.
	if (groupId == QLatin1String("RandomTouch"))
		return std::make_shared<RandowTouch3DParamWrapper>();
	return std::make_shared<Touch2DStickerParamWrapper>();
}

QString VTOStickerDataHandler::GetTargetImagePath(const QString &frameFolder, const QString &groupId,
						  const QString &itemId, bool landscape)
{
	const QVariantList records = VTOSyncServerManager::instance()->getStickerReactions().value(groupId);
	int frame = 0;
	bool found = false;
	for (const QVariant &record : records) {
		const QVariantMap map = record.toMap();
		if (map.value(QStringLiteral("itemId")).toString() != itemId)
			continue;
		// A record without the key reads as frame 0, which the range test below turns into an
		// empty path.
		frame = map.value(landscape ? QStringLiteral("landscapeFrame") : QStringLiteral("portraitFrame"))
				.toInt();
		found = true;
		break;
	}
	if (!found || !QFileInfo(frameFolder).isDir())
		return {};
	// The sorted position is the frame number, so hidden files take a place too, and names compare
	// as text: "10.png" comes before "2.png".
	const QStringList files =
		QDir(frameFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
	// Frames count from 1: with 30 files, 1 picks index 0 and 30 picks index 29, while 0 and 31
	// give no image.
	if (frame < 1 || frame > files.size())
		return {};
	return frameFolder + QLatin1Char('/') + files.at(frame - 1);
}

QString VTOStickerDataHandler::DownloadCachePath()
{
	return vto_get_user_path(QStringLiteral("VeltoCast/velto_sticker/download_cache.json"));
}

bool VTOStickerDataHandler::ReadDownloadCache(QJsonObject &object)
{
	return ReadJsonFile(DownloadCachePath(), object);
}

bool VTOStickerDataHandler::AddDownloadCacheEntry(const QString &itemId, qint64 version, QJsonObject &object)
{
	// Inserting replaces an entry of the same id, so each item has one version. Only the object in
	// memory changes until WriteDownloadCache saves it.
	object.insert(itemId, QJsonObject{{QStringLiteral("id"), itemId}, {QStringLiteral("version"), version}});
	return true;
}

bool VTOStickerDataHandler::WriteDownloadCache(const QJsonObject &object)
{
	const QString path = DownloadCachePath();
	// Each step runs only if the one before succeeded; the folder must exist before the file is
	// written.
	return !path.isEmpty() && QDir().mkpath(QFileInfo(path).absolutePath()) && vto_write_json(path, object);
}

bool VTOStickerDataHandler::ReadJsonFile(const QString &path, QJsonObject &object)
{
	// An empty file and a missing one must tell apart, which the whole-file
	// reader of the base library does not.
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly))
		return false;
	// Text whose top level is an array also gives an empty object.
	object = QJsonDocument::fromJson(file.readAll()).object();
	return true;
}
namespace {

// Sticker sources waiting for their item's download, by item id.
std::map<QString, std::vector<OBSWeakSource>> &sticker_waiting_table()
{
	// No lock guards the table. Refreshes are queued to the application object's thread, so
	// CheckStickerSource must be called on that thread as well.
	static std::map<QString, std::vector<OBSWeakSource>> table;
	return table;
}

void update_sticker_source_settings(const vto::rsm::Item &item, obs_source_t *source)
{
	const StickerHandleResult result = VTOStickerDataHandler::HandleStickerItem(item);
	// On failure the source keeps its old settings, even if one orientation got its video.
	if (!result.success) {
		log_warn(false, k_sticker_module, __FILE__, __LINE__, "%s: Failed to remux file: %s",
			 "updateSourceSettings", item.itemId.toUtf8().constData());
		return;
	}
	log_info(false, k_sticker_module, __FILE__, __LINE__,
		 "re-download and uncompress sticker resource:'%s' successfully!", item.itemId.toUtf8().constData());
	OBSDataAutoRelease priv = vto_get_source_private_setting(source);
	obs_data_set_string(priv, "landscapeVideo", result.landscapeVideo.toUtf8().constData());
	obs_data_set_string(priv, "landscapeImage", result.landscapeImage.toUtf8().constData());
	obs_data_set_string(priv, "portraitVideo", result.portraitVideo.toUtf8().constData());
	obs_data_set_string(priv, "portraitImage", result.portraitImage.toUtf8().constData());
	vto_source_set_private_data(source, priv);
}

void refresh_sticker_sources_of_item(const vto::rsm::Item &item)
{
	auto &table = sticker_waiting_table();
	const auto it = table.find(item.itemId);
	if (it == table.end())
		return;
	// The list is moved out and its entry erased before any source is updated, so a second finish
	// of the same item finds nothing to do.
	const std::vector<OBSWeakSource> sources = std::move(it->second);
	table.erase(it);
	// A source destroyed during the download gives no strong reference and is skipped.
	for (const OBSWeakSource &weak : sources)
		if (OBSSource source = OBSGetStrongRef(weak))
			update_sticker_source_settings(item, source);
}

bool sticker_file_missing(obs_data_t *priv, const char *key)
{
	// A path that was never set counts as missing, just like one whose file is gone.
	const char *path = obs_data_get_string(priv, key);
	return !path || !*path || !QFileInfo::exists(QString::fromUtf8(path));
}

} // namespace

bool VTOStickerDataHandler::CheckStickerSource()
{
	auto &table = sticker_waiting_table();
	// Sources left waiting by an earlier call are dropped; those still lacking files are found
	// again below.
	table.clear();
	if (!obs_initialized())
		return true;
	// The callback returns true on every path because false would end the enumeration.
	obs_enum_sources(
		[](void *data, obs_source_t *source) {
			const char *id = obs_source_get_id(source);
			if (!id || strcmp(id, "velto_sticker_reaction") != 0)
				return true;
			OBSDataAutoRelease priv = obs_source_get_private_settings(source);
			if (sticker_file_missing(priv, "landscapeVideo") ||
			    sticker_file_missing(priv, "portraitVideo")) {
				// Keyed by item, so three sources using two stickers ask for two downloads. Weak
				// references keep the wait from holding a source alive.
				auto *waiting = static_cast<std::map<QString, std::vector<OBSWeakSource>> *>(data);
				(*waiting)[QString::fromUtf8(obs_data_get_string(priv, "resourceId"))].push_back(
					OBSGetWeakRef(source));
			}
			return true;
		},
		&table);
	if (table.empty())
		return true;
	log_info(false, k_sticker_module, __FILE__, __LINE__,
		 "There are %d sticker resource file missed, download it agin", int(table.size()));

	CategoryVeltoSticker::registerOnce();
	CategoryVeltoSticker &category = CategoryVeltoSticker::instance();
	// The static makes the connection once however often this runs; otherwise a finish would queue
	// one refresh per earlier call. It is made before the downloads are requested, so an early
	// finish is not missed.
	static const QMetaObject::Connection connection = QObject::connect(
		&category, &CategoryVeltoSticker::finishDownloadItem, &category,
		[](const vto::rsm::Item &item, bool ok, bool) {
			QPointer<QCoreApplication> app(QCoreApplication::instance());
			// The direct connection runs on whichever thread emits the signal; this queued call
			// moves the work to the application's thread. A failed download leaves its entry
			// waiting.
			QMetaObject::invokeMethod(
				app,
				[app, item, ok] {
					if (app && ok)
						refresh_sticker_sources_of_item(item);
				},
				Qt::QueuedConnection);
		},
		Qt::DirectConnection);
	(void)connection;

	// The ids are copied because the table may have changed by the time the groups arrive.
	QStringList ids;
	for (const auto &entry : table)
		ids.append(entry.first);
	// The catalogue may still be on its way when a collection loads.
	vto::rsm::getResourceManager()->getGroups(CategoryVeltoSticker::id(), [ids](const QList<vto::rsm::Group> &) {
		QMetaObject::invokeMethod(
			QCoreApplication::instance(),
			[ids] {
				for (const QString &id : ids)
					CategoryVeltoSticker::instance().downloadItem(id);
			},
			Qt::QueuedConnection);
	});
	return true;
}

bool VTOStickerDataHandler::ClearRecentUsed()
{
	CategoryVeltoSticker::instance().removeAllUsedItems(QStringLiteral("recentUsedGroup"), false);
	return true;
}
