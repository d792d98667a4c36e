#include "app-access.hpp"
#include "panel-cookies.hpp"

#include "locale.hpp"
#include "obs-app.hpp"
#include "qt-wrappers.hpp"
#include "window-basic-main.hpp"
#include "window-dock-browser.hpp"

#include "log/log-wrappers.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <util/bmem.h>

#include <cinttypes>
#include <cstdio>
#include <random>

QCef *browser_panel = nullptr;
VTOQCef *browser_panel_ex = nullptr;
QCefCookieManager *panel_cookie_store = nullptr;

namespace {

constexpr const char *k_module = "Cookie Manager Module";
constexpr const char *k_cookie_prefix = "velto_profile_cookies/";

std::unique_ptr<VTOQCef> &owned_panel()
{
	static std::unique_ptr<VTOQCef> panel;
	return panel;
}

// Frees a libobs heap string.
struct BfreeString {
	char *text = nullptr;
	~BfreeString() { bfree(text); }
};

} // namespace

void set_browser_panel(std::unique_ptr<VTOQCef> panel)
{
	release_browser_panel();
	owned_panel() = std::move(panel);
	browser_panel_ex = owned_panel().get();
	browser_panel = browser_panel_ex;
}

void release_browser_panel()
{
	delete_cookie_manager();
	delete_browser_dock_cookie_store();
	browser_panel = nullptr;
	browser_panel_ex = nullptr;
	owned_panel().reset();
}

int browser_panel_version()
{
	static int version = -1;
	if (version == -1)
		version = vto_qcef_version();
	return version;
}

std::string format_cookie_id(unsigned long long value)
{
	char buffer[20] = {};
	std::snprintf(buffer, sizeof(buffer), "%16llX", value);
	return buffer;
}

std::string generate_cookie_id()
{
	std::random_device source;
	std::mt19937_64 engine(source());
	return format_cookie_id(static_cast<unsigned long long>(engine()));
}

std::string current_cookie_id()
{
	config_t *global = global_config();
	if (!global)
		return {};
	const char *id = config_get_string(global, "Panels", "CookieId");
	return id ? id : "";
}

std::string panel_cookie_path()
{
	return k_cookie_prefix + current_cookie_id();
}

void ensure_cookie_id()
{
	config_t *global = global_config();
	if (!global || config_has_user_value(global, "Panels", "CookieId"))
		return;
	const std::string id = generate_cookie_id();
	log_info(false, k_module, __FILE__, __LINE__, "create a new CookieId = %s", id.c_str());
	config_set_string(global, "Panels", "CookieId", id.c_str());
	config_save_safe(global, "tmp", nullptr);
}

void init_browser_panel()
{
	if (!browser_panel || panel_cookie_store)
		return;
	OBSBasic::InitBrowserPanelSafeBlock();
}

void OBSBasic::InitBrowserPanelSafeBlock()
{
	if (!browser_panel)
		return;
	if (!browser_panel->startBrowser())
		execute_blocking([] { browser_panel->waitBrowserReady(); }, lookup_text("BrowserPanelInit.Title"),
				 lookup_text("BrowserPanelInit.Text"));
	create_panel_cookie_store();
}

void create_panel_cookie_store()
{
	if (!browser_panel || panel_cookie_store)
		return;
	ensure_cookie_id();
	panel_cookie_store = browser_panel->newCookieStore(panel_cookie_path(), false);
}

void clear_panel_cookies()
{
	if (panel_cookie_store)
		panel_cookie_store->removeCookies("", "");
}

void delete_cookie_manager()
{
	if (!panel_cookie_store)
		return;
	panel_cookie_store->flushCookies();
	delete panel_cookie_store;
	panel_cookie_store = nullptr;
}

void clone_profile_cookies(config_t *newProfile)
{
	if (!browser_panel)
		return;
	config_t *global = global_config();
	if (!global)
		return;
	const std::string currentId = current_cookie_id();
	const std::string newId = generate_cookie_id();

	BfreeString source{browser_panel->cookieStorePath(k_cookie_prefix + currentId)};
	BfreeString target{browser_panel->cookieStorePath(k_cookie_prefix + newId)};
	if (source.text && target.text) {
		const QString from = QString::fromUtf8(source.text);
		const QString to = QString::fromUtf8(target.text);
		if (QFileInfo(from).isDir()) {
			QDir().mkpath(to);
			// The store's folder is private, and so is its copy.
			QFile::setPermissions(to,
					      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
			const QDir folder(from);
			for (const QFileInfo &file :
			     folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
				const QString copy = to + QLatin1Char('/') + file.fileName();
				if (QFile::copy(file.absoluteFilePath(), copy))
					QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
			}
		}
	}
	if (newProfile)
		config_set_string(newProfile, "Panels", "CookieId", currentId.c_str());
	config_set_string(global, "Panels", "CookieId", newId.c_str());
}
