#include "CategoryTextTemplate.h"

#include "TextMotionRemoteDataHandler.h"
#include "TextMotionWebBundle.h"

#include "log/log-wrappers.hpp"
#include <libbasekit/basekit.h>

#include <QCoreApplication>
#include <QFileInfo>

CategoryTextTemplate &CategoryTextTemplate::instance()
{
	static CategoryTextTemplate category;
	return category;
}

void CategoryTextTemplate::registerOnce()
{
	static const bool registered = [] {
		vto::rsm::getResourceManager()->registerCategory(&instance());
		return true;
	}();
	(void)registered;
}

QString CategoryTextTemplate::id()
{
	return QStringLiteral("textTemplatePC");
}

QString CategoryTextTemplate::screenImageFolder()
{
	return vto::rsm::getAppDataPath(QStringLiteral("textTemplatePC/web/static/screen_img"));
}

QString CategoryTextTemplate::categoryId(vto::rsm::IResourceManager *) const
{
	return id();
}

bool CategoryTextTemplate::checkItem(vto::rsm::IResourceManager *, const vto::rsm::Item &item)
{
	// The library fetches what is not usable: the thumbnail the button plays
	// must be there, and a screen saver's pictures too. An item of no group
	// needs only its thumbnail.
	const QString thumbnail = item.file(0);
	if (thumbnail.isEmpty() || !QFileInfo(thumbnail).isFile())
		return false;
	if (!item.groups.isEmpty() && item.groups.first() == QLatin1String("SCREEN SAVER"))
		return QFileInfo(screenImageFolder()).isDir();
	return true;
}

void CategoryTextTemplate::jsonDownloaded(vto::rsm::IResourceManager *, bool)
{
	copyTextmotionWeb();
}

void CategoryTextTemplate::jsonLoaded(vto::rsm::IResourceManager *, bool ok, const QList<vto::rsm::Group> &)
{
	// The groups are read on the UI thread, so they are written there too.
	TextMotionRemoteDataHandler *handler = TextMotionRemoteDataHandler::instance();
	vto_async_call(handler, [handler, ok] {
		handler->updateTemplateGroups();
		// No pass follows a list that did not come: an open window hears it here.
		if (!ok)
			handler->listFailed();
	});
}

void CategoryTextTemplate::getItemDownloadUrlAndHowSaves(vto::rsm::IResourceManager *,
							 std::list<vto::rsm::UrlAndHowSave> &list,
							 const vto::rsm::Item &item)
{
	const QByteArray itemId = item.itemId.toUtf8();
	log_info(false, moduleName(), __FILE__, __LINE__, "getItemDownloadUrlAndHowSaves textTemplatePC %s",
		 itemId.constData());
	const QString language =
		vto_velto_get_locale() == QLatin1String("ko-KR") ? QStringLiteral("ko") : QStringLiteral("en");
	// The thumbnail first: it is file 0, which the template button plays.
	list.push_back(vto::rsm::UrlAndHowSave()
			       .setNames({QStringLiteral("properties/mediaProperties/thumbnail/%1/url").arg(language)})
			       .setFileName(vto::rsm::UrlAndHowSave::FromUniqueId));
	// Only screen savers have a preview: an item without one is not a failed download.
	const QString preview = QStringLiteral("properties/mediaProperties/preview/%1/url").arg(language);
	if (item.attrText(preview).isEmpty())
		return;
	list.push_back(vto::rsm::UrlAndHowSave()
			       .setNames({preview})
			       .setFileName(vto::rsm::UrlAndHowSave::FromUniqueId)
			       .setNeedDecompress(true)
			       .setDecompress([](const vto::rsm::UrlAndHowSave &, const QString &filePath) {
				       if (QFileInfo(filePath).suffix() != QLatin1String("zip"))
					       return true;
				       return vto::rsm::unzip(filePath, screenImageFolder(), false, nullptr);
			       }));
}

void CategoryTextTemplate::itemDownloaded(vto::rsm::IResourceManager *, const vto::rsm::Item &, bool ok,
					  const std::list<vto::rsm::DownloadResult> &results)
{
	if (ok)
		return;
	for (const vto::rsm::DownloadResult &result : results) {
		if (!result.ok) {
			TextMotionRemoteDataHandler::instance()->noteDownloadFailure(result);
			return;
		}
	}
}

void CategoryTextTemplate::allDownload(vto::rsm::IResourceManager *, bool ok)
{
	log_info(false, moduleName(), __FILE__, __LINE__, "allDownload textTemplatePC");
	TextMotionRemoteDataHandler *handler = TextMotionRemoteDataHandler::instance();
	// Taken here, once every item of this pass was heard: read on the UI
	// thread, it could be a later pass's, or stay for a later pass to tell.
	const TextMotionRemoteDataHandler::DownloadFailure failure = handler->takeDownloadFailure();
	vto_async_call(handler, [handler, ok, failure] { handler->downloadPassEnded(ok, failure); });
}

bool copyTextmotionWeb()
{
	const text_motion_web::CopyResult result =
		text_motion_web::copyIfNewer(text_motion_web::pluginWebFolder(), text_motion_web::webFolder());
	const bool copied = result != text_motion_web::CopyResult::Failed;
	log_info(false, "libassetkit", __FILE__, __LINE__, "copyTextmotionWeb %s", copied ? "success" : "failed");
	return copied;
}
