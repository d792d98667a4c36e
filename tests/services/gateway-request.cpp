/*
 * Names request methods and checks a URL's signature by signing its unsigned part again, with the
 * msgpad it carries, and comparing the whole result.
 */
#include "gateway-request.h"

#include <libgatesign/sign-manager.h>

#include <string>

namespace vto::services {

QString http_method_text(QHttpServerRequest::Method method)
{
	switch (method) {
	case QHttpServerRequest::Method::Get:
		return QStringLiteral("GET");
	case QHttpServerRequest::Method::Post:
		return QStringLiteral("POST");
	case QHttpServerRequest::Method::Put:
		return QStringLiteral("PUT");
	case QHttpServerRequest::Method::Delete:
		return QStringLiteral("DELETE");
	case QHttpServerRequest::Method::Patch:
		return QStringLiteral("PATCH");
	default:
		return QStringLiteral("OTHER");
	}
}

bool gateway_signature_ok(const QByteArray &key, const QByteArray &url)
{
	// The last match counts and must follow "?" or "&", so a longer name ending in msgpad is
	// refused.
	const qsizetype at = url.lastIndexOf("msgpad=");
	if (at <= 0 || (url[at - 1] != '&' && url[at - 1] != '?'))
		return false;
	const std::string unsignedPart = url.left(at - 1).toStdString();
	const QByteArray rest = url.mid(at + 7);
	const qsizetype amp = rest.indexOf('&');
	// Refuses an empty msgpad (0) and one that nothing follows (-1).
	if (amp <= 0)
		return false;
	const std::string msgpad = rest.left(amp).toStdString();
	ISignManager *signer = getSignManager(key.constData());
	if (!signer)
		return false;
	// The first call has no buffer and only asks for the length, the second fills a string of that
	// size.
	size_t length = 0;
	signer->sign(unsignedPart.c_str(), nullptr, &length, msgpad.c_str());
	std::string out(length, '\0');
	const int result = signer->sign(unsignedPart.c_str(), out.data(), &length, msgpad.c_str());
	signer->release();
	if (result != 0)
		return false;
	out.resize(out.find('\0'));
	return QByteArray::fromStdString(out) == url;
}

} // namespace vto::services
