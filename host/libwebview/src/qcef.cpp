#include "cef-widget.h"
#include "cookie-store.h"
#include "libwebview/browser-panel.h"

#include <host-api/host-api.h>
#include <libjournal/journal.h>

#include <QDir>
#include <QFile>

#include <util/bmem.h>

#include <sys/stat.h>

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
		if (folder.isEmpty()) {
			vto_warn(false, k_module, __FILE__, __LINE__, 0,
				 "cookie store refused: its path leaves the cookie root");
			return nullptr;
		}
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
		std::shared_ptr<vto::webview::ProfileEntry> entry = vto::webview::entryOf(store);
		if (!entry) {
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

std::unique_ptr<VTOQCef> vto_create_qcef()
{
	return std::make_unique<VeltoQCef>();
}

int vto_qcef_version()
{
	return 2;
}

QString vto_browser_cookie_root()
{
	const QString root = vto_get_user_path(QStringLiteral("VeltoCast/plugin_config/obs-browser"));
	if (root.isEmpty())
		return {};
	QDir().mkpath(root);
	::chmod(QFile::encodeName(root).constData(), 0700);
	return QDir::cleanPath(root);
}

QString vto_browser_cookie_folder(const QString &path)
{
	const QString root = vto_browser_cookie_root();
	if (root.isEmpty() || QDir::isAbsolutePath(path))
		return {};
	const QString folder = QDir::cleanPath(root + QLatin1Char('/') + path);
	if (!folder.startsWith(root + QLatin1Char('/')))
		return {};
	return folder;
}

QWebEngineProfile *vto_cookie_store_profile(QCefCookieManager *store)
{
	auto entry = vto::webview::entryOf(store);
	return entry ? entry->profile() : nullptr;
}
