#include "VTOWebPageOpener.h"

#include "log/log-wrappers.hpp"

#include <QDesktopServices>
#include <QMutex>

namespace vto {

namespace {

constexpr const char *k_module = "common/web-page";

QMutex g_mutex;
WebPageOpener g_opener;

bool is_web_page(const QUrl &url)
{
	const QString scheme = url.scheme().toLower();
	return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
	       !url.host().isEmpty();
}

} // namespace

bool isWebPage(const QUrl &url)
{
	return is_web_page(url);
}

bool openWebPage(const QUrl &url)
{
	if (!is_web_page(url)) {
		// The address may come from a record: only its scheme goes to the log.
		log_warn(false, k_module, __FILE__, __LINE__, "not a web page, not opened (scheme \"%s\")",
			 url.scheme().toUtf8().constData());
		return false;
	}
	WebPageOpener opener;
	{
		QMutexLocker locker(&g_mutex);
		opener = g_opener;
	}
	if (opener)
		return opener(url);
	return QDesktopServices::openUrl(url);
}

void setWebPageOpener(WebPageOpener opener)
{
	QMutexLocker locker(&g_mutex);
	g_opener = std::move(opener);
}

QUrl webPageUrl(const QString &baseUrl, const QString &encodedPath)
{
	QString base = baseUrl.trimmed();
	while (base.endsWith(QLatin1Char('/')))
		base.chop(1);
	// Strict: a percent sign of the path stays what the encoding made it.
	return QUrl(base + encodedPath, QUrl::StrictMode);
}

} // namespace vto
