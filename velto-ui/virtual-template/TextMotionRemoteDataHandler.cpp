/*
 * Connects the text-motion category's downloads with the UI. Worker threads note why an item
 * failed, the end of a pass takes that cause, and the UI thread then turns it into a signal or an
 * alert offering a retry. The page's explanation for having no templates is worked out afresh from
 * the manager's groups, the configured address and the list's state. A mutex guards the noted
 * failure, while the tab names have none and belong to the UI thread.
 */
#include "TextMotionRemoteDataHandler.h"

#include "CategoryTextTemplate.h"
#include "TextMotionWebBundle.h"
#include "log/log-wrappers.hpp"
#include "main/studio-window-calls.hpp"

#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libassetkit/assetkit.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOAlertView.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QThreadPool>
#include <QUrl>

#include <mutex>
#include <utility>

namespace {

std::mutex g_probe_mutex;
TextMotionRemoteDataHandler::PropertiesWindowProbe g_probe;

QWidget *open_properties_window()
{
	TextMotionRemoteDataHandler::PropertiesWindowProbe probe;
	{
		// The probe is copied under the lock and called after it is released, so a probe that sets
		// another one does not deadlock.
		std::lock_guard lock(g_probe_mutex);
		probe = g_probe;
	}
	if (probe)
		return probe();
	return studio_properties_window();
}

QString text_of(const char *key)
{
	return QString::fromUtf8(vto_translate(key));
}

QString list_address()
{
	return vto::settings::value(QString::fromLatin1(vto::settings::k_resources_list_url)).trimmed();
}

// The host (and port) of an address, as the user would read it.
QString host_of(const QString &address)
{
	// QUrl gives -1 for a port that is not written, so only an explicit one is shown, as in
	// "name:8080". Text without a host comes back unchanged, so the message still has something to
	// name.
	const QUrl url(address);
	if (url.host().isEmpty())
		return address;
	return url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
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
	// The folder check and copy run on a pool thread to keep file work off the caller's. The
	// callback is captured by value because this method returns before it is used. A failed copy
	// is only logged and does not change the answer the callback gets.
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
				// The answer is passed on to this object's thread. When the category is not ready,
				// the download is requested before the callback runs, and the callback still gets
				// false: it does not wait for that download.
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

// Does nothing while the app is exiting or no properties window is open, so a failed pass then
// raises no alert and emits no signal. Otherwise the signal's second argument tells a finished
// update (true) from one the user gave up (false); choosing to retry emits nothing here.
void TextMotionRemoteDataHandler::downloadPassEnded(bool ok, const DownloadFailure &failure)
{
	if (vto_get_app_exiting() || !open_properties_window())
		return;
	if (ok) {
		log_info(false, "libassetkit", __FILE__, __LINE__, "textmoiton update success");
		emit loadedTextmotionRes(true, true);
		return;
	}
	const VTOAlertView::ButtonMap buttons{{QDialogButtonBox::Ok, text_of("Retry")},
					      {QDialogButtonBox::Cancel, text_of("Resource.DownloadFailed.Quit")}};
	// Waits for the user's choice. Any result other than Ok, such as Cancel, counts as giving up.
	if (VTOAlertView::warning(nullptr, text_of("Alert.Title"), downloadFailedText(failure), buttons,
				  QDialogButtonBox::Ok) == QDialogButtonBox::Ok) {
		log_info(false, "libassetkit", __FILE__, __LINE__, "textmotion: User select retry download.");
		vto_async_call(this, [] { vto::rsm::getResourceManager()->download(CategoryTextTemplate::id()); });
		return;
	}
	log_info(false, "libassetkit", __FILE__, __LINE__, "textmotion: User select quit download.");
	emit loadedTextmotionRes(true, false);
}

void TextMotionRemoteDataHandler::noteDownloadFailure(const vto::rsm::DownloadResult &result)
{
	using Kind = DownloadFailure::Kind;
	Kind kind = Kind::Missing;
	// The order decides the cause. An unusable address is tested first, as such a result may also
	// have status 0. Damage is told by the error text, whatever the status. After that, status 0
	// means no answer, and a result such as 404 stays Missing.
	if (result.url.isEmpty() || !QUrl(result.url).isValid() || !vto::rsm::isAllowedUrl(QUrl(result.url)))
		kind = Kind::NoAddress;
	else if (result.error == QLatin1String("digest mismatch") || result.error == QLatin1String("unpack failed"))
		kind = Kind::Damaged;
	else if (result.statusCode == 0)
		kind = Kind::NoAnswer;
	// The check and the write share one lock, so when two downloads fail together only the first
	// to get here is kept.
	std::lock_guard lock(failureMutex);
	if (failure.kind != Kind::None)
		return;
	failure = {kind, host_of(result.url)};
}

TextMotionRemoteDataHandler::DownloadFailure TextMotionRemoteDataHandler::takeDownloadFailure()
{
	std::lock_guard lock(failureMutex);
	// Reading and resetting happen under the same lock, so a failure noted from another thread is
	// either returned now or kept for the next call.
	return std::exchange(failure, DownloadFailure());
}

QString TextMotionRemoteDataHandler::downloadFailedText(const DownloadFailure &failure)
{
	switch (failure.kind) {
	case DownloadFailure::Kind::NoAddress:
		return text_of("textmotion.download.failed.no.address");
	case DownloadFailure::Kind::NoAnswer:
		return text_of("textmotion.download.failed.no.answer").arg(failure.host);
	case DownloadFailure::Kind::Damaged:
		return text_of("textmotion.download.failed.damaged").arg(failure.host);
	case DownloadFailure::Kind::Missing:
	case DownloadFailure::Kind::None:
		break;
	}
	// A pass can fail with nothing noted; the host is then empty and the list's own host is named
	// instead.
	return text_of("textmotion.download.failed.missing")
		.arg(failure.host.isEmpty() ? host_of(list_address()) : failure.host);
}

void TextMotionRemoteDataHandler::listFailed()
{
	if (vto_get_app_exiting() || !open_properties_window())
		return;
	log_info(false, "text-template", __FILE__, __LINE__, "textmotion: the template list did not come");
	emit templateListFailed();
}

// The checks run from the strongest reason down: any group with items gives an empty text, then a
// missing address is reported, and only then does the list's state count. Ready here means that
// the list was read but brought no items.
QString TextMotionRemoteDataHandler::unavailableText() const
{
	vto::rsm::IResourceManager *manager = vto::rsm::getResourceManager();
	// Templates a list brought before are offered whatever came since.
	for (const vto::rsm::Group &group : manager->getGroups(CategoryTextTemplate::id()))
		if (!group.items.isEmpty())
			return {};
	const QString address = list_address();
	if (address.isEmpty())
		return text_of("textmotion.templates.no.host");
	switch (manager->getJsonState(CategoryTextTemplate::id())) {
	case vto::rsm::Failed:
		return text_of("textmotion.templates.list.failed").arg(host_of(address));
	case vto::rsm::Ready:
		return text_of("textmotion.templates.none").arg(host_of(address));
	default:
		return {};
	}
}

bool TextMotionRemoteDataHandler::canRetryList() const
{
	return !list_address().isEmpty();
}

// Only requests the category's download again, the same call the alert's retry makes; it does not
// check for an address, which canRetryList() tells.
void TextMotionRemoteDataHandler::retryList()
{
	log_info(false, "text-template", __FILE__, __LINE__, "textmotion: User asked for the template list again.");
	vto::rsm::getResourceManager()->download(CategoryTextTemplate::id());
}
