#include "libwebfetch/webfetch.h"

#include <libgatesign/sign-manager.h>
#include <libjournal/journal.h>

#include <memory>
#include <string>

namespace vto::http {

namespace {

struct SignManagerRelease {
	void operator()(ISignManager *manager) const { manager->release(); }
};

} // namespace

QUrl buildHmacUrl(const QUrl &url, const QByteArray &key)
{
	std::unique_ptr<ISignManager, SignManagerRelease> signer(getSignManager(key.constData()));
	if (!signer) {
		vto_warn(false, "libwebfetch", __FILE__, __LINE__, 0, "no URL signer; request sent unsigned");
		return url;
	}
	// The gateway checks the signature against the URL text as it travels.
	const QByteArray text = url.toString(QUrl::FullyEncoded).toUtf8();
	size_t length = 0;
	if (signer->signNow(text.constData(), nullptr, &length) != 0 || length == 0)
		return url;
	std::string signedText(length, '\0');
	if (signer->signNow(text.constData(), signedText.data(), &length) != 0)
		return url;
	signedText.resize(signedText.find('\0'));
	return QUrl::fromEncoded(QByteArray::fromStdString(signedText), QUrl::StrictMode);
}

} // namespace vto::http
