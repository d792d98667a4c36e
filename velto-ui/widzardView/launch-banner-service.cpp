/*
 * Works out the banner list's address from the settings and sends a signed GET for it, handing the
 * outcome to one callback. Both address and key depend on whether this is a dev environment, and
 * nothing is sent unless both are present.
 */
#include "launch-banner-service.hpp"

#include "VTOPlatformApi/common/service-request.hpp"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libwebfetch/request.h>

#include <QUrl>

#include <string_view>

namespace {

// Log lines from here carry the window's name.
constexpr const char *k_module = "VTOLaunchWizardView";

} // namespace

QString VTOLaunchBannerService::requestUrl()
{
	const bool dev = vto_velto_is_dev();
	QString host = vto::settings::valueFor(QString::fromLatin1(vto::settings::k_banner_host), dev).trimmed();
	if (host.isEmpty())
		host = vto::settings::apiGatewayBaseUrl();
	// Trailing slashes go so that the join below adds exactly one: "host//" becomes "host". A
	// value of slashes alone ends up empty and yields no address.
	while (host.endsWith(QLatin1Char('/')))
		host.chop(1);
	if (host.isEmpty())
		return {};
	const QString bannerApiBaseUrl = QStringLiteral("%1/%2").arg(
		host, dev ? QStringLiteral("velto_pc/sync-api") : QStringLiteral("velto_pc/velto-sync-api"));
	return bannerApiBaseUrl + QStringLiteral("/pc-banner");
}

void VTOLaunchBannerService::requestList(const QObject *receiver, const ListCallback &done)
{
	const QString address = requestUrl();
	const QByteArray key =
		vto::settings::valueFor(QString::fromLatin1(vto::settings::k_banner_request_key), vto_velto_is_dev())
			.toUtf8();
	// Masked wherever a record would carry it.
	if (!key.isEmpty())
		vto_log_add_secret(std::string_view(key.constData(), size_t(key.size())));
	if (address.isEmpty() || key.isEmpty()) {
		log_warn(false, k_module, __FILE__, __LINE__, "no banner back end is configured");
		// Runs before requestList returns, so the caller must be ready for its callback by then.
		if (done)
			done(false, {});
		return;
	}
	vto::http::Request request;
	request.method(vto::http::Request::Get).hmacUrl(QUrl(address), key);
	vto::service::Call call;
	call.receiver = receiver;
	// The lambdas hold their own copy of done, since the answer arrives after the caller's
	// reference may be gone.
	call.ok = [done](const QByteArray &body) {
		if (done)
			done(true, body);
	};
	// Status, body and error kind are dropped; the caller learns only that it failed.
	call.fail = [done](int, const QByteArray &, QNetworkReply::NetworkError) {
		if (done)
			done(false, {});
	};
	vto::service::send(request, call);
}
