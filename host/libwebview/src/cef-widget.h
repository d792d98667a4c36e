#pragma once
// A browser panel widget: one Qt WebEngine page in a view filling the widget.

#include "libwebview/browser-panel.h"
#include "profile-entry.h"

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <map>
#include <memory>
#include <string>

class QWebChannel;
class QWebEngineUrlRequestInterceptor;

namespace vto::webview {

struct PageOptions {
	std::string script;
	std::map<std::string, std::string> headers;
	bool showAtLoadEnded = false;
	QColor background = QColor(255, 255, 255);
	std::string css;
	bool permitPopups = false;
};

class CefWidget final : public QCefWidget {
	Q_OBJECT
public:
	CefWidget(QWidget *parent, std::shared_ptr<ProfileEntry> entry, const PageOptions &options);
	~CefWidget() override;

	void loadUrl(const std::string &url) override;
	void setInitScript(const std::string &script) override;
	void permitAllPopups(bool allow) override;
	void shutDown() override;
	void reloadPage() override;
	void executeJavaScript(const std::string &script) override;
	void sendMessage(const QString &type, const QString &text) override;
	void closeBrowser() override;
	void removeBridge() override;
	void confineToFolder(const QString &folder) override;

	// Null once shut down.
	QWebEnginePage *page() const;
	const std::shared_ptr<ProfileEntry> &entry() const { return profileEntry; }
	bool isShutDown() const { return !view; }
	bool loadHasEnded() const { return firstLoadEnded; }

private:
	void applyCss();

	std::shared_ptr<ProfileEntry> profileEntry;
	PageOptions options;
	QPointer<QWebEngineView> view;
	std::unique_ptr<QWebEngineUrlRequestInterceptor> interceptor;
	// The last address reported through urlChanged.
	QUrl lastShown;
	// Carries the page's sendToCpp calls; outlives the page.
	QWebChannel *channel = nullptr;
	bool firstLoadEnded = false;
	bool closing = false;
	bool bridged = true;
};

// The object a page's sendToCpp reaches through the web channel.
class PageBridge final : public QObject {
	Q_OBJECT
public:
	using QObject::QObject;

	Q_INVOKABLE void send(const QString &type, const QJsonValue &message);

signals:
	void received(const QString &type, const QJsonObject &message);
};

// Pages opened by a page's script (window.open, target=_blank), each in a
// window of its own on the same profile.
class PopupPage final : public QWebEnginePage {
	Q_OBJECT
public:
	PopupPage(std::shared_ptr<ProfileEntry> entry, QObject *parent);
	// Only file addresses inside folder are followed, and no window opens.
	void confineTo(const QString &folder) { confinedFolder = folder; }

signals:
	// The page went to an application's own scheme ("velto://..."): the
	// address is reported, the page stays where it was. from is the web
	// address the main frame asked for last: the page that sent it there,
	// also one whose server redirected at once and which was never shown.
	void appSchemeNavigation(const QUrl &url, const QUrl &from);

protected:
	QWebEnginePage *createWindow(WebWindowType type) override;
	bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
	std::shared_ptr<ProfileEntry> profileEntry;
	QUrl lastWebRequest;
	QString confinedFolder;
};

} // namespace vto::webview
