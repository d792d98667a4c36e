/*
 * Supports sign-in through a browser window: opening it, recognising the redirect that ends it,
 * and reading the answer. A sign-in makes a random state, sends it along, checks each address seen
 * with vto_is_oauth_redirect and passes the matching one to vto_read_oauth_redirect. The outcome
 * then becomes either a fixed phrase or a translated message for the user. Browser and cookie
 * calls go to the front-end table and need it to be set.
 */
#include "host-api/login-view.h"
#include "host-api/frontend-callbacks.h"
#include "host-api/host-api.h"

#include <libjournal/journal.h>

#include <QByteArray>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace {

constexpr const char *k_module = "host-api/login";

QString item_of(const QString &encoded, const char *key)
{
	// The text must come in still encoded: "code=a%26b" then yields "a&b", while decoding it first
	// would cut the value at the "&".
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
	// An empty script stands for "no script"; the longer overload does the work.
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
	// The token is looked for behind the "#", not in the query where the code is.
	return item_of(QUrl(url).fragment(QUrl::FullyEncoded), "access_token");
}

// Sixteen bytes from the system's generator become 22 characters: base64 gives 24, less two "=".
// The URL alphabet has no "+" or "/", so the state can go into a query unescaped.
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
	// A port left out is filled in before comparing; any scheme but https gets 80.
	const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
	// The browser reports "https://host" as "https://host/".
	const auto path = [](const QUrl &url) {
		const QString text = url.path(QUrl::FullyEncoded);
		return text.isEmpty() ? QStringLiteral("/") : text;
	};
	return seen.scheme().toLower() == scheme && seen.host().compare(redirect.host(), Qt::CaseInsensitive) == 0 &&
	       seen.port(defaultPort) == redirect.port(defaultPort) && path(seen) == path(redirect);
}

vto_oauth_outcome vto_read_oauth_redirect(const QUrl &seen, const QString &state, const QString &key)
{
	QUrlQuery items(seen.query(QUrl::FullyEncoded));
	// Services answer in the query or in the fragment, so both are joined. Query items come first,
	// and queryItemValue returns the first of a name, so the query wins over the fragment.
	for (const auto &[name, value] : QUrlQuery(seen.fragment(QUrl::FullyEncoded)).queryItems())
		items.addQueryItem(name, value);
	const auto item = [&items](const QString &name) { return items.queryItemValue(name, QUrl::FullyDecoded); };
	vto_oauth_outcome outcome;
	// An empty state never matches: a sign-in always sends one.
	if (state.isEmpty() || item(QStringLiteral("state")) != state) {
		outcome.kind = vto_oauth_outcome::WrongState;
		return outcome;
	}
	const QString error = item(QStringLiteral("error"));
	if (!error.isEmpty()) {
		const QString description = item(QStringLiteral("error_description"));
		// The description is shown when there is one, but Denied is decided by the error code
		// alone.
		outcome.error = description.isEmpty() ? error : description;
		outcome.kind = error == QLatin1String("access_denied") ? vto_oauth_outcome::Denied
								       : vto_oauth_outcome::Refused;
		return outcome;
	}
	outcome.value = item(key);
	outcome.kind = outcome.value.isEmpty() ? vto_oauth_outcome::Empty : vto_oauth_outcome::Answered;
	return outcome;
}

// The phrases are fixed and hold neither the value nor the service's error text, so a token cannot
// reach the log through them.
const char *vto_oauth_outcome_name(const vto_oauth_outcome &outcome)
{
	switch (outcome.kind) {
	case vto_oauth_outcome::None:
		return "no redirect (window closed)";
	case vto_oauth_outcome::WrongState:
		return "a missing or wrong state";
	case vto_oauth_outcome::Denied:
		return "access denied";
	case vto_oauth_outcome::Refused:
		return "an error of the service";
	case vto_oauth_outcome::Empty:
		return "nothing asked for in it";
	case vto_oauth_outcome::Answered:
		break;
	}
	return "answered";
}

QString vto_oauth_failure_text(const vto_oauth_outcome &outcome, const QString &service)
{
	const auto text = [](const char *key) { return QString::fromUtf8(vto_translate(key)); };
	switch (outcome.kind) {
	case vto_oauth_outcome::None:
		return text("Channels.SignIn.Closed").arg(service);
	case vto_oauth_outcome::WrongState:
		return text("Channels.SignIn.WrongState").arg(service);
	case vto_oauth_outcome::Denied:
		return text("Channels.SignIn.Denied").arg(service);
	case vto_oauth_outcome::Refused:
		// Both values go in with one arg call, so a "%1" or "%2" inside the service name is not
		// taken for a placeholder.
		return text("Channels.SignIn.Refused").arg(service, outcome.error);
	case vto_oauth_outcome::Empty:
		return text("Channels.SignIn.NoToken").arg(service);
	case vto_oauth_outcome::Answered:
		break;
	}
	return {};
}
