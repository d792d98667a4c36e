/*
 * Keeps one browser cookie store per service and fills it with the user's login cookies. A store
 * is made at the first request for its name; once it is in the map, the name decides which cookies
 * are copied in, from the login cookie cache or from the current session. The same sharing can be
 * run again later. Cookies handed over by the login code come in through a receiver registered at
 * load time. Without a browser panel the lookup gives null, and the functions that write cookies
 * then do nothing.
 */
#include "VTOBasic.h"

#include "VTOApp.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "panel-cookies.hpp"
#include "qt-wrappers.hpp"
#include "service-cookies.hpp"

#include <host-api/gpop-connection.h>
#include <host-api/page-cookies.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>

#include <QMap>
#include <QNetworkCookie>

namespace {

constexpr const char *k_module = "Cookie Manager Module";
constexpr const char *k_cookie_prefix = "velto_profile_cookies/";

// Entries are never removed: the stores live as long as the process.
QMap<QString, QCefCookieManager *> service_cookie_stores;
config_t *g_cookie_cache_override = nullptr;

// The id and the name are joined with no separator: id "a1" and name "ZIBBO" give
// "velto_profile_cookies/a1ZIBBO". The id is ensured first because it is part of the path.
std::string service_store_path(const QString &name)
{
	ensure_cookie_id();
	return k_cookie_prefix + current_cookie_id() + name.toUtf8().toStdString();
}

// Null when there is no store or when it is of another class, so callers test the result before
// they write.
VTOQCefCookieManager *extended_store(const QString &name)
{
	return dynamic_cast<VTOQCefCookieManager *>(VTOBasic::getBrowserPannelCookieMgr(name));
}

std::string api_base_url()
{
	return vto_get_gpop_connection().apiBase.toStdString();
}

std::string id_cookie_domain()
{
	return vto::settings::idCookieDomain().toStdString();
}

std::string cached_value(config_t *cache, const char *section, const char *key)
{
	const char *value = cache ? config_get_string(cache, section, key) : nullptr;
	return value ? value : "";
}

// Step 3 of the dispatch: the names are compared as the caller says, and the
// constant names are passed on.
void dispatch_sharing(const QString &name, Qt::CaseSensitivity sensitivity)
{
	auto is = [&](const char *constant) { return name.compare(QLatin1String(constant), sensitivity) == 0; };
	if (is("TORVU TV"))
		apply_id_login_cookies(QStringLiteral("TORVU TV"));
	else if (is("TORVU Cloud B2B"))
		apply_cloud_session_cookie(QStringLiteral("TORVU Cloud B2B"));
	else if (is("ZIBBO"))
		apply_id_login_cookies(QStringLiteral("ZIBBO"));
	else if (is("ALL CHAT PAGE"))
		share_all_chat_cookies();
}

} // namespace

config_t *login_cookie_cache()
{
	if (g_cookie_cache_override)
		return g_cookie_cache_override;
	// The cast gives null when there is no application object or it is of another class; the login
	// cookies then count as absent.
	const VTOApp *app = qobject_cast<VTOApp *>(QCoreApplication::instance());
	return app ? app->cookieConfigFile() : nullptr;
}

void set_login_cookie_cache(config_t *cache)
{
	g_cookie_cache_override = cache;
}

QCefCookieManager *VTOBasic::getBrowserPannelCookieMgr(const QString &name)
{
	if (!browser_panel)
		return nullptr;
	const QString key = getPlatformNameOfService(name);
	const QByteArray text = key.toUtf8();
	if (!service_cookie_stores.contains(key)) {
		// If the browser is not up yet, the call blocks behind a notice until it is ready; the
		// store is created after that.
		if (!browser_panel->startBrowser())
			execute_blocking([] { browser_panel->waitBrowserReady(); },
					 lookup_text("BrowserPanelInit.Title"), lookup_text("BrowserPanelInit.Text"));
		create_service_cookie_store(key);
		log_info(false, k_module, __FILE__, __LINE__, "the cookie manager is new create, the pannel name is %s",
			 text.constData());
	} else {
		log_info(false, k_module, __FILE__, __LINE__,
			 "the cookie manager has been exist, the pannel name is %s", text.constData());
	}
	return service_cookie_stores.value(key);
}

void create_service_cookie_store(const QString &name)
{
	if (!browser_panel)
		return;
	const std::string path = service_store_path(name);
	// Inserted before the sharing, because the apply functions look the store up through
	// getBrowserPannelCookieMgr: without the entry that lookup would set out to create the store
	// again.
	service_cookie_stores.insert(name, browser_panel->newCookieStore(path, false));
	dispatch_sharing(name, Qt::CaseInsensitive);
	const QByteArray file = vto_get_path_file_name(QString::fromStdString(path)).toUtf8();
	log_info(false, k_module, __FILE__, __LINE__, "create new cookie mangaer ; save path = %s", file.constData());
}

// Same text as service_store_path, but the id is not ensured here; a caller that needs it to exist
// must see to that first.
QString profile_cookie_path(const QString &name)
{
	return QString::fromStdString(k_cookie_prefix + current_cookie_id()) + name;
}

void delete_service_panel_cookies(const QString &name)
{
	const QByteArray text = name.toUtf8();
	log_info(false, k_module, __FILE__, __LINE__, "delete pannel cookie: paltform/channel name is %s ",
		 text.constData());
	// The lookup creates a missing store, sharing included, before anything is removed.
	if (QCefCookieManager *store = VTOBasic::getBrowserPannelCookieMgr(name))
		store->removeCookies("", "");
}

void reset_service_cookie_stores_for_testing()
{
	for (QCefCookieManager *store : std::as_const(service_cookie_stores)) {
		if (store) {
			// Pending cookies are written out before the store object goes.
			store->flushCookies();
			delete store;
		}
	}
	service_cookie_stores.clear();
	g_cookie_cache_override = nullptr;
}

void put_login_cookies(const QString &name, const QList<QNetworkCookie> &cookies)
{
	VTOQCefCookieManager *store = extended_store(name);
	if (!store)
		return;
	for (const QNetworkCookie &cookie : cookies) {
		const QString domain = cookie.domain();
		const QString host = domain.startsWith(QLatin1Char('.')) ? domain.mid(1) : domain;
		if (host.isEmpty())
			continue;
		const QString path = cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path();
		const std::string url = (QStringLiteral("https://") + host + path).toStdString();
		store->putCookie(url, cookie.name().toStdString(), cookie.value().toStdString(), domain.toStdString(),
				 path.toStdString(), cookie.isHttpOnly());
	}
}

namespace {

// The login code sits below the front end and cannot reach the stores
// itself; the front end receives its cookies as soon as it is loaded.
const bool k_login_cookie_receiver = [] {
	vto_set_page_cookie_receiver([](const QString &group, const QVariant &cookies) {
		put_login_cookies(group, cookies.value<QList<QNetworkCookie>>());
	});
	return true;
}();

} // namespace

void share_service_cookies(const QString &name)
{
	// Compares exactly, unlike the creation of a store: "zibbo" gets its cookies when its store is
	// made, but does nothing here.
	dispatch_sharing(name, Qt::CaseSensitive);
}

void share_all_chat_cookies()
{
	apply_id_login_cookies(QStringLiteral("ALL CHAT PAGE"));
	apply_cloud_session_cookie(QStringLiteral("ALL CHAT PAGE"));
}

void apply_id_login_cookies(const QString &name)
{
	VTOQCefCookieManager *store = extended_store(name);
	if (!store)
		return;
	const bool zibbo = name == QLatin1String("ZIBBO");
	const std::string url = zibbo ? vto::settings::zibboApiHost().toStdString() + "/" : api_base_url();
	const char *section = zibbo ? "ZibboCookie" : "torvuCookie";
	static const char *const names[] = {"KVID_SES", "KVID_AUT", "kvid_inf"};
	// The old cookies go before the cache is looked at, so a user without a cached login does not
	// stay logged in through this store.
	for (const char *cookie : names)
		store->removeCookies(url, cookie);

	config_t *cache = login_cookie_cache();
	if (!cache || !config_has_user_value(cache, section, "KVID_SES"))
		return;
	const std::string domain = id_cookie_domain();
	// KVID_SES is known to be cached at this point; either of the other two, if missing, is
	// written with an empty value.
	for (const char *cookie : names)
		store->putCookie(url, cookie, cached_value(cache, section, cookie), domain, "/", false);
}

void apply_cloud_session_cookie(const QString &name)
{
	VTOQCefCookieManager *store = extended_store(name);
	if (!store)
		return;
	const std::string url = api_base_url();
	store->removeCookies(url, "QUIB_SES");
	QByteArray session = VTOLoginUserInfo::instance()->getSessionCookie();
	// The session may carry its name in front: "QUIB_SES=abc" becomes "abc", since putCookie takes
	// name and value apart.
	session.replace("QUIB_SES=", "");
	if (session.isEmpty())
		return;
	store->putCookie(url, "QUIB_SES", session.toStdString(), id_cookie_domain(), "/", false);
}
