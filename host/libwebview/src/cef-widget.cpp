#include "cef-widget.h"

#include <QDir>
#include <QFileInfo>

#include <QFile>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QUrl>

#include <libjournal/journal.h>
#include <libwebview/qt-gl-context.h>

#include <mutex>

namespace vto::webview {

namespace {

const char k_module[] = "libwebview";
const char k_init_script[] = "velto-init-script";
const char k_css_script[] = "velto-page-css";
const char k_bridge_object[] = "veltoBridge";

// The page's side of the web channel: sendToCpp and sendToVelto exist from
// the document's creation on, so a start-up script can call them; calls
// made before the channel connected are sent once it has.
const char k_bridge_script[] = R"JS(
(function() {
	if (window.sendToCpp)
		return;
	var bridge = null, waiting = [];
	function send(type, message) {
		if (bridge)
			bridge.send(String(type), message === undefined ? {} : message);
		else
			waiting.push([type, message]);
	}
	function connect() {
		if (bridge || !window.qt || !qt.webChannelTransport || !window.QWebChannel)
			return false;
		new QWebChannel(qt.webChannelTransport, function(channel) {
			bridge = channel.objects.veltoBridge;
			var queued = waiting;
			waiting = [];
			queued.forEach(function(one) { send(one[0], one[1]); });
		});
		return true;
	}
	window.sendToCpp = send;
	// Also sendToVelto(text): the text is a request to the studio.
	window.sendToVelto = function(type, message) {
		if (message === undefined && typeof type === 'string' && type.charAt(0) === '{')
			send('invoke', type);
		else
			send(type, message);
	};
	if (!connect())
		document.addEventListener('DOMContentLoaded', connect);
})();
)JS";

// Qt's script of the page side of a web channel, from Qt WebChannel's resources.
QString channel_script()
{
	static const QString source = [] {
		QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
		if (!file.open(QIODevice::ReadOnly)) {
			vto_error(false, k_module, __FILE__, __LINE__, 0,
				  "web channel script missing: pages cannot send messages");
			return QString();
		}
		return QString::fromUtf8(file.readAll());
	}();
	return source;
}

QString json_text(const QJsonValue &value)
{
	// A one-element array, since a bare value is not a JSON document.
	const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
	return array.mid(1, array.size() - 2);
}

// The page's headers (a session, a language) are for the page's own host:
// its images, scripts and frames from elsewhere, and the places it links
// to, get none of them.
class HeaderInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
	explicit HeaderInterceptor(const std::map<std::string, std::string> &headers) : headers(headers) {}

	void setPage(const QUrl &url)
	{
		std::lock_guard lock(mutex);
		pageUrl = url;
	}

	void interceptRequest(QWebEngineUrlRequestInfo &info) override
	{
		if (!isPageHost(info.requestUrl()))
			return;
		for (const auto &[name, value] : headers)
			info.setHttpHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
	}

private:
	static int portOf(const QUrl &url)
	{
		const QString scheme = url.scheme().toLower();
		return url.port(scheme == QLatin1String("https") || scheme == QLatin1String("wss") ? 443 : 80);
	}

	bool isPageHost(const QUrl &url) const
	{
		std::lock_guard lock(mutex);
		return !pageUrl.host().isEmpty() && url.host().compare(pageUrl.host(), Qt::CaseInsensitive) == 0 &&
		       portOf(url) == portOf(pageUrl);
	}

	const std::map<std::string, std::string> headers;
	mutable std::mutex mutex;
	QUrl pageUrl;
};

void replaceScript(QWebEnginePage *page, const char *name, const QString &source,
		   QWebEngineScript::InjectionPoint point)
{
	QWebEngineScriptCollection &scripts = page->scripts();
	for (const QWebEngineScript &old : scripts.find(QLatin1String(name)))
		scripts.remove(old);
	if (source.isEmpty())
		return;
	QWebEngineScript script;
	script.setName(QLatin1String(name));
	script.setSourceCode(source);
	script.setInjectionPoint(point);
	script.setWorldId(QWebEngineScript::MainWorld);
	script.setRunsOnSubFrames(false);
	scripts.insert(script);
}

// Whether url is a file inside folder (a canonical path), links resolved.
bool is_file_inside(const QUrl &url, const QString &folder)
{
	if (!url.isLocalFile() || folder.isEmpty())
		return false;
	const QFileInfo info(url.toLocalFile());
	const QString path = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
	return path.startsWith(folder + QLatin1Char('/'));
}

// Lets a confined page load its own folder's files and nothing else.
class FolderInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
	explicit FolderInterceptor(const QString &folder) : folder(folder) {}

	void interceptRequest(QWebEngineUrlRequestInfo &info) override
	{
		const QUrl url = info.requestUrl();
		const QString scheme = url.scheme().toLower();
		if (scheme == QLatin1String("qrc") || scheme == QLatin1String("data") ||
		    scheme == QLatin1String("about") || scheme == QLatin1String("blob"))
			return;
		if (!is_file_inside(url, folder))
			info.block(true);
	}

private:
	const QString folder;
};

} // namespace

PopupPage::PopupPage(std::shared_ptr<ProfileEntry> entry, QObject *parent)
	: QWebEnginePage(entry->profile(), parent), profileEntry(std::move(entry))
{
	// Else Chromium drops a page's own redirect to an application scheme
	// before we could see it.
	settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
}

bool PopupPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
	if (!confinedFolder.isEmpty()) {
		const QString scheme = url.scheme().toLower();
		return scheme == QLatin1String("about") || scheme == QLatin1String("data") ||
		       is_file_inside(url, confinedFolder);
	}
	// The engine's own schemes and the web's; any other belongs to an application.
	static const QStringList web = {
		QStringLiteral("http"),       QStringLiteral("https"),    QStringLiteral("about"),
		QStringLiteral("data"),       QStringLiteral("blob"),     QStringLiteral("file"),
		QStringLiteral("filesystem"), QStringLiteral("qrc"),      QStringLiteral("javascript"),
		QStringLiteral("chrome"),     QStringLiteral("devtools"), QStringLiteral("view-source")};
	if (web.contains(url.scheme().toLower())) {
		if (isMainFrame)
			lastWebRequest = url;
		return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
	}
	// Never handed to the desktop: a login's answer is for the page's owner.
	if (isMainFrame)
		emit appSchemeNavigation(url, lastWebRequest);
	return false;
}

QWebEnginePage *PopupPage::createWindow(WebWindowType)
{
	if (!confinedFolder.isEmpty())
		return nullptr;
	auto *window = new QWebEngineView();
	window->setAttribute(Qt::WA_DeleteOnClose);
	auto *page = new PopupPage(profileEntry, window);
	window->setPage(page);
	connect(page, &QWebEnginePage::windowCloseRequested, window, &QWidget::close);
	window->resize(800, 600);
	window->show();
	return page;
}

CefWidget::CefWidget(QWidget *parent, std::shared_ptr<ProfileEntry> entry, const PageOptions &options)
	: QCefWidget(parent), profileEntry(std::move(entry)), options(options)
{
	// The view draws through OpenGL on the UI thread, where the engine enters
	// its graphics too.
	vto_release_qt_gl_context_between_events();
	auto *layout = new QVBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	view = new QWebEngineView(this);
	auto *page = new PopupPage(profileEntry, view);
	page->setBackgroundColor(options.background);
	if (!options.headers.empty()) {
		interceptor = std::make_unique<HeaderInterceptor>(options.headers);
		page->setUrlRequestInterceptor(interceptor.get());
	}
	page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, options.permitPopups);
	channel = new QWebChannel(this);
	auto *bridge = new PageBridge(channel);
	channel->registerObject(QLatin1String(k_bridge_object), bridge);
	connect(bridge, &PageBridge::received, this, &QCefWidget::msgRecevied);
	page->setWebChannel(channel, QWebEngineScript::MainWorld);
	view->setPage(page);
	layout->addWidget(view);
	setInitScript(options.script);
	applyCss();

	connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
		lastShown = url;
		emit urlChanged(url.toString());
	});
	connect(page, &PopupPage::appSchemeNavigation, this, [this](const QUrl &url, const QUrl &from) {
		// A check of the addresses must know who sent the page there.
		if (from.isValid() && from != lastShown) {
			lastShown = from;
			emit urlChanged(from.toString());
		}
		emit urlChanged(url.toString(QUrl::FullyEncoded));
	});
	connect(page, &QWebEnginePage::titleChanged, this, &QCefWidget::titleChanged);
	connect(page, &QWebEnginePage::windowCloseRequested, this, [this]() {
		// Only a close this widget asked for ends the page; the page is
		// deleted after its own signal has returned.
		if (closing)
			QMetaObject::invokeMethod(this, &CefWidget::shutDown, Qt::QueuedConnection);
	});
	connect(page, &QWebEnginePage::loadFinished, this, [this](bool) {
		if (!firstLoadEnded) {
			firstLoadEnded = true;
			if (this->options.showAtLoadEnded && view)
				view->show();
		}
		emit loadEnded();
	});
	if (options.showAtLoadEnded)
		view->hide();
}

CefWidget::~CefWidget()
{
	shutDown();
}

QWebEnginePage *CefWidget::page() const
{
	return view ? view->page() : nullptr;
}

void CefWidget::loadUrl(const std::string &url)
{
	const QUrl address(QString::fromStdString(url));
	if (auto *headers = dynamic_cast<HeaderInterceptor *>(interceptor.get()))
		headers->setPage(address);
	if (view)
		view->page()->load(address);
}

void CefWidget::setInitScript(const std::string &script)
{
	options.script = script;
	if (!view)
		return;
	// One script, so the bridge is there before the caller's part runs.
	const QString source = !bridged ? QString::fromStdString(script)
					: channel_script() + QLatin1Char('\n') + QLatin1String(k_bridge_script) +
						  QStringLiteral("\n;\n") + QString::fromStdString(script);
	replaceScript(view->page(), k_init_script, source, QWebEngineScript::DocumentCreation);
}

void CefWidget::applyCss()
{
	if (!view || options.css.empty())
		return;
	const QString css =
		QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{QString::fromStdString(options.css)})
					  .toJson(QJsonDocument::Compact));
	const QString source = QStringLiteral("(function(){var s=document.createElement('style');"
					      "s.textContent=%1[0];(document.head||document.documentElement)"
					      ".appendChild(s);})();")
				       .arg(css);
	replaceScript(view->page(), k_css_script, source, QWebEngineScript::DocumentReady);
}

void CefWidget::permitAllPopups(bool allow)
{
	options.permitPopups = allow;
	if (view)
		view->page()->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, allow);
}

void CefWidget::reloadPage()
{
	if (view)
		view->page()->triggerAction(QWebEnginePage::Reload);
}

void CefWidget::executeJavaScript(const std::string &script)
{
	if (view && !script.empty())
		view->page()->runJavaScript(QString::fromStdString(script));
}

void CefWidget::sendMessage(const QString &type, const QString &text)
{
	if (!view || type.isEmpty())
		return;
	// Both go in as JSON texts: nothing in them is read as script.
	view->page()->runJavaScript(QStringLiteral("window.dispatchEvent(new CustomEvent(%1, {detail: %2}));")
					    .arg(json_text(type), json_text(text)));
}

void CefWidget::confineToFolder(const QString &folder)
{
	if (!view)
		return;
	// An empty or missing folder confines to nothing at all.
	const QString canonical = QFileInfo(folder).canonicalFilePath();
	const QString target = canonical.isEmpty() ? QStringLiteral("/nonexistent-confined-folder") : canonical;
	auto *page = static_cast<PopupPage *>(view->page());
	page->confineTo(target);
	page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
	page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
	auto confined = std::make_unique<FolderInterceptor>(target);
	page->setUrlRequestInterceptor(confined.get());
	interceptor = std::move(confined);
}

void CefWidget::closeBrowser()
{
	if (!view)
		return;
	closing = true;
	view->page()->triggerAction(QWebEnginePage::RequestClose);
}

void CefWidget::removeBridge()
{
	if (!bridged)
		return;
	bridged = false;
	if (view)
		view->page()->setWebChannel(nullptr);
	setInitScript(options.script);
}

void CefWidget::shutDown()
{
	if (!view)
		return;
	// The page goes before its profile can.
	QWebEngineView *old = view;
	view = nullptr;
	old->page()->disconnect(this);
	delete old;
}

void PageBridge::send(const QString &type, const QJsonValue &message)
{
	if (message.isObject()) {
		emit received(type, message.toObject());
		return;
	}
	const QJsonDocument named = QJsonDocument::fromJson(message.toString().toUtf8());
	if (!named.isObject()) {
		const QByteArray name = type.toUtf8();
		vto_warn(false, k_module, __FILE__, __LINE__, 1,
			 "page message \"%s\" carries no object; it arrives empty", name.constData());
	}
	emit received(type, named.object());
}

} // namespace vto::webview
