#include "TextMotionRemoteDataHandler.h"

#include "CategoryTextTemplate.h"
#include "TextMotionWebBundle.h"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"

#include <host-api/live-controls.h>
#include <libbasekit/basekit.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QThreadPool>

#include <mutex>

namespace {

std::mutex g_probe_mutex;
TextMotionRemoteDataHandler::PropertiesWindowProbe g_probe;

QWidget *open_properties_window()
{
	TextMotionRemoteDataHandler::PropertiesWindowProbe probe;
	{
		std::lock_guard lock(g_probe_mutex);
		probe = g_probe;
	}
	if (probe)
		return probe();
	VTOBasic *basic = VTOBasic::instance();
	return basic ? basic->getPropertiesWindow() : nullptr;
}

} // namespace

TextMotionRemoteDataHandler *TextMotionRemoteDataHandler::instance()
{
	static TextMotionRemoteDataHandler *handler = [] {
		auto *made = new TextMotionRemoteDataHandler;
		// Posted updates and the signal belong to the UI thread, whichever
		// thread asked first.
		if (QCoreApplication *app = QCoreApplication::instance())
			made->moveToThread(app->thread());
		return made;
	}();
	return handler;
}

TextMotionRemoteDataHandler::TextMotionRemoteDataHandler()
{
	updateTemplateGroups();
}

void TextMotionRemoteDataHandler::setPropertiesWindowProbe(PropertiesWindowProbe probe)
{
	std::lock_guard lock(g_probe_mutex);
	g_probe = std::move(probe);
}

void TextMotionRemoteDataHandler::updateTemplateGroups()
{
	const QList<vto::rsm::Group> list = vto::rsm::getResourceManager()->getGroups(CategoryTextTemplate::id());
	// Keys past a shrunken list keep their old names.
	for (int i = 0; i < list.size(); ++i)
		groups.insert(i, list.at(i).groupId.toLower());
}

bool TextMotionRemoteDataHandler::initTMData(const std::function<void(bool)> &callback)
{
	QThreadPool::globalInstance()->start([this, callback] {
		if (!QFileInfo(text_motion_web::webFolder()).isDir()) {
			copyTextmotionWeb();
			const bool copied = text_motion_web::copyIfNewer(text_motion_web::libraryWebFolder(),
									 text_motion_web::webFolder()) !=
					    text_motion_web::CopyResult::Failed;
			log_info(false, "text-template", __FILE__, __LINE__,
				 "copytextmotion res from library to textmotion dir  %s",
				 copied ? "success" : "failed");
		}
		vto::rsm::getResourceManager()->getCategory(
			CategoryTextTemplate::id(), [this, callback](vto::rsm::ICategory *, bool ok) {
				vto_async_call(this, [callback, ok] {
					if (!ok)
						vto::rsm::getResourceManager()->download(CategoryTextTemplate::id());
					if (callback)
						callback(ok);
				});
			});
	});
	return true;
}

void TextMotionRemoteDataHandler::downloadPassEnded(bool ok)
{
	if (vto_get_app_exiting() || !open_properties_window())
		return;
	if (ok) {
		log_info(false, "libassetkit", __FILE__, __LINE__, "textmoiton update success");
		emit loadedTextmotionRes(true, true);
		return;
	}
	if (vto_show_download_failed_alert(nullptr) == QDialogButtonBox::Ok) {
		log_info(false, "libassetkit", __FILE__, __LINE__, "textmotion: User select retry download.");
		vto_async_call(this, [] { vto::rsm::getResourceManager()->download(CategoryTextTemplate::id()); });
		return;
	}
	log_info(false, "libassetkit", __FILE__, __LINE__, "textmotion: User select quit download.");
	emit loadedTextmotionRes(true, false);
}
