/*
 * Answers the resource manager's questions about reaction stickers and passes its callbacks on as
 * Qt signals. registerOnce hands the single instance to the manager, which then calls the
 * overrides. The list callbacks lead to finishDownloadJson and finishLoadJson. A downloaded item
 * is unzipped, given to VTOStickerDataHandler and only then announced by finishDownloadItem, while
 * checkItem tests whether its files on disk are complete.
 */
#include "CategoryVeltoSticker.h"

#include "VTOStickerDataHandler.h"
#include "VTOStickerParamWrapper.h"
#include "log/log-wrappers.hpp"

#include <QFileInfo>
#include <QUrl>

namespace {

constexpr const char *k_reaction_category_module = "CategoryVeltoSticker";

} // namespace

CategoryVeltoSticker &CategoryVeltoSticker::instance()
{
	static CategoryVeltoSticker category;
	return category;
}

void CategoryVeltoSticker::registerOnce()
{
	// The static initializer runs once even when several threads call at the same time. The meta
	// type is registered by name so that items can travel through queued signals.
	static const bool registered = [] {
		qRegisterMetaType<vto::rsm::Item>("vto::rsm::Item");
		vto::rsm::getResourceManager()->registerCategory(&instance());
		return true;
	}();
	(void)registered;
}

QString CategoryVeltoSticker::id()
{
	return QStringLiteral("reaction");
}

bool CategoryVeltoSticker::isMaskId(const QString &itemId)
{
	// Only the part before the first underscore counts, and case matters: "MASK_12" is a mask,
	// "MASKED_1" and an empty id are not.
	return itemId.split(QLatin1Char('_')).first() == QLatin1String("MASK");
}

bool CategoryVeltoSticker::checkItem(vto::rsm::IResourceManager *, const vto::rsm::Item &item)
{
	const QString archive = item.file(0);
	// The checks go from cheap to costly and each relies on the one before: the archive path gives
	// the package folder, the first group picks the parser, and the parsed parameters name the
	// files to look for.
	if (archive.isEmpty())
		return false;
	const VTOStickerDataHandler::PackagePaths package =
		VTOStickerDataHandler::PackageOf(archive, QUrl(item.attrText(QStringLiteral("resourceUrl"))));
	if (package.folder.isEmpty() || !QFileInfo(package.folder).isDir() || !QFileInfo::exists(package.paramFile))
		return false;
	if (item.groups.isEmpty() || item.groups.first().isEmpty())
		return false;
	const QString groupId = item.groups.first();
	const auto reader = VTOStickerDataHandler::CreateParamWrapper(groupId);
	if (!reader->Parse(package.paramFile))
		return false;
	for (const StickerFrameParam &param : reader->params) {
		const QString frames = VTOStickerDataHandler::PathInPackage(package.folder, param.resourceDirectory);
		// The video lies beside the frame directory under the same name: frames in "pkg/run" need
		// "pkg/run.mp4". One missing video makes the whole item unusable.
		if (frames.isEmpty() || !QFileInfo::exists(frames + QStringLiteral(".mp4")))
			return false;
		const QString image =
			VTOStickerDataHandler::GetTargetImagePath(frames, groupId, item.itemId, param.landscape == 1);
		// A missing target image only earns a warning; the item still passes.
		if (!QFileInfo::exists(image))
			log_warn(false, moduleName(), __FILE__, __LINE__,
				 "Failed to get velto sticker target image, the sticker will be abnormal when loop is "
				 "off.");
	}
	return true;
}

QString CategoryVeltoSticker::categoryId(vto::rsm::IResourceManager *) const
{
	return id();
}

int CategoryVeltoSticker::useMaxCount(vto::rsm::IResourceManager *)
{
	return 21;
}

void CategoryVeltoSticker::jsonDownloaded(vto::rsm::IResourceManager *manager, bool ok)
{
	log_info(false, k_reaction_category_module, __FILE__, __LINE__,
		 "[VeltoStickerResource] Json downloaded. result: %s", ok ? "OK" : "Failed");
	// A timeout is reported only for a failed download. The null check on the manager must stay
	// ahead of the call that uses it.
	emit finishDownloadJson(ok, !ok && manager && manager->getListAnswer(id()).timeout);
}

bool CategoryVeltoSticker::itemNeedLoad(vto::rsm::IResourceManager *, const QJsonObject &item)
{
	// Masks are turned away while the list loads, so they do not become items of this category.
	return !isMaskId(item.value(QStringLiteral("itemId")).toString());
}

void CategoryVeltoSticker::jsonLoaded(vto::rsm::IResourceManager *, bool, const QList<vto::rsm::Group> &)
{
	log_info(false, k_reaction_category_module, __FILE__, __LINE__, "[VeltoStickerResource] %s json loaded.",
		 id().toUtf8().constData());
	// The signal carries no result: the ok argument is ignored, and listeners hear of a failed
	// load the same way.
	emit finishLoadJson();
}

bool CategoryVeltoSticker::groupManualDownload(vto::rsm::IResourceManager *, const vto::rsm::Group &)
{
	return true;
}

bool CategoryVeltoSticker::itemManualDownload(vto::rsm::IResourceManager *, const vto::rsm::Item &)
{
	return true;
}

void CategoryVeltoSticker::getItemDownloadUrlAndHowSaves(vto::rsm::IResourceManager *,
							 std::list<vto::rsm::UrlAndHowSave> &list,
							 const vto::rsm::Item &)
{
	// One download per item, taken from its "resourceUrl" attribute. The archive is unpacked into
	// the folder it was saved in.
	list.push_back(vto::rsm::UrlAndHowSave()
			       .setNames({QStringLiteral("resourceUrl")})
			       .setFileName(vto::rsm::UrlAndHowSave::FromUniqueId)
			       .setNeedDecompress(true)
			       .setDecompress([](const vto::rsm::UrlAndHowSave &, const QString &file) {
				       return vto::rsm::unzip(file, QFileInfo(file).absolutePath(), false, nullptr);
			       }));
}

void CategoryVeltoSticker::itemDownloaded(vto::rsm::IResourceManager *, const vto::rsm::Item &item, bool ok,
					  const std::list<vto::rsm::DownloadResult> &results)
{
	// The videos are made before anyone hears of the item.
	if (ok)
		VTOStickerDataHandler::HandleStickerItem(item);
	// Only the first result is looked at, which matches the single download requested per item; an
	// empty list counts as no timeout.
	const bool timeout = !results.empty() && results.front().timeout;
	log_info(false, k_reaction_category_module, __FILE__, __LINE__,
		 "[VeltoStickerResource] Downloaded velto sticker: %s. result: %s, timeout: %s",
		 item.itemId.toUtf8().constData(), ok ? "OK" : "Failed", timeout ? "yes" : "no");
	// Sent for failures as well, so a listener waiting on the item is released either way.
	emit finishDownloadItem(item, ok, timeout);
}
