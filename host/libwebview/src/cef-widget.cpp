#include "cef-widget.h"

#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <QJsonDocument>
#include <QJsonValue>
#include <QUrl>

#include <mutex>

namespace vto::webview {

namespace {

const char k_init_script[] = "velto-init-script";
const char k_css_script[] = "velto-page-css";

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

} // namespace

PopupPage::PopupPage(std::shared_ptr<ProfileEntry> entry, QObject *parent)
	: QWebEnginePage(entry->profile(), parent), profileEntry(std::move(entry))
{
}

QWebEnginePage *PopupPage::createWindow(WebWindowType)
{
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
	view->setPage(page);
	layout->addWidget(view);
	setInitScript(options.script);
	applyCss();

	connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) { emit urlChanged(url.toString()); });
	connect(page, &QWebEnginePage::titleChanged, this, &QCefWidget::titleChanged);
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
	if (interceptor)
		static_cast<HeaderInterceptor *>(interceptor.get())->setPage(address);
	if (view)
		view->page()->load(address);
}

void CefWidget::setInitScript(const std::string &script)
{
	options.script = script;
	if (view)
		replaceScript(view->page(), k_init_script, QString::fromStdString(script),
			      QWebEngineScript::DocumentCreation);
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

} // namespace vto::webview
