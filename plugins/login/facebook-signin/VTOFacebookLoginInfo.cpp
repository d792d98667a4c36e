#include "VTOFacebookLoginInfo.h"

#include <host-api/login-view.h>
#include <host-api/net-url-values.h>
#include <libjournal/journal.h>

#include <QByteArray>
#include <QJsonValue>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace {

constexpr const char *k_module = "facebook-signin";
const QString k_service = QStringLiteral("Facebook");
const QString k_state = QStringLiteral("state");

void log_info(const char *text)
{
	vto_info(false, k_module, __FILE__, __LINE__, 0, text);
}

void log_warn(const char *text)
{
	vto_warn(false, k_module, __FILE__, __LINE__, 0, text);
}

} // namespace

VTOFacebookLoginInfo *VTOFacebookLoginInfo::instance()
{
	static VTOFacebookLoginInfo object;
	return &object;
}

QString VTOFacebookLoginInfo::name() const
{
	return k_service;
}

QString VTOFacebookLoginInfo::icon(int kind) const
{
	return kind == 1 ? QStringLiteral(":/images/login-facebook_login.svg") : QString();
}

bool VTOFacebookLoginInfo::loginWithAccount(QHash<QString, QVariant> &result, UseFor, QWidget *parent) const
{
	del_pannel_cookies(k_service);

	const QString redirect = VTONetUrlValues::CHANNEL_FACEBOOK_REDIRECTURL_ACT();
	const QString clientId = VTONetUrlValues::CHANNEL_FACEBOOK_CLIENT_ID_ACT();
	if (clientId.isEmpty())
		log_warn("no Facebook app id is configured (facebook/client_id): the dialog will refuse the login");
	const QString state = vto_oauth_random_state();
	QUrl url(VTONetUrlValues::CHANNEL_FACEBOOK_DIALOG_HOST_ACT() + QStringLiteral("/v18.0/dialog/oauth"));
	QUrlQuery query;
	query.addQueryItem(QStringLiteral("client_id"), clientId);
	query.addQueryItem(QStringLiteral("redirect_uri"), redirect);
	query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("token"));
	query.addQueryItem(QStringLiteral("auth_type"), QStringLiteral("rerequest"));
	query.addQueryItem(k_state, state);
	url.setQuery(query);

	QUrl shown = url;
	QUrlQuery shownQuery(shown);
	shownQuery.removeQueryItem(k_state);
	shownQuery.addQueryItem(k_state, QStringLiteral("****"));
	shown.setQuery(shownQuery);
	const QByteArray shownText = shown.toString(QUrl::FullyDecoded).toUtf8();
	vto_info(false, k_module, __FILE__, __LINE__, 1, "facebook login start url is %s", shownText.constData());

	const QUrl expected(redirect);
	auto outcome = std::make_shared<vto_oauth_outcome>();
	const vto_result_checker check = [redirect, expected, state, outcome](QHash<QString, QVariant> &hash,
									      const QString &address,
									      const QMap<QString, QString> &) {
		if (!address.startsWith(redirect))
			return VTOResultCheckingContinue;
		const QUrl seen(address);
		if (!vto_is_oauth_redirect(seen, expected)) {
			log_warn("facebook login refused an address that only begins like the redirect url");
			outcome->kind = vto_oauth_outcome::WrongState;
			return VTOResultCheckingReject;
		}
		hash.insert(QStringLiteral("channel_name"), QJsonValue(k_service));
		// The token comes in the fragment, an error (and its state) in the query.
		*outcome = vto_read_oauth_redirect(seen, state, QStringLiteral("access_token"));
		if (outcome->kind != vto_oauth_outcome::Answered) {
			vto_warn(false, k_module, __FILE__, __LINE__, 0, "facebook login refused the redirect: %s",
				 vto_oauth_outcome_name(*outcome));
			return VTOResultCheckingReject;
		}
		log_info("facebook login took the access token from the redirect url");
		hash.insert(QStringLiteral("access_token"), QJsonValue(outcome->value));
		return VTOResultCheckingAccept;
	};
	if (vto_browser_view(result, url, {}, k_service, check, parent, true))
		return true;
	if (outcome->kind == vto_oauth_outcome::None)
		log_info("facebook login window closed");
	result.insert(QStringLiteral("errorString"), vto_oauth_failure_text(*outcome, k_service));
	return false;
}
