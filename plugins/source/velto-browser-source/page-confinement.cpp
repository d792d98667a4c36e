/*
 * Decides which requests a local page may make by comparing resolved paths. page_folder gives the
 * folder to confine to, inside_folder tests a request against it, and FolderInterceptor blocks and
 * logs what fails.
 */
#include "page-confinement.h"

#include <libjournal/journal.h>

#include <QDir>
#include <QFileInfo>

namespace vto_browser {
namespace {

// A missing file cannot be resolved itself; its nearest existing folder can,
// so a link on the way out of the folder still counts.
QString resolved_path(const QString &path)
{
	QString rest;
	QString existing = QDir::cleanPath(path);
	while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
		const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
		if (slash < 0)
			return {};
		// With only /a existing, /a/b/c.html moves /c.html and then /b into rest. If /a links to
		// /x, the result is /x/b/c.html.
		rest = existing.mid(slash) + rest;
		existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
	}
	const QString canonical = QFileInfo(existing).canonicalFilePath();
	if (canonical.isEmpty())
		return {};
	return QDir::cleanPath(canonical + rest);
}

} // namespace

QString page_folder(const QUrl &page)
{
	if (!page.isLocalFile() || !page.host().isEmpty())
		return {};
	const QString file = resolved_path(page.toLocalFile());
	if (file.isEmpty())
		return {};
	return QFileInfo(file).path();
}

bool inside_folder(const QUrl &request, const QString &folder)
{
	if (folder.isEmpty())
		return false;
	const QString scheme = request.scheme().toLower();
	if (scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
		return true;
	if (scheme != QLatin1String("file") || !request.host().isEmpty())
		return false;
	const QString path = resolved_path(request.toLocalFile());
	if (path.isEmpty())
		return false;
	// The closing slash keeps siblings out: for the folder /a/page, the path /a/page2/x.js does
	// not start with /a/page/.
	const QString root = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
	return path == folder || path.startsWith(root);
}

FolderInterceptor::FolderInterceptor(QObject *parent) : QWebEngineUrlRequestInterceptor(parent) {}

void FolderInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
	// While folder_ is empty every request is blocked, data: and blob: included.
	if (inside_folder(info.requestUrl(), folder_))
		return;
	info.block(true);
	vto_warn(false, "browser-source", __FILE__, __LINE__, 1, "request outside the page's folder blocked: %s",
		 info.requestUrl().toDisplayString(QUrl::RemoveQuery | QUrl::RemoveFragment).toUtf8().constData());
}

} // namespace vto_browser
