/*
 * Reads the login pages shipped with the program and builds or opens addresses on the configured
 * product site; without a site the address is an invalid QUrl.
 */
#include "login-web-pages.hpp"

#include "common/VTOWebPageOpener.h"

#include <host-api/settings.h>
#include <libbasekit/basekit.h>

#include <QFile>

QString loginLocalPagePath(const QString &fileName)
{
	return vto_get_app_dir() + QStringLiteral("/../../data/velto-studio/webpage/") + fileName;
}

QString readLoginLocalPage(const QString &path)
{
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
		return file.errorString();
	return QString::fromUtf8(file.readAll());
}

QUrl productPageUrl(const QString &pathAndQuery)
{
	const QString site = vto::settings::productSiteUrl();
	if (site.isEmpty())
		return QUrl();
	// StrictMode makes a malformed address an invalid QUrl, where the default mode would try to
	// repair it.
	return QUrl(site + pathAndQuery, QUrl::StrictMode);
}

bool openProductPage(const QString &pathAndQuery)
{
	// openWebPage refuses and logs anything but an http or https page.
	return vto::openWebPage(productPageUrl(pathAndQuery));
}
