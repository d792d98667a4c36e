#include "VTOGavoLoginInfo.h"

#include <host-api/login-view.h>
#include <host-api/net-url-values.h>
#include <libjournal/journal.h>

#include <obs-module.h>

#include <QJsonValue>
#include <QUrl>

namespace {

constexpr const char *k_module = "Gavo-login";
const QString k_service = QStringLiteral("GAVO");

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
	const QUrl url(
		VTONetUrlValues::CHANNEL_GAVO_LOGIN_ACT().arg(VTONetUrlValues::CHANNEL_GAVO_ID_ACT()).arg(redirect),
		QUrl::TolerantMode);
	const QUrl expected(redirect);
	const vto_result_checker check = [redirect, expected](QHash<QString, QVariant> &hash, const QString &address,
							      const QMap<QString, QString> &) {
		// Only the configured redirect itself ends the sign-in: an address
		// that merely begins with its text (another path, another host) is
		// browsed on.
		if (!address.startsWith(redirect) || !vto_is_oauth_redirect(QUrl(address), expected)) {
			vto_debug(false, k_module, __FILE__, __LINE__, 0, "gavo login browsing on");
			return VTOResultCheckingContinue;
		}
		const QString code = vto_get_code_from_url(address);
		if (code.isEmpty()) {
			vto_info(false, k_module, __FILE__, __LINE__, 0, "gavo login redirect carries no code");
			return VTOResultCheckingReject;
		}
		vto_info(false, k_module, __FILE__, __LINE__, 0, "gavo login took the code from the redirect url");
		hash.insert(QStringLiteral("channel_code"), QJsonValue(code));
		return VTOResultCheckingAccept;
	};
	return vto_browser_view(result, url, {}, k_service, check, parent, false);
}
