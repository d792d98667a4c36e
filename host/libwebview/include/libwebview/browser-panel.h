#pragma once
// The browser panels: pages inside the studio's windows and docks, each with
// a cookie store of its own. Stores keep their persistent cookies in one
// folder each below the cookie root (vto_browser_cookie_root); session
// cookies stay in memory.

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QWebEngineProfile;

class QCefCookieManager {
public:
	virtual ~QCefCookieManager() = default;

	// Both empty: every cookie of the store. An empty name: every cookie
	// sent to the URL. Otherwise the cookie of that name sent to the URL.
	virtual bool removeCookies(const std::string &url, const std::string &name) = 0;
	// Writes the store's pending changes to disk.
	virtual bool flushCookies() = 0;
};

class VTOQCefCookieManager : public QCefCookieManager {
public:
	struct Cookie {
		std::string name;
		std::string value;
		// As the store keeps it: a leading dot for a domain cookie, the bare
		// host for a host-only one.
		std::string domain;
	};
	using CookiesCallback = std::function<void(const std::vector<Cookie> &cookies)>;

	// The store's cookies, on a later turn of the UI thread's event loop,
	// after the cookie events already queued.
	virtual void readAllCookies(const CookiesCallback &callback) = 0;
	// httpOnly marks the cookie hidden from the page's script.
	virtual bool putCookie(const std::string &url, const std::string &name, const std::string &value,
			       const std::string &domain, const std::string &path, bool httpOnly) = 0;
};

class QCefWidget : public QWidget {
	Q_OBJECT
public:
	using QWidget::QWidget;

	virtual void loadUrl(const std::string &url) = 0;
	// Runs in every page the widget loads, before the page's own scripts.
	virtual void setInitScript(const std::string &script) = 0;
	// Pages may open windows without a user gesture.
	virtual void permitAllPopups(bool allow) = 0;
	// Ends the page; the widget stays, empty.
	virtual void shutDown() = 0;
	virtual void reloadPage() = 0;
	// Runs in the page shown now (not in later ones).
	virtual void executeJavaScript(const std::string &script) = 0;
	// Raises a window event named type in the page, its detail the text;
	// nothing is sent while type is empty.
	virtual void sendMessage(const QString &type, const QString &text) = 0;
	// Asks the page to close (its unload handlers run), then ends it as
	// shutDown does.
	virtual void closeBrowser() = 0;
	// For a page of an outside service, before its first load: it gets no
	// sendToCpp/sendToVelto and no channel back to the studio.
	virtual void removeBridge() = 0;
	// From now on the page reaches only the files of folder: no other file,
	// no network address, no window of its own. For pages that came with a
	// download and talk to the studio.
	virtual void confineToFolder(const QString &folder) { (void)folder; }

signals:
	void urlChanged(const QString &url);
	void titleChanged(const QString &title);
	void loadEnded();
	// A page's window.sendToCpp(type, object) (or window.sendToVelto): the
	// object, or the object a JSON text names; anything else arrives empty.
	void msgRecevied(const QString &type, const QJsonObject &message);
};

class QCef {
public:
	virtual ~QCef() = default;

	// The browser is ready at once: true.
	virtual bool startBrowser() = 0;
	virtual void waitBrowserReady() = 0;
	// store null: a store of the panel's own that lives in memory only.
	virtual QCefWidget *newBrowserWidget(QWidget *parent, const std::string &url, QCefCookieManager *store) = 0;
	// path is relative to the cookie root; null when it would leave it. Owned
	// by the caller, who deletes it before the panel.
	virtual QCefCookieManager *newCookieStore(const std::string &path, bool persistSessionCookies) = 0;
	// The absolute folder of the store of path, for libobs' bfree; null when
	// path would leave the cookie root.
	virtual char *cookieStorePath(const std::string &path) = 0;
};

class VTOQCef : public QCef {
public:
	// headers go with every request of the page. showAtLoadEnded keeps the
	// widget hidden until the first load has ended; css is put into every
	// page; transparent lets the page show what lies behind the widget.
	virtual QCefWidget *newBrowserWidgetEx(QWidget *parent, const std::string &url, const std::string &script,
					       QCefCookieManager *store,
					       const std::map<std::string, std::string> &headers, bool showAtLoadEnded,
					       const QColor &background, const std::string &css, bool transparent) = 0;
};

// Registers the page with the studio's web pages, as one of its own (chat,
// live information) or not: it gets the events sent to such pages as window
// events ("velto_events", the text in the event's detail), and its
// sendToCpp("invoke", request) reaches the front-end API's web-request
// callback as that page. Until the widget is destroyed.
void vto_webview_register_page(QCefWidget *widget, const QString &name, bool own);

// The panel object the main window core keeps for the process.
std::unique_ptr<VTOQCef> vto_create_qcef();
// The panel interface's version: 3 (widgets can be shut down and closed,
// pages' scripts are run and send messages).
int vto_qcef_version();

// "<user folder>/VeltoCast/plugin_config/obs-browser", made 0700 on first use.
QString vto_browser_cookie_root();
// The folder of the store of a relative path; empty when the path is
// absolute or climbs out of the root.
QString vto_browser_cookie_folder(const QString &path);
// The store's profile, for the library's own pages.
QWebEngineProfile *vto_cookie_store_profile(QCefCookieManager *store);
