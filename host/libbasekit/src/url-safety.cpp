/*
 * Decides whether a URL may carry secrets: https to any host, plain http only to this machine.
 */
#include "libbasekit/url-safety.h"

#include <QHostAddress>

bool vto_is_loopback_host(const QString &host)
{
	if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
		return true;
	// A name such as "127.0.0.1.example" parses as no address at all.
	const QHostAddress address(host);
	return !address.isNull() && address.isLoopback();
}

bool vto_is_safe_for_secrets(const QUrl &url)
{
	if (!url.isValid() || url.host().isEmpty())
		return false;
	const QString scheme = url.scheme().toLower();
	if (scheme == QLatin1String("https"))
		return true;
	return scheme == QLatin1String("http") && vto_is_loopback_host(url.host());
}
