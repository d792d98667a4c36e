/*
 * Passes page requests on through the engine's function table and answers null when there is no
 * table, so a caller sees a missing engine as a page that could not be made. The cookie conversion
 * works without the engine.
 */
#include "engine-loader.h"
#include "libwebview/browser.h"

namespace vto::browser {

QDialog *newBrowserDialog(const Params &params)
{
	const webview::EngineTable *engine = webview::engine();
	return engine ? engine->newBrowserDialog(params) : nullptr;
}

QWidget *newBrowserWidget(const Params &params, const BrowserDone &done)
{
	const webview::EngineTable *engine = webview::engine();
	return engine ? engine->newBrowserWidget(params, done) : nullptr;
}

IBrowser *browserOf(QWidget *widget)
{
	// No page exists before the engine is loaded.
	const webview::EngineTable *engine = webview::loadedEngine();
	return engine && widget ? engine->browserOf(widget) : nullptr;
}

QList<QNetworkCookie> toNetworkCookieList(const Cookies &cookies)
{
	QList<QNetworkCookie> list;
	for (const Cookie &one : cookies) {
		// Cookie carries no expiry date, so these come out as session cookies.
		QNetworkCookie cookie(one.name.toUtf8(), one.value.toUtf8());
		cookie.setDomain(one.domain);
		cookie.setPath(one.path);
		cookie.setSecure(one.secure);
		cookie.setHttpOnly(one.httpOnly);
		list.append(cookie);
	}
	return list;
}

} // namespace vto::browser
