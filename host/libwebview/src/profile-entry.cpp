/*
 * Keeps one live profile per cookie folder and, beside it, a mirror of its cookies that can be
 * read at once. profileFor() hands out the shared entry; its constructor fills the mirror from the
 * database on disk, then the profile's added and removed signals keep it current, and cookie
 * stores note their own changes through the same two methods. When the last holder lets go, the
 * profile is deleted and the file modes are tightened.
 */
#include "profile-entry.h"
#include "cookie-database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <sys/stat.h>

namespace vto::webview {

namespace {

// Weak pointers, so the map keeps no profile alive; an expired one stays until profileFor()
// replaces it under the same key.
QMap<QString, std::weak_ptr<ProfileEntry>> &entries()
{
	static QMap<QString, std::weak_ptr<ProfileEntry>> map;
	return map;
}

bool domainMatches(const QString &cookieDomain, const QString &host)
{
	if (cookieDomain.isEmpty())
		return true;
	if (!cookieDomain.startsWith(QLatin1Char('.')))
		return host.compare(cookieDomain, Qt::CaseInsensitive) == 0;
	const QString bare = cookieDomain.mid(1);
	// For ".example.com", host "example.com" equals the bare name and "x.example.com" ends with
	// the dotted one, while "badexample.com" matches neither.
	return host.compare(bare, Qt::CaseInsensitive) == 0 || host.endsWith(cookieDomain, Qt::CaseInsensitive);
}

bool pathMatches(const QString &cookiePath, const QString &path)
{
	if (cookiePath.isEmpty() || cookiePath == QLatin1String("/"))
		return true;
	const QString requestPath = path.isEmpty() ? QStringLiteral("/") : path;
	if (!requestPath.startsWith(cookiePath))
		return false;
	// Cookie path "/foo" takes "/foo" and "/foo/bar" but not "/foobar": after the prefix must come
	// the end or a slash.
	return requestPath.size() == cookiePath.size() || cookiePath.endsWith(QLatin1Char('/')) ||
	       requestPath.at(cookiePath.size()) == QLatin1Char('/');
}

} // namespace

bool cookieMatchesUrl(const QNetworkCookie &cookie, const QUrl &url)
{
	if (!url.isValid() || url.host().isEmpty())
		return false;
	if (cookie.isSecure() && url.scheme() != QLatin1String("https"))
		return false;
	return domainMatches(cookie.domain(), url.host()) && pathMatches(cookie.path(), url.path());
}

ProfileEntry::ProfileEntry(const QString &folder) : storageFolder(folder)
{
	if (folder.isEmpty()) {
		webProfile = new QWebEngineProfile();
	} else {
		// Qt keeps a small settings folder per storage name in the user's
		// data folder: a name of the folder's own keeps it one per store.
		const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex();
		webProfile = new QWebEngineProfile(QStringLiteral("velto-") + QString::fromLatin1(digest.left(24)));
		webProfile->setPersistentStoragePath(folder);
		webProfile->setCachePath(folder + QStringLiteral("/cache"));
		webProfile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
	}
	webProfile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
	QWebEngineCookieStore *store = webProfile->cookieStore();
	// Connected before loadAllCookies() below, so that no cookie it reports is missed.
	connect(store, &QWebEngineCookieStore::cookieAdded, this, &ProfileEntry::noteAdded);
	connect(store, &QWebEngineCookieStore::cookieRemoved, this, &ProfileEntry::noteRemoved);
	// Read before Chromium opens the database; it reports later changes only.
	if (!folder.isEmpty()) {
		for (const QNetworkCookie &cookie : readPersistentCookies(folder + QStringLiteral("/Cookies")))
			noteAdded(cookie);
	}
	store->loadAllCookies();
}

ProfileEntry::~ProfileEntry()
{
	// Chromium writes the cookie database when the profile goes.
	delete webProfile;
	// After the delete, so that files written as the profile closes get the private modes too.
	protectFiles();
}

QString ProfileEntry::keyOf(const QNetworkCookie &cookie)
{
	return QString::fromUtf8(cookie.name()) + QLatin1Char('\n') + cookie.domain() + QLatin1Char('\n') +
	       cookie.path();
}

void ProfileEntry::noteAdded(const QNetworkCookie &cookie)
{
	// Insert replaces a cookie with the same key, so one noted twice, from disk and by signal, is
	// held once.
	mirror.insert(keyOf(cookie), cookie);
}

void ProfileEntry::noteRemoved(const QNetworkCookie &cookie)
{
	mirror.remove(keyOf(cookie));
}

void ProfileEntry::protectFiles() const
{
	if (storageFolder.isEmpty())
		return;
	const QByteArray top = QFile::encodeName(storageFolder);
	::chmod(top.constData(), 0700);
	QDirIterator it(storageFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
			QDirIterator::Subdirectories);
	while (it.hasNext()) {
		const QString path = it.next();
		const QFileInfo info = it.fileInfo();
		// chmod follows links, so changing one would alter its target, perhaps outside the folder.
		if (info.isSymLink())
			continue;
		::chmod(QFile::encodeName(path).constData(), info.isDir() ? 0700 : 0600);
	}
}

std::shared_ptr<ProfileEntry> profileFor(const QString &folder)
{
	if (folder.isEmpty())
		return memoryProfile();
	// Cleaned so that "/a/b/" and "/a/b" find the same entry.
	const QString key = QDir::cleanPath(folder);
	if (auto existing = entries().value(key).lock())
		return existing;
	QDir().mkpath(key);
	::chmod(QFile::encodeName(key).constData(), 0700);
	auto entry = std::make_shared<ProfileEntry>(key);
	entries().insert(key, entry);
	return entry;
}

std::shared_ptr<ProfileEntry> memoryProfile()
{
	return std::make_shared<ProfileEntry>(QString());
}

} // namespace vto::webview
