#pragma once
// One Qt WebEngine profile per cookie folder, shared by every store and page
// on that folder: Chromium cannot open one cookie database twice.

#include <QHash>
#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QWebEngineProfile;

namespace vto::webview {

// Which cookies of a store a URL would be sent.
bool cookieMatchesUrl(const QNetworkCookie &cookie, const QUrl &url);

class ProfileEntry : public QObject {
	Q_OBJECT
public:
	// folder empty: a profile that keeps everything in memory.
	explicit ProfileEntry(const QString &folder);
	~ProfileEntry() override;

	QWebEngineProfile *profile() const { return webProfile; }
	QString folder() const { return storageFolder; }

	// name, domain and path identify a cookie, as in the store.
	QList<QNetworkCookie> cookies() const { return mirror.values(); }
	void noteAdded(const QNetworkCookie &cookie);
	void noteRemoved(const QNetworkCookie &cookie);

	// Files and folders of the store's folder readable by their owner only.
	void protectFiles() const;

private:
	static QString keyOf(const QNetworkCookie &cookie);

	QString storageFolder;
	QWebEngineProfile *webProfile = nullptr;
	QHash<QString, QNetworkCookie> mirror;
};

// The shared entry of a folder (absolute, or empty for a memory-only one of
// its own), made on first use.
std::shared_ptr<ProfileEntry> profileFor(const QString &folder);
std::shared_ptr<ProfileEntry> memoryProfile();

} // namespace vto::webview
