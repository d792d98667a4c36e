#pragma once
// A dock showing one web page. Closing the dock ends its page; showing it
// again brings the page back at the address it had.

#include "window-dock.hpp"

#include <libwebview/browser-panel.h>

#include <QPointer>
#include <QString>

#include <string>

class BrowserDock : public OBSDock {
	Q_OBJECT

public:
	explicit BrowserDock(const QString &title);
	~BrowserDock() override;

	// Takes the page widget; a previous one is deleted.
	void setWidget(QCefWidget *widget);
	QCefWidget *embeddedBrowser() const { return embeddedWidget.data(); }
	void setTitle(const QString &title) { dockTitle = title; }
	QString title() const { return dockTitle; }
	// What a re-created page starts with.
	void setPageSetup(const std::string &url, const std::string &script, bool popups);
	// Loads into the page, or remembers it for the page's next start.
	void loadUrl(const std::string &url);
	std::string currentUrl() const { return pageUrl; }
	void closeEmbeddedBrowser();

protected:
	void closeEvent(QCloseEvent *event) override;
	void showEvent(QShowEvent *event) override;

private:
	void followPage();
	void recreatePage();

	QString dockTitle;
	QPointer<QCefWidget> embeddedWidget;
	std::string pageUrl;
	std::string initScript;
	bool allowPopups = false;
	// Shut down: the widget stays, without a page.
	bool pageEnded = false;
};

// The persistent cookie store of every browser dock ("browser_docks" below
// the cookie root), made on first use; null without panels.
QCefCookieManager *browser_dock_cookie_store();
// Called before the panel object goes.
void delete_browser_dock_cookie_store();
// The start-up script that gives a Twitch pop-out dashboard its channel's
// dashboard as referrer; empty for any other address or an unsafe name.
std::string twitch_popout_script(const QString &url, const QString &domain, const QString &root);
