/*
 * Renders a web page off screen and hands its frames to a SharedFrame. apply() sets size, sound
 * and address; once the view makes its drawing child, watchDelegate() hooks that child's render
 * signals. Renders lead to paced grabs, and grab() leaves the newest image under frameMutex with
 * fresh set. A finished load is announced as "source_notify" under sourceMutex. For a page with a
 * folder, both the navigation check and the request interceptor are given that folder.
 */
#include "browser-page.h"

#include "page-confinement.h"

#include <libjournal/journal.h>
#include <libwebview/qt-gl-context.h>

#include <QApplication>
#include <QChildEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <atomic>
#include <vector>

namespace vto_browser {

constexpr const char *k_module = "browser-source";

class ConfinedPage : public QWebEnginePage {
public:
	ConfinedPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent) {}

	QString folder;

protected:
	bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
	{
		if (folder.isEmpty() || inside_folder(url, folder))
			return true;
		vto_warn(false, k_module, __FILE__, __LINE__, 1, "navigation outside the page's folder refused: %s",
			 url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveFragment).toUtf8().constData());
		return false;
	}

	// The page's own messages are its only diagnostics.
	void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
				      const QString &) override
	{
		const QByteArray text = message.left(4096).toUtf8();
		const vto_log_level_t to = level == ErrorMessageLevel     ? VTO_LOG_WARN
					   : level == WarningMessageLevel ? VTO_LOG_INFO
									  : VTO_LOG_DEBUG;
		vto_log(true, to, k_module, __FILE__, __LINE__, 2, "page console (line %d): %s", line,
			text.constData());
	}
};

namespace {

// One profile for every source, kept off the record: a browser source shares
// no cookies or cache with the studio's sign-in pages.
QWebEngineProfile *source_profile()
{
	static QPointer<QWebEngineProfile> profile;
	if (!profile)
		profile = new QWebEngineProfile(qApp);
	return profile;
}

// The engine's frame interval, 1 ms at least.
qint64 frame_interval_ms()
{
	obs_video_info ovi = {};
	if (!obs_get_video_info(&ovi) || !ovi.fps_num)
		return 1;
	// Whole milliseconds, rounded down: 60000/1001 fps gives 1001 * 1000 / 60000 = 16. Above 1000
	// fps the division yields 0, which the minimum lifts to 1.
	return qMax<qint64>(1, qint64(ovi.fps_den) * 1000 / ovi.fps_num);
}

void log_muted_once()
{
	static std::atomic<bool> logged{false};
	if (!logged.exchange(true))
		vto_info(false, k_module, __FILE__, __LINE__, 0,
			 "page audio cannot be routed into the engine: a source set to route it is muted");
}

} // namespace

BrowserPage::BrowserPage(std::shared_ptr<SharedFrame> shared) : shared_(std::move(shared))
{
	// The page draws through OpenGL on the UI thread (libwebview/qt-gl-context.h).
	vto_release_qt_gl_context_between_events();
	view_ = new QWebEngineView;
	// The view must count as shown to render; this attribute keeps its window off the screen.
	view_->setAttribute(Qt::WA_DontShowOnScreen);
	view_->setAttribute(Qt::WA_ShowWithoutActivating);
	page_ = new ConfinedPage(source_profile(), view_);
	page_->setBackgroundColor(Qt::transparent);
	page_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
	interceptor_ = new FolderInterceptor(this);
	view_->setPage(page_);
	view_->installEventFilter(this);
	connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) { loaded(ok); });
}

BrowserPage::~BrowserPage()
{
	// The view's drawing child is left for a later deferred deletion, a
	// window of its own until then; its page is gone by now, so it goes here.
	std::vector<QPointer<QQuickWidget>> children;
	// Held as QPointers because deleting the view may take some children along; those then read
	// null and their delete does nothing.
	for (QQuickWidget *child : view_->findChildren<QQuickWidget *>())
		children.emplace_back(child);
	// The page goes with the view; the interceptor must outlive it.
	delete view_;
	for (const QPointer<QQuickWidget> &child : children)
		delete child.data();
}

bool BrowserPage::eventFilter(QObject *watched, QEvent *event)
{
	// At ChildAdded the child may still be under construction and not yet be found as a
	// QQuickWidget; ChildPolished comes later and catches it.
	if (watched == view_ && (event->type() == QEvent::ChildPolished || event->type() == QEvent::ChildAdded))
		watchDelegate();
	return QObject::eventFilter(watched, event);
}

// The view draws through a child it makes once a page renders; every frame
// that child renders is grabbed.
void BrowserPage::watchDelegate()
{
	auto *quick = view_->findChild<QQuickWidget *>();
	if (!quick || quick == delegate_)
		return;
	delegate_ = quick;
	connect(
		quick->quickWindow(), &QQuickWindow::afterRendering, this,
		[this] {
			// grabFramebuffer() renders too and raises this signal, so without the flag each grab
			// would schedule another without end. The connection is direct because a queued call
			// would come after grabbing_ is cleared.
			if (!grabbing_)
				scheduleGrab();
		},
		Qt::DirectConnection);
	connect(quick->quickWindow(), &QQuickWindow::afterFrameEnd, this, vto_release_qt_gl_context,
		Qt::DirectConnection);
	scheduleGrab();
}

// Merges renders into one pending grab. With a 33 ms interval, a render 10 ms after the last grab
// waits 23 ms; after 40 ms the grab is queued at once. It is not called directly, since the caller
// may be inside the view's own rendering.
void BrowserPage::scheduleGrab()
{
	if (grabScheduled_)
		return;
	grabScheduled_ = true;
	const auto grabNow = [this] {
		grabScheduled_ = false;
		grab();
	};
	const qint64 wait = sinceGrab_.isValid() ? frame_interval_ms() - sinceGrab_.elapsed() : 0;
	if (wait > 0)
		QTimer::singleShot(int(wait), this, grabNow);
	else
		QMetaObject::invokeMethod(this, grabNow, Qt::QueuedConnection);
}

void BrowserPage::grab()
{
	if (!delegate_ || current_.width <= 0 || current_.height <= 0)
		return;
	grabbing_ = true;
	QImage image = delegate_->grabFramebuffer();
	vto_release_qt_gl_context();
	grabbing_ = false;
	if (image.isNull())
		return;
	if (image.format() != QImage::Format_RGBA8888_Premultiplied)
		image.convertTo(QImage::Format_RGBA8888_Premultiplied);
	sinceGrab_.start();
	// The conversion is done before the lock, so a reader waits only for the move.
	std::lock_guard lock(shared_->frameMutex);
	shared_->frame = std::move(image);
	shared_->fresh = true;
}

// The first call counts as both moved and resized. A new address always loads; a change of size or
// sound alone reloads the page unless ignoreReload is set.
void BrowserPage::apply(const PageSettings &next)
{
	const bool moved = !applied_ || next.url != current_.url;
	const bool resized = !applied_ || next.width != current_.width || next.height != current_.height;
	const bool changed = moved || resized || next.muted != current_.muted;
	current_ = next;
	applied_ = true;
	if (resized) {
		view_->resize(qMax(next.width, 1), qMax(next.height, 1));
		if (!view_->isVisible())
			view_->show();
	}
	if (next.muted)
		log_muted_once();
	page_->setAudioMuted(next.muted);
	if (moved) {
		const QString folder = page_folder(next.url);
		// Folder and interceptor are set before load(), so the new page's first requests are
		// judged by its own folder, not the previous one.
		page_->folder = folder;
		interceptor_->setFolder(folder);
		page_->setUrlRequestInterceptor(folder.isEmpty() ? nullptr : interceptor_);
		if (next.url.isLocalFile() && folder.isEmpty())
			vto_warn(false, k_module, __FILE__, __LINE__, 1, "the page's file cannot be found: %s",
				 next.url.toDisplayString(QUrl::RemoveQuery).toUtf8().constData());
		page_->load(next.url);
	} else if (changed && !next.ignoreReload) {
		page_->triggerAction(QWebEnginePage::Reload);
	}
}

void BrowserPage::dispatchEvent(const QString &event, const QByteArray &json)
{
	// Both go in as string literals: the JSON is parsed by the page, never
	// run as script.
	const QByteArray args =
		QJsonDocument(QJsonArray{event, QString::fromUtf8(json)}).toJson(QJsonDocument::Compact);
	// Event ping with detail {"a":1} arrives as ["ping","{\"a\":1}"], and a[1] is parsed. Text
	// that is not JSON dispatches nothing; its console error comes back through
	// javaScriptConsoleMessage() as a warning.
	const QString script =
		QStringLiteral("(function(a){var d;try{d=JSON.parse(a[1]);}catch(e){"
			       "console.error('script event '+a[0]+' dropped: its detail is not JSON');return;}"
			       "window.dispatchEvent(new CustomEvent(a[0],{detail:d}));})(%1);")
			.arg(QString::fromUtf8(args));
	page_->runJavaScript(script);
}

void BrowserPage::loaded(bool ok)
{
	if (!ok) {
		vto_warn(false, k_module, __FILE__, __LINE__, 1, "the page did not load: %s",
			 current_.url.toDisplayString(QUrl::RemoveQuery).toUtf8().constData());
		return;
	}
	// Held until the signal returns, so a thread that needs this lock to clear source waits for
	// the receivers; null means there is no source to notify.
	std::lock_guard lock(shared_->sourceMutex);
	if (!shared_->source)
		return;
	calldata_t cd;
	calldata_init(&cd);
	calldata_set_ptr(&cd, "source", shared_->source);
	calldata_set_int(&cd, "message", notify_loaded);
	calldata_set_int(&cd, "sub_code", 0);
	signal_handler_signal(obs_get_signal_handler(), "source_notify", &cd);
	calldata_free(&cd);
}

} // namespace vto_browser
