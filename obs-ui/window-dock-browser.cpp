#include "window-dock-browser.hpp"

#include "panel-cookies.hpp"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOStyle.h>

#include <nlohmann/json.hpp>

#include <QCloseEvent>
#include <QRegularExpression>
#include <QShowEvent>

namespace {

QCefCookieManager *&dock_store_slot()
{
	static QCefCookieManager *store = nullptr;
	return store;
}

} // namespace

QCefCookieManager *browser_dock_cookie_store()
{
	QCefCookieManager *&store = dock_store_slot();
	if (!store && browser_panel)
		store = browser_panel->newCookieStore("browser_docks", false);
	return store;
}

void delete_browser_dock_cookie_store()
{
	QCefCookieManager *&store = dock_store_slot();
	if (!store)
		return;
	store->flushCookies();
	delete store;
	store = nullptr;
}

std::string twitch_popout_script(const QString &url, const QString &domain, const QString &root)
{
	if (domain.isEmpty() || !url.contains(domain + QLatin1String("/popout")) ||
	    !url.contains(QLatin1String("dashboard/live")))
		return {};
	static const QRegularExpression login(QStringLiteral("^[A-Za-z0-9_]+$"));
	const QRegularExpression popout(QRegularExpression::escape(domain) + QStringLiteral("/popout/([^/]+)/"));
	const QString channel = popout.match(url).captured(1);
	// The name goes into script: only Twitch's login alphabet is let through.
	if (channel.isEmpty() || !login.match(channel).hasMatch())
		return {};
	const std::string referrer = (root + channel + QLatin1String("/dashboard/live")).toStdString();
	return "Object.defineProperty(document, 'referrer', { get: () => " + nlohmann::json(referrer).dump() + "});";
}

BrowserDock::BrowserDock(const QString &title) : OBSDock(nullptr), dockTitle(title)
{
	setWindowTitle(title);
	vto_add_css(this, {QStringLiteral("BrowserDock")});
	setAttribute(Qt::WA_NativeWindow);
}

BrowserDock::~BrowserDock()
{
	delete embeddedWidget.data();
}

void BrowserDock::setWidget(QCefWidget *widget)
{
	if (embeddedWidget && embeddedWidget != widget)
		delete embeddedWidget.data();
	embeddedWidget = widget;
	pageEnded = false;
	VTODock::setWidget(widget);
	followPage();
}

void BrowserDock::setPageSetup(const std::string &url, const std::string &script, bool popups)
{
	pageUrl = url;
	initScript = script;
	allowPopups = popups;
}

void BrowserDock::loadUrl(const std::string &url)
{
	pageUrl = url;
	if (embeddedWidget && !pageEnded)
		embeddedWidget->loadUrl(url);
}

void BrowserDock::followPage()
{
	if (!embeddedWidget)
		return;
	connect(embeddedWidget.data(), &QCefWidget::urlChanged, this, [this](const QString &url) {
		if (!url.isEmpty())
			pageUrl = url.toStdString();
	});
}

void BrowserDock::closeEmbeddedBrowser()
{
	if (browser_panel_version() < 2 || !embeddedWidget)
		return;
	embeddedWidget->shutDown();
	pageEnded = true;
}

void BrowserDock::recreatePage()
{
	// The studio's close ended every page for good.
	if (!browser_panel || vto_get_app_exiting())
		return;
	QCefWidget *widget = browser_panel->newBrowserWidget(this, pageUrl, browser_dock_cookie_store());
	if (!widget)
		return;
	if (!initScript.empty())
		widget->setInitScript(initScript);
	if (browser_panel_version() > 0)
		widget->permitAllPopups(allowPopups);
	setWidget(widget);
	// A page made while the dock is shown needs showing itself.
	widget->show();
}

void BrowserDock::closeEvent(QCloseEvent *event)
{
	OBSDock::closeEvent(event);
	if (event->isAccepted())
		closeEmbeddedBrowser();
}

void BrowserDock::showEvent(QShowEvent *event)
{
	OBSDock::showEvent(event);
	// Our panels drop the page on shut-down: a dock shown again would stay blank.
	if (pageEnded)
		recreatePage();
	setWindowTitle(dockTitle);
}
