#include "libwebfetch/webfetch.h"

#include <libjournal/journal.h>

namespace vto::http {

QString maskedUrlForLog(const QUrl &url)
{
	// User info travels in a header and a fragment is never sent: neither is
	// part of the request a log line names.
	const QByteArray shown = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment).toEncoded();
	const std::string masked = vto_log_mask_url(std::string_view(shown.constData(), size_t(shown.size())));
	return QString::fromStdString(masked);
}

} // namespace vto::http
