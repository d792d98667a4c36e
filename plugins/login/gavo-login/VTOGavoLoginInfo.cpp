#include "VTOGavoLoginInfo.h"

#include <host-api/login-view.h>
#include <host-api/net-url-values.h>
#include <libjournal/journal.h>

#include <obs-module.h>

#include <QJsonValue>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace {

constexpr const char *k_module = "Gavo-login";
const QString k_service = QStringLiteral("GAVO");
const QString k_state = QStringLiteral("state");

} // namespace

VTOGavoLoginInfo *VTOGavoLoginInfo::instance()
{
	static VTOGavoLoginInfo object;
	return &object;
}

QString VTOGavoLoginInfo::name() const
{
	return k_service;
}

QString VTOGavoLoginInfo::icon(int kind) const
{
	if (kind != 2)
		return {};
	char *path = obs_module_file("images/destination-youtube.png");
	const QString file = path ? QString::fromUtf8(path) : QString();
	bfree(path);
	return file;
}

bool VTOGavoLoginInfo::loginWithAccount(QHash<QString, QVariant> &result, UseFor, QWidget *parent) const
{
	del_pannel_cookies(k_service);
	const QString redirect = VTONetUrlValues::CHANNEL_GAVO_REDIRECTURL_ACT();
	const QString state = vto_oauth_random_state();
	QUrl url(VTONetUrlValues::CHANNEL_GAVO_LOGIN_ACT().arg(VTONetUrlValues::CHANNEL_GAVO_ID_ACT()).arg(redirect),
		 QUrl::TolerantMode);
	QUrlQuery query(url);
	query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
	query.addQueryItem(k_state, state);
	url.setQuery(query);
	const QUrl expected(redirect);
	auto outcome = std::make_shared<vto_oauth_outcome>();
	const vto_result_checker check = [redirect, expected, state, outcome](QHash<QString, QVariant> &hash,
									      const QString &address,
									      const QMap<QString, QString> &) {
		// Only the configured redirect itself ends the sign-in: an address
		// that merely begins with its text (another path, another host) is
		// browsed on.
		if (!address.startsWith(redirect) || !vto_is_oauth_redirect(QUrl(address), expected)) {
			vto_debug(false, k_module, __FILE__, __LINE__, 0, "gavo login browsing on");
			return VTOResultCheckingContinue;
		}
		*outcome = vto_read_oauth_redirect(QUrl(address), state, QStringLiteral("code"));
		if (outcome->kind != vto_oauth_outcome::Answered) {
			vto_info(false, k_module, __FILE__, __LINE__, 0, "gavo login refused the redirect: %s",
				 vto_oauth_outcome_name(*outcome));
			return VTOResultCheckingReject;
		}
		vto_info(false, k_module, __FILE__, __LINE__, 0, "gavo login took the code from the redirect url");
		hash.insert(QStringLiteral("channel_code"), QJsonValue(outcome->value));
		return VTOResultCheckingAccept;
	};
	if (vto_browser_view(result, url, {}, k_service, check, parent, false))
		return true;
	if (outcome->kind == vto_oauth_outcome::None)
		vto_info(false, k_module, __FILE__, __LINE__, 0, "gavo login window closed");
	result.insert(QStringLiteral("errorString"), vto_oauth_failure_text(*outcome, k_service));
	return false;
}
