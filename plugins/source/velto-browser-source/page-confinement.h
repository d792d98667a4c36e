#pragma once
// Keeps a page opened from a local file inside that file's folder: what it
// loads, fetches or navigates to must lie there.

#include <QString>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

namespace vto_browser {

// The folder of a local-file page, symbolic links resolved; empty for a page
// that is not a local file.
QString page_folder(const QUrl &page);

// Whether a request of a page confined to folder may go: a local file inside
// it (after resolving "..", symbolic links and a missing file's folder), or
// data the page holds itself ("data:", "blob:").
bool inside_folder(const QUrl &request, const QString &folder);

// Blocks every request of its page that inside_folder refuses.
class FolderInterceptor : public QWebEngineUrlRequestInterceptor {
public:
	explicit FolderInterceptor(QObject *parent = nullptr);
	void setFolder(const QString &folder) { folder_ = folder; }
	const QString &folder() const { return folder_; }
	void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
	QString folder_;
};

} // namespace vto_browser
