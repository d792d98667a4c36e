#include "host-api/login-view.h"
#include "host-api/frontend-callbacks.h"

#include <libjournal/journal.h>

#include <QByteArray>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace {

constexpr const char *k_module = "host-api/login";

QString item_of(const QString &encoded, const char *key)
{
	return QUrlQuery(encoded).queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

} // namespace

void del_pannel_cookies(const QString &cookieStore)
{
	if (vto_frontend_callbacks *table = vto_frontend_get_callbacks())
		table->del_pannel_cookies(cookieStore);
}

bool vto_browser_view(QHash<QString, QVariant> &result, const QUrl &url,
		      const std::map<std::string, std::string> &headers, const QString &cookieStore,
		      const vto_result_checker &checker, QWidget *parent, bool readCookies)
{
	return vto_browser_view(result, url, headers, cookieStore, std::string(), checker, parent, readCookies);
}

bool vto_browser_view(QHash<QString, QVariant> &result, const QUrl &url,
		      const std::map<std::string, std::string> &headers, const QString &cookieStore,
		      const std::string &script, const vto_result_checker &checker, QWidget *parent, bool readCookies)
{
	vto_frontend_callbacks *table = vto_frontend_get_callbacks();
	if (!table) {
		vto_warn(false, k_module, __FILE__, __LINE__, 0, "login browser asked for before the front end runs");
		return false;
	}
	return table->vto_browser_view(result, url, headers, cookieStore, script, checker, parent, readCookies);
}

QString vto_get_code_from_url(const QString &url)
{
	return item_of(QUrl(url).query(QUrl::FullyEncoded), "code");
}

QString vto_get_oauth_token_from_url(const QString &url)
{
	return item_of(QUrl(url).fragment(QUrl::FullyEncoded), "access_token");
}

QString vto_oauth_random_state()
{
	QByteArray raw(16, Qt::Uninitialized);
	QRandomGenerator *random = QRandomGenerator::system();
	for (char &c : raw)
		c = char(random->bounded(256));
	return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool vto_is_oauth_redirect(const QUrl &seen, const QUrl &redirect)
{
	if (!seen.isValid() || !redirect.isValid() || redirect.host().isEmpty())
		return false;
	const QString scheme = redirect.scheme().toLower();
	const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
	// The browser reports "https://host" as "https://host/".
	const auto path = [](const QUrl &url) {
		const QString text = url.path(QUrl::FullyEncoded);
		return text.isEmpty() ? QStringLiteral("/") : text;
	};
	return seen.scheme().toLower() == scheme && seen.host().compare(redirect.host(), Qt::CaseInsensitive) == 0 &&
	       seen.port(defaultPort) == redirect.port(defaultPort) && path(seen) == path(redirect);
}
