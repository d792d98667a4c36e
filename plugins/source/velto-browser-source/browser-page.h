#pragma once
// The page of one browser source. It lives on the UI thread, in a view that
// is never put on screen but keeps drawing; each frame it draws is grabbed
// into the shared frame that the graphics thread uploads.

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <obs.h>

#include <memory>
#include <mutex>

class QQuickWidget;
class QWebEngineView;

namespace vto_browser {

class ConfinedPage;
class FolderInterceptor;

// What the source and its page share across threads.
struct SharedFrame {
	// Held while the source is named to the studio's handlers: the graphics
	// thread never waits on them.
	std::mutex sourceMutex;
	// Null once the source is being destroyed: nothing is told about it then.
	obs_source_t *source = nullptr;
	std::mutex frameMutex;
	QImage frame; // RGBA, premultiplied
	bool fresh = false;
};

struct PageSettings {
	QUrl url;
	int width = 0;
	int height = 0;
	bool muted = false;
	bool ignoreReload = false;
};

// The page's notice to the studio that it finished loading.
constexpr long long notify_loaded = 19;

class BrowserPage : public QObject {
public:
	explicit BrowserPage(std::shared_ptr<SharedFrame> shared);
	~BrowserPage() override;

	void apply(const PageSettings &settings);
	// Raises a CustomEvent named event on the page's window, the JSON parsed
	// as its detail. Events sent before the page has loaded are lost: the
	// studio sends its state again on the load notice.
	void dispatchEvent(const QString &event, const QByteArray &json);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void watchDelegate();
	void scheduleGrab();
	void grab();
	void loaded(bool ok);

	std::shared_ptr<SharedFrame> shared_;
	QWebEngineView *view_ = nullptr;
	ConfinedPage *page_ = nullptr;
	FolderInterceptor *interceptor_ = nullptr;
	QPointer<QQuickWidget> delegate_;
	PageSettings current_;
	bool applied_ = false;
	bool grabbing_ = false;
	bool grabScheduled_ = false;
	// Frames the page draws faster than the engine's rate are not grabbed.
	QElapsedTimer sinceGrab_;
};

} // namespace vto_browser
