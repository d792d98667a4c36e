/*
 * Stands in for the engine's panel object, so that callers can hold one without Qt WebEngine being
 * mapped. Calls that need a page or a store go through enginePanel(), which loads the engine and
 * keeps its panel; a null from it becomes a null result. Cookie paths are worked out here without
 * the engine, and the engine's side uses the same functions.
 */
#include "engine-loader.h"
#include "libwebview/browser-panel.h"

#include <host-api/host-api.h>

#include <QDir>
#include <QFile>

#include <util/bmem.h>

#include <sys/stat.h>

namespace {

// The panel object of the process: the engine is loaded by the first page or
// store asked for, so a process that makes none never maps Qt WebEngine.
class PanelForwarder final : public VTOQCef {
public:
	bool startBrowser() override { return true; }
	void waitBrowserReady() override {}

	QCefWidget *newBrowserWidget(QWidget *parent, const std::string &url, QCefCookieManager *store) override
	{
		VTOQCef *panel = enginePanel();
		return panel ? panel->newBrowserWidget(parent, url, store) : nullptr;
	}

	QCefCookieManager *newCookieStore(const std::string &path, bool persistSessionCookies) override
	{
		VTOQCef *panel = enginePanel();
		return panel ? panel->newCookieStore(path, persistSessionCookies) : nullptr;
	}

	char *cookieStorePath(const std::string &path) override
	{
		// Answered without loading the engine; the caller owns the bstrdup copy and frees it with
		// bfree.
		const QString folder = vto_browser_cookie_folder(QString::fromStdString(path));
		return folder.isEmpty() ? nullptr : bstrdup(folder.toUtf8().constData());
	}

	QCefWidget *newBrowserWidgetEx(QWidget *parent, const std::string &url, const std::string &script,
				       QCefCookieManager *store, const std::map<std::string, std::string> &headers,
				       bool showAtLoadEnded, const QColor &background, const std::string &css,
				       bool permitPopups) override
	{
		VTOQCef *panel = enginePanel();
		return panel ? panel->newBrowserWidgetEx(parent, url, script, store, headers, showAtLoadEnded,
							 background, css, permitPopups)
			     : nullptr;
	}

private:
	VTOQCef *enginePanel()
	{
		if (!panel) {
			// engine() tries its load once, so after a failure panel stays null and later calls
			// return null without another attempt.
			if (const vto::webview::EngineTable *engine = vto::webview::engine())
				panel.reset(engine->newPanel());
		}
		return panel.get();
	}

	std::unique_ptr<VTOQCef> panel;
};

} // namespace

std::unique_ptr<VTOQCef> vto_create_qcef()
{
	return std::make_unique<PanelForwarder>();
}

int vto_qcef_version()
{
	return 3;
}

QString vto_browser_cookie_root()
{
	const QString root = vto_get_user_path(QStringLiteral("VeltoCast/plugin_config/obs-browser"));
	if (root.isEmpty())
		return {};
	QDir().mkpath(root);
	::chmod(QFile::encodeName(root).constData(), 0700);
	// Cleaned because vto_browser_cookie_folder() compares it as a prefix of a cleaned path.
	return QDir::cleanPath(root);
}

QString vto_browser_cookie_folder(const QString &path)
{
	const QString root = vto_browser_cookie_root();
	if (root.isEmpty() || QDir::isAbsolutePath(path))
		return {};
	const QString folder = QDir::cleanPath(root + QLatin1Char('/') + path);
	// With root /u/obs-browser, "../x" cleans to /u/x and is refused. The slash in the prefix also
	// refuses /u/obs-browser2 and the root itself, which is what an empty path gives.
	if (!folder.startsWith(root + QLatin1Char('/')))
		return {};
	return folder;
}

QWebEngineProfile *vto_cookie_store_profile(QCefCookieManager *store)
{
	// No store of the engine's exists before the engine is loaded.
	const vto::webview::EngineTable *engine = vto::webview::loadedEngine();
	return engine && store ? engine->storeProfile(store) : nullptr;
}
