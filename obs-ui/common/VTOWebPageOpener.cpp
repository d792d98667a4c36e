#include "VTOWebPageOpener.h"

#include "log/log-wrappers.hpp"

#include <libbasekit/network-hosts.h>
#include <libwebview/browser.h>

#include <QCoreApplication>
#include <QDialog>
#include <QMutex>
#include <QThread>

namespace vto {

namespace {

constexpr const char *k_module = "common/web-page";

QMutex g_mutex;
WebPageOpener g_opener;
WebPageOpener g_fallback;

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
	// The desktop's opener, as every page of the studio goes (Qt's openUrl
	// answers true once a handler is set, whether or not anything opened).
	if (vto_open_with_desktop(url))
		return true;
	WebPageOpener fallback;
	{
		QMutexLocker locker(&g_mutex);
		fallback = g_fallback;
	}
	if (fallback && fallback(url))
		return true;
	log_warn(false, k_module, __FILE__, __LINE__, "no browser on this system opened the page");
	return false;
}

void setNoBrowserFallback(WebPageOpener fallback)
{
	QMutexLocker locker(&g_mutex);
	g_fallback = std::move(fallback);
}

bool openWebPageInStudio(const QUrl &url)
{
	QCoreApplication *app = QCoreApplication::instance();
	if (!app)
		return false;
	const auto show = [url] {
		vto::browser::Params params;
		params.url = url.toString(QUrl::FullyEncoded);
		params.size = QSize(1000, 720);
		QDialog *page = vto::browser::newBrowserDialog(params);
		if (!page)
			return;
		page->setAttribute(Qt::WA_DeleteOnClose);
		page->setModal(false);
		page->show();
		page->raise();
		page->activateWindow();
	};
	if (QThread::currentThread() == app->thread())
		show();
	else
		QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
	return true;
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
