/*
 * Builds a dialog or widget around one page and turns the web view's signals into the caller's
 * callbacks. A factory picks the cookie store, then the window's constructor makes its page, lays
 * out the page's view and starts the load last, once the signals are connected. Address changes
 * and script messages are reported until the page is finished, a state that done, close and the
 * window's destruction share.
 */
#include "libwebview/browser.h"

#include "cef-widget.h"
#include "cookie-store.h"
#include "engine-parts.h"
#include "libwebview/browser-panel.h"

#include <libjournal/journal.h>

#include <QDialog>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QWebEnginePage>

namespace vto::browser {

namespace {

const char k_module[] = "libwebview";

Cookies toCookies(const QList<QNetworkCookie> &list)
{
	Cookies cookies;
	for (const QNetworkCookie &one : list)
		cookies.append({QString::fromUtf8(one.name()), QString::fromUtf8(one.value()), one.domain(), one.path(),
				one.isSecure(), one.isHttpOnly()});
	return cookies;
}

// The page of a dialog or widget, and what its callbacks are told.
class Page final : public IBrowser {
public:
	Page(QWidget *owner, const Params &params, std::shared_ptr<webview::ProfileEntry> entry)
		: owner(owner), params(params), entry(entry)
	{
		webview::PageOptions options;
		options.showAtLoadEnded = params.showAtLoadEnded;
		options.background = params.backgroundColor;
		options.css = params.css.toStdString();
		options.script = params.script.toStdString();
		for (auto it = params.headers.cbegin(); it != params.headers.cend(); ++it)
			options.headers.emplace(it.key(), it.value());
		// Here entry is the constructor's parameter. The member copied it before this move, so the
		// page and its view both hold the cookie store's profile.
		widget_ = new webview::CefWidget(owner, std::move(entry), options);
		QObject::connect(widget_, &QCefWidget::urlChanged, owner, [this](const QString &url) { report(url); });
		QObject::connect(widget_, &QCefWidget::msgRecevied, owner,
				 [this](const QString &type, const QJsonObject &message) {
					 if (this->params.messageReceived && !finished)
						 this->params.messageReceived(this, type, message);
				 });
	}

	~Page() override { finish(); }

	void done(int result) override
	{
		finish();
		if (auto *dialog = qobject_cast<QDialog *>(owner.data()))
			dialog->done(result);
		else if (widget_)
			widget_->shutDown();
	}

	void sendMessage(const QString &type, const QString &message) override
	{
		QWebEnginePage *page = widget_ ? widget_->page() : nullptr;
		if (type.isEmpty() || !page)
			return;
		// The JSON writer escapes quotes and line breaks, so the text stays one object literal in
		// the script: type login with message a"b gives {"message":"a\"b","type":"login"}.
		const QJsonObject detail{{QStringLiteral("type"), type}, {QStringLiteral("message"), message}};
		const QString json = QString::fromUtf8(QJsonDocument(detail).toJson(QJsonDocument::Compact));
		page->runJavaScript(
			QStringLiteral("window.dispatchEvent(new CustomEvent('vto-message', {detail: %1}));")
				.arg(json));
	}

	void close() override
	{
		finish();
		// reject ends in the dialog's done with result 0, so a page closed before its first load
		// is handled there too.
		if (auto *dialog = qobject_cast<QDialog *>(owner.data()))
			dialog->reject();
		else if (widget_)
			widget_->shutDown();
	}

	void load(const QString &url) override
	{
		if (widget_)
			widget_->loadUrl(url.toStdString());
	}

	QString url() const override
	{
		QWebEnginePage *page = widget_ ? widget_->page() : nullptr;
		return page ? page->url().toString() : QString();
	}

	QWidget *widget() const override { return owner; }

	webview::CefWidget *cefWidget() const { return widget_; }

	// Runs the done callback, once.
	void finish()
	{
		if (finished)
			return;
		// Set before the callback, so a callback that calls done or close finds the page finished
		// and does not run a second time.
		finished = true;
		if (params.browserDone)
			params.browserDone(this);
	}

private:
	void report(const QString &url)
	{
		if (!params.urlChanged || finished)
			return;
		// Read on a later turn, once the cookies the navigation set (a
		// redirect's Set-Cookie) have reached the store.
		QMetaObject::invokeMethod(
			owner,
			[this, url]() {
				// Asked again because the page may have ended since the signal. The address is
				// from the signal but the cookies are read now, so the first of two quick changes
				// may already see the second's cookies.
				if (!finished)
					params.urlChanged(this, url, toCookies(entry->cookies()));
			},
			Qt::QueuedConnection);
	}

	QPointer<QWidget> owner;
	Params params;
	std::shared_ptr<webview::ProfileEntry> entry;
	QPointer<webview::CefWidget> widget_;
	bool finished = false;
};

class BrowserDialog final : public QDialog {
public:
	BrowserDialog(const Params &params, std::shared_ptr<webview::ProfileEntry> entry)
		: QDialog(params.parent,
			  Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
		  page(this, params, std::move(entry)), waitForLoad(params.showAtLoadEnded)
	{
		auto *layout = new QHBoxLayout(this);
		layout->setContentsMargins(0, 0, 0, 0);
		layout->setSpacing(0);
		layout->addWidget(page.cefWidget());
		resize(params.size.isValid() && !params.size.isEmpty() ? params.size : QSize(800, 600));
		setWindowTitle(params.title);
		if (params.autoSetTitle)
			connect(page.cefWidget(), &QCefWidget::titleChanged, this, &QWidget::setWindowTitle);
		// Comes after a failed load too, so an unreachable page still brings up its dialog. Later
		// loads change nothing here.
		connect(page.cefWidget(), &QCefWidget::loadEnded, this, [this]() {
			if (!waitForLoad)
				return;
			waitForLoad = false;
			if (wantsShow)
				QDialog::setVisible(true);
		});
		page.load(params.url);
	}

	// exec() shows the dialog through here and then waits in its event loop. Until the first load
	// has ended the wish is only noted, for the loadEnded handler to carry out; hiding passes at
	// once and drops the wish.
	void setVisible(bool visible) override
	{
		wantsShow = visible;
		if (visible && waitForLoad)
			return;
		QDialog::setVisible(visible);
	}

	// Reached from accept, reject and the page's handle alike. Finishing first runs the done
	// callback while exec() has not yet returned.
	void done(int result) override
	{
		page.finish();
		if (waitForLoad && wantsShow && !isVisible()) {
			// exec() ends on the hide of a shown dialog: a page that ends
			// before its first load (a redirect to a callback) shows it
			// off screen first.
			waitForLoad = false;
			setAttribute(Qt::WA_DontShowOnScreen, true);
			QDialog::setVisible(true);
			QDialog::done(result);
			setAttribute(Qt::WA_DontShowOnScreen, false);
			return;
		}
		QDialog::done(result);
	}

	Page page;

private:
	bool waitForLoad = false;
	bool wantsShow = false;
};

class BrowserWidget final : public QWidget {
public:
	BrowserWidget(const Params &params, std::shared_ptr<webview::ProfileEntry> entry)
		: QWidget(params.parent), page(this, params, std::move(entry))
	{
		auto *layout = new QHBoxLayout(this);
		layout->setContentsMargins(0, 0, 0, 0);
		layout->setSpacing(0);
		layout->addWidget(page.cefWidget());
		page.load(params.url);
	}

	Page page;
};

std::shared_ptr<webview::ProfileEntry> entryFor(const Params &params)
{
	if (params.cookieStoragePath.isEmpty())
		return webview::memoryProfile();
	const QString folder = vto_browser_cookie_folder(params.cookieStoragePath);
	if (folder.isEmpty()) {
		vto_warn(false, k_module, __FILE__, __LINE__, 0,
			 "browser refused: its cookie path leaves the cookie root");
		return nullptr;
	}
	return webview::profileFor(folder);
}

} // namespace

QDialog *engineBrowserDialog(const Params &params)
{
	if (params.url.isEmpty())
		return nullptr;
	auto entry = entryFor(params);
	if (!entry)
		return nullptr;
	return new BrowserDialog(params, std::move(entry));
}

QWidget *engineBrowserWidget(const Params &params, const BrowserDone &done)
{
	auto entry = entryFor(params);
	if (!entry)
		return nullptr;
	Params own = params;
	// An empty function counts as not given and leaves params.browserDone in force.
	if (done)
		own.browserDone = done;
	return new BrowserWidget(own, std::move(entry));
}

// Neither window class declares Q_OBJECT, so qobject_cast could not tell them from other dialogs
// and widgets. A null widget gives null as well.
IBrowser *engineBrowserOf(QWidget *widget)
{
	if (auto *dialog = dynamic_cast<BrowserDialog *>(widget))
		return &dialog->page;
	if (auto *embedded = dynamic_cast<BrowserWidget *>(widget))
		return &embedded->page;
	return nullptr;
}

} // namespace vto::browser
