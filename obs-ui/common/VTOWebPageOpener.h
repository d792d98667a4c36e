#pragma once
// Pages of outside services (a platform's dashboard and the like) open in
// the user's browser through one opener, which tests replace.

#include <QString>
#include <QUrl>

#include <functional>

namespace vto {

// Answers whether the page was handed on.
using WebPageOpener = std::function<bool(const QUrl &url)>;

// An http or https page with a host: what openWebPage opens.
bool isWebPage(const QUrl &url);
// Only http and https pages with a host are opened; anything else is
// refused and logged, so a bad setting or record never starts a program.
bool openWebPage(const QUrl &url);
// An empty opener puts the system browser back.
void setWebPageOpener(WebPageOpener opener);
// Where the system finds no browser to hand a page to, the page goes here;
// none set, it is refused and logged.
void setNoBrowserFallback(WebPageOpener fallback);
// The studio's own window showing the page: the fallback the program sets.
bool openWebPageInStudio(const QUrl &url);

// baseUrl (scheme and host) joined with a path whose parts taken from
// records are already percent-encoded.
QUrl webPageUrl(const QString &baseUrl, const QString &encodedPath);

} // namespace vto
