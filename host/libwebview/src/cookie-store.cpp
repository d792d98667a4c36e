#include "cookie-store.h"
#include "webview-seams-internal.h"

#include <QMetaObject>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace vto::webview {

CookieStore::CookieStore(std::shared_ptr<ProfileEntry> entry)
	: profileEntry(std::move(entry)), context(std::make_unique<QObject>())
{
}

CookieStore::~CookieStore() = default;

bool CookieStore::removeCookies(const std::string &url, const std::string &name)
{
	QWebEngineCookieStore *store = profileEntry->profile()->cookieStore();
	if (url.empty() && name.empty()) {
		store->deleteAllCookies();
		for (const QNetworkCookie &cookie : profileEntry->cookies())
			profileEntry->noteRemoved(cookie);
		return true;
	}
	const QUrl target(QString::fromStdString(url));
	const QByteArray wanted = QByteArray::fromStdString(name);
	for (const QNetworkCookie &cookie : profileEntry->cookies()) {
		if (!wanted.isEmpty() && cookie.name() != wanted)
			continue;
		if (!url.empty() && !cookieMatchesUrl(cookie, target))
			continue;
		store->deleteCookie(cookie);
		profileEntry->noteRemoved(cookie);
	}
	return true;
}

bool CookieStore::flushCookies()
{
	// Qt WebEngine writes a profile's cookies on its own and when the
	// profile goes; what is on disk now is made private.
	profileEntry->protectFiles();
	return true;
}

void CookieStore::readAllCookies(const CookiesCallback &callback)
{
	if (!callback)
		return;
	std::weak_ptr<ProfileEntry> weak = profileEntry;
	auto answer = [weak, callback]() {
		std::vector<Cookie> cookies;
		if (auto entry = weak.lock()) {
			for (const QNetworkCookie &cookie : entry->cookies())
				cookies.push_back({cookie.name().toStdString(), cookie.value().toStdString(),
						   cookie.domain().toStdString()});
		}
		callback(cookies);
	};
	// Cookie events Chromium has already posted are delivered first.
	QMetaObject::invokeMethod(
		context.get(),
		[answer]() {
			if (!heldCookieRead(answer))
				answer();
		},
		Qt::QueuedConnection);
}

bool CookieStore::putCookie(const std::string &url, const std::string &name, const std::string &value,
			    const std::string &domain, const std::string &path, bool httpOnly)
{
	if (name.empty())
		return false;
	QNetworkCookie cookie(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
	cookie.setDomain(QString::fromStdString(domain));
	cookie.setPath(path.empty() ? QStringLiteral("/") : QString::fromStdString(path));
	cookie.setHttpOnly(httpOnly);
	const QUrl origin(QString::fromStdString(url));
	profileEntry->profile()->cookieStore()->setCookie(cookie, origin);
	// Read back at once, before Chromium's own event for it arrives, when
	// Chromium will take it (the domain must cover the URL's host).
	QNetworkCookie scope = cookie;
	scope.setPath(QStringLiteral("/"));
	scope.setSecure(false);
	if (cookieMatchesUrl(scope, origin))
		profileEntry->noteAdded(cookie);
	return true;
}

std::shared_ptr<ProfileEntry> entryOf(QCefCookieManager *store)
{
	auto *ours = dynamic_cast<CookieStore *>(store);
	return ours ? ours->entry() : nullptr;
}

} // namespace vto::webview
