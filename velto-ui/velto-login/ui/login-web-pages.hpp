#pragma once
// Where the login views find their pages: the HTML shipped in the data
// folder, and the product web site's pages opened in the user's browser.

#include <QString>
#include <QUrl>

// <program folder>/../../data/velto-studio/webpage/<fileName>.
QString loginLocalPagePath(const QString &fileName);
// The whole file as text; a file that cannot be opened gives the reason
// instead, so a broken installation still shows something.
QString readLoginLocalPage(const QString &path);

// The product web site of the current environment joined with a path
// (and query) starting with "/"; invalid when no site is configured.
QUrl productPageUrl(const QString &pathAndQuery);
// Opens such a page in the user's browser; false, and logged, when there is
// no site to open.
bool openProductPage(const QString &pathAndQuery);
