#include "VTOTorvuShoppingLiveLoginInfo.h"

#include "VTOLoginDlg.h"

#include <host-api/device-id.h>
#include <host-api/host-api.h>
#include <host-api/live-controls.h>
#include <host-api/login-view.h>
#include <host-api/net-url-values.h>
#include <host-api/settings.h>
#include <libjournal/journal.h>

#include <obs-frontend-api.h>
#include <obs-module.h>

#include <algorithm>

#include <QDialogButtonBox>
#include <QJsonValue>
#include <QUrl>

namespace {

constexpr const char *k_module = "TorvuShoppingLive-login";
const QString k_service = QStringLiteral("Torvu Shopping LIVE");
const QString k_store_cookies = QStringLiteral("Torvu Shopping LIVE-Quillbay");
const QString k_cookie_template = QStringLiteral("KVID_SES=%1\nkvid_inf=%2\nKVID_AUT=%3");

const QStringList &app_redirects()
{
	static const QStringList prefixes = {QStringLiteral("selective://close?"),
					     QStringLiteral("torvuzorp://livestream?"),
					     QStringLiteral("velto://broadcastlogin?")};
	return prefixes;
}

bool is_web_page(const QUrl &url)
{
	const QString scheme = url.scheme().toLower();
	return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool same_host(const QString &a, const QString &b)
{
	return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

bool within_domain(const QString &host, const QString &domain)
{
	const QString bare = domain.startsWith(QLatin1Char('.')) ? domain.mid(1) : domain;
	return same_host(host, bare) || host.endsWith(QLatin1Char('.') + bare, Qt::CaseInsensitive);
}

QByteArray shown(const QString &url)
{
	return QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString().toUtf8();
}

bool from_page_host(const VTOTorvuShoppingLiveLoginInfo::Browsing &browsing)
{
	const QString host = QUrl(browsing.lastPage).host();
	for (const QString &trusted : browsing.pageHosts)
		if (same_host(host, trusted))
			return true;
	return false;
}

// The browser hands the check the cookies the page is sent; the page must
// be one the ID service's cookies are meant for.
bool cookies_page(const VTOTorvuShoppingLiveLoginInfo::Browsing &browsing, const QUrl &page)
{
	if (!is_web_page(page))
		return false;
	if (!browsing.cookieDomain.isEmpty())
		return within_domain(page.host(), browsing.cookieDomain);
	return same_host(page.host(), QUrl(browsing.startPage).host());
}

// The login browser closes without a word on a refusal: the user is told why.
void tell_user(QWidget *parent, const char *key)
{
	vto_alert_error_message(parent, QString::fromUtf8(vto_translate("Alert.Title")),
				QString::fromUtf8(obs_module_text(key)), QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

} // namespace

VTOTorvuShoppingLiveLoginInfo *VTOTorvuShoppingLiveLoginInfo::instance()
{
	static VTOTorvuShoppingLiveLoginInfo object;
	return &object;
}

QString VTOTorvuShoppingLiveLoginInfo::name() const
{
	return k_service;
}

VTOTorvuShoppingLiveLoginInfo::Browsing VTOTorvuShoppingLiveLoginInfo::browsingFor(const QString &startPage)
{
	Browsing browsing;
	browsing.startPage = startPage;
	browsing.lastPage = startPage;
	for (const QString &page : {VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_TORVU_LOGIN_ACT(),
				    VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_QUILL_BAY_LOGIN_ACT(), startPage}) {
		const QUrl url(page);
		if (is_web_page(url) && !browsing.pageHosts.contains(url.host(), Qt::CaseInsensitive))
			browsing.pageHosts << url.host();
	}
	browsing.cookieDomain = vto::settings::idCookieDomain();
	return browsing;
}

VTOResultCheckingResult VTOTorvuShoppingLiveLoginInfo::check(Browsing &browsing, QHash<QString, QVariant> &result,
							     const QString &url, const QMap<QString, QString> &cookies)
{
	vto_debug(false, k_module, __FILE__, __LINE__, 1, "jump url %s", shown(url).constData());

	const bool appRedirect = std::any_of(app_redirects().begin(), app_redirects().end(),
					     [&](const QString &prefix) { return url.startsWith(prefix); });
	if (appRedirect) {
		if (!from_page_host(browsing)) {
			vto_warn(false, k_module, __FILE__, __LINE__, 1,
				 "refused an application redirect from a page that is not the service's: %s",
				 shown(browsing.lastPage).constData());
			browsing.foreign = true;
			return VTOResultCheckingReject;
		}
		const QString query = QUrl(url).query(QUrl::FullyDecoded);
		bool found = false;
		for (const QString &part : query.split(QLatin1Char('&'))) {
			if (!part.startsWith(QLatin1String("liveCommerceToken="), Qt::CaseInsensitive) &&
			    !part.startsWith(QLatin1String("token="), Qt::CaseInsensitive))
				continue;
			result.insert(QStringLiteral("channel_name"), QJsonValue(k_service));
			result.insert(QStringLiteral("access_token"), part.mid(part.indexOf(QLatin1Char('=')) + 1));
			found = true;
		}
		if (found) {
			vto_info(false, k_module, __FILE__, __LINE__, 0, "shopping live login took the token");
			return VTOResultCheckingAccept;
		}
		vto_info(false, k_module, __FILE__, __LINE__, 0, "shopping live login redirect carries no token");
		browsing.retry = true;
		return VTOResultCheckingReject;
	}

	const QUrl page(url);
	if (is_web_page(page))
		browsing.lastPage = url;
	const QString session = QStringLiteral("KVID_SES");
	const QString info = QStringLiteral("kvid_inf");
	const QString auth = QStringLiteral("KVID_AUT");
	if (cookies.contains(auth) && cookies.contains(session) && cookies.contains(info)) {
		if (!cookies_page(browsing, page)) {
			vto_warn(false, k_module, __FILE__, __LINE__, 1,
				 "login cookies ignored on a page the ID service's cookies are not for: %s",
				 shown(url).constData());
			return VTOResultCheckingContinue;
		}
		result.insert(QStringLiteral("channel_name"), QJsonValue(k_service));
		result.insert(QStringLiteral("cookie"), QJsonValue(k_cookie_template.arg(cookies.value(session))
									   .arg(cookies.value(info))
									   .arg(cookies.value(auth))));
		vto_info(false, k_module, __FILE__, __LINE__, 0, "shopping live login took the login cookies");
		return VTOResultCheckingAccept;
	}
	return VTOResultCheckingContinue;
}

bool VTOTorvuShoppingLiveLoginInfo::loginWithAccount(QHash<QString, QVariant> &result, UseFor useFor,
						     QWidget *parent) const
{
	if (useFor != UseForLogin && useFor != UseForStoreLogin)
		return false;

	QString chosenPage;
	{
		obs_frontend_push_ui_translation(obs_module_get_string);
		VTOLoginDlg dialog(nullptr);
		const int answer = dialog.exec();
		obs_frontend_pop_ui_translation();
		if (answer != 1)
			return false;
		chosenPage = dialog.loginUrl();
	}

	const QString storePage = VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_QUILL_BAY_LOGIN_ACT().arg(
		vto_get_torvushopping_deviceId());
	if (useFor == UseForStoreLogin) {
		if (VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_QUILL_BAY_LOGIN_ACT().isEmpty())
			vto_warn(false, k_module, __FILE__, __LINE__, 0,
				 "no quill bay login page is configured (torvushopping/quill_bay_login_url)");
		Browsing browsing = browsingFor(storePage);
		del_pannel_cookies(k_store_cookies);
		const vto_result_checker checker = [&browsing](QHash<QString, QVariant> &hash, const QString &url,
							       const QMap<QString, QString> &cookies) {
			return check(browsing, hash, url, cookies);
		};
		return vto_browser_view(result, QUrl(storePage), {}, k_store_cookies, std::string(), checker, parent,
					true);
	}

	Browsing browsing = browsingFor(chosenPage);
	del_pannel_cookies(k_service);
	const vto_result_checker checker = [&browsing](QHash<QString, QVariant> &hash, const QString &url,
						       const QMap<QString, QString> &cookies) {
		return check(browsing, hash, url, cookies);
	};
	if (vto_browser_view(result, QUrl(chosenPage), {}, k_service, std::string(), checker, parent, true))
		return true;
	if (browsing.foreign)
		tell_user(parent, "SignIn.ForeignPage");
	if (browsing.retry) {
		tell_user(parent, "SignIn.NoToken");
		return loginWithAccount(result, useFor, parent);
	}
	if (!browsing.foreign) {
		vto_info(false, k_module, __FILE__, __LINE__, 0, "shopping live login window closed");
		tell_user(parent, "SignIn.Closed");
	}
	return false;
}
