#pragma once
// The YouTube Studio live-control console of the signed-in channel, in a
// dock of its own, told what the studio does with the broadcast: a
// broadcast created or selected, ingestion started and stopped.

#include "window-dock-browser.hpp"

#include <QPointer>
#include <QString>

#include <string>

class OBSBasic;
class QCefCookieManager;
class QCefWidget;

class YouTubeAppDock : public BrowserDock {
	Q_OBJECT

public:
	// main: the window it docks in; the application's main window when null.
	explicit YouTubeAppDock(const QString &title, OBSBasic *main = nullptr);
	~YouTubeAppDock() override;

	// The browser panels exist and run pages' scripts (interface version 3).
	static bool PageScriptsAvailable();
	// Page scripts are available and the channel store holds a YouTube channel.
	static bool IsYouTubeServiceSelected();
	static bool HasYouTubeChannel();
	// The user's custom browser docks that still show old Studio video
	// pages go, once per configuration.
	static void CleanupLegacyYouTubeDocks();

	void OnStreamingStarted();
	void OnStreamingStopped();
	void OnYouTubeChannelAdded();
	void RefreshForChannels(bool deleteCookies);
	void OnYouTubeChannelRemoved();
	void LoadControlPage();

	QCefWidget *browserView() const { return browser.data(); }
	QCefCookieManager *cookieStore() const { return cookieManager; }
	const std::string &startupScript() const { return initScriptText; }
	QString currentVideoId() const { return videoId; }

protected:
	void showEvent(QShowEvent *event) override;

private:
	void AddYouTubeAppDock();
	std::string InitYTUserUrl();
	void CreateBrowserView(const std::string &url);
	void SetPageInitScript(const char *eventType = nullptr, const QString &video = {}, const QString &channel = {});
	void DispatchPageEvent(const char *eventType, const QString &video);
	void SetDockVisible(bool visible);
	void FetchChannelId();
	void FetchVideoId();
	void BroadcastCreated(const QString &video);
	void BroadcastSelected(const QString &video);
	void IngestionStarted(const QString &video);
	void IngestionStopped(const QString &video);
	void receiveVideoId(bool isNewCreate, const QString &video);

	QPointer<OBSBasic> mainWindow;
	QString channelId;
	QString videoId;
	QPointer<QCefWidget> browser;
	QCefCookieManager *cookieManager = nullptr;
	std::string initScriptText;
};
