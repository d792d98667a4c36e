#pragma once
// The services' page cookie stores, one per service panel name for the life
// of the process, and the copy of the user's login cookies into the stores
// of the maker's services.

#include <QList>
#include <QNetworkCookie>
#include <QString>

#include <util/config-file.h>

class QCefCookieManager;

void create_service_cookie_store(const QString &name);
// "velto_profile_cookies/" + cookie id + name; makes no store.
QString profile_cookie_path(const QString &name);
// Makes the store when missing, then empties it.
void delete_service_panel_cookies(const QString &name);
// For the four names with cookie sharing, spelled exactly; others do nothing.
void share_service_cookies(const QString &name);
// A login's cookies into the named store, each for its own domain and path.
void put_login_cookies(const QString &name, const QList<QNetworkCookie> &cookies);
void share_all_chat_cookies();
// The ID service's cookies of cookies.ini; without a cached "KVID_SES" the
// store is left without them.
void apply_id_login_cookies(const QString &name);
// The signed-in user's "QUIB_SES".
void apply_cloud_session_cookie(const QString &name);

// cookies.ini as the application opened it; a test may hand another one
// (null: the application's again).
config_t *login_cookie_cache();
void set_login_cookie_cache(config_t *cache);

// Every store let go of (their cookies written first), as in a fresh
// process. For test programs whose cases share a process: a store keeps the
// folder of the case that made it.
void reset_service_cookie_stores_for_testing();
