/*
 * Makes the real pages and cookie stores inside the engine. A store wraps the shared profile of
 * its folder; a page takes the profile of the store it is given, or a common in-memory one, and is
 * built with the options gathered here. The library reaches this code through newEnginePanel() and
 * engineStoreProfile() in the engine's table.
 */
#include "cef-widget.h"
#include "cookie-store.h"
#include "engine-parts.h"
#include "libwebview/browser-panel.h"

#include <libjournal/journal.h>

#include <util/bmem.h>

namespace {

const char k_module[] = "libwebview";

class VeltoQCef final : public VTOQCef {
public:
	~VeltoQCef() override = default;

	bool startBrowser() override { return true; }
	void waitBrowserReady() override {}

	QCefWidget *newBrowserWidget(QWidget *parent, const std::string &url, QCefCookieManager *store) override
	{
		return newBrowserWidgetEx(parent, url, {}, store, {}, false, QColor(255, 255, 255), {}, false);
	}

	QCefCookieManager *newCookieStore(const std::string &path, bool) override
	{
		const QString folder = vto_browser_cookie_folder(QString::fromStdString(path));
		// Empty when the path is absolute, climbs out of the root or names the root itself, or
		// when the root is unknown.
		if (folder.isEmpty()) {
			vto_warn(false, k_module, __FILE__, __LINE__, 0,
				 "cookie store refused: its path leaves the cookie root");
			return nullptr;
		}
		// The caller owns the store; a second one on the same folder shares the first one's
		// profile while that is alive.
		return new vto::webview::CookieStore(vto::webview::profileFor(folder));
	}

	char *cookieStorePath(const std::string &path) override
	{
		const QString folder = vto_browser_cookie_folder(QString::fromStdString(path));
		return folder.isEmpty() ? nullptr : bstrdup(folder.toUtf8().constData());
	}

	QCefWidget *newBrowserWidgetEx(QWidget *parent, const std::string &url, const std::string &script,
				       QCefCookieManager *store, const std::map<std::string, std::string> &headers,
				       bool showAtLoadEnded, const QColor &background, const std::string &css,
				       bool permitPopups) override
	{
		// entryOf() casts dynamically, so a null store and one of another class both give null
		// here.
		std::shared_ptr<vto::webview::ProfileEntry> entry = vto::webview::entryOf(store);
		if (!entry) {
			// Made on first need and kept, so pages without a store share their cookies.
			if (!memory)
				memory = vto::webview::memoryProfile();
			entry = memory;
		}
		vto::webview::PageOptions options;
		options.script = script;
		options.headers = headers;
		options.showAtLoadEnded = showAtLoadEnded;
		options.background = background;
		options.css = css;
		options.permitPopups = permitPopups;
		auto *widget = new vto::webview::CefWidget(parent, entry, options);
		if (!url.empty())
			widget->loadUrl(url);
		return widget;
	}

private:
	// The store of pages made without one.
	std::shared_ptr<vto::webview::ProfileEntry> memory;
};

} // namespace

namespace vto::webview {

VTOQCef *newEnginePanel()
{
	return new VeltoQCef();
}

QWebEngineProfile *engineStoreProfile(QCefCookieManager *store)
{
	auto entry = entryOf(store);
	return entry ? entry->profile() : nullptr;
}

} // namespace vto::webview
