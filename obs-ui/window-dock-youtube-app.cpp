#include "window-dock-youtube-app.hpp"
#include "app-access.hpp"

#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "panel-cookies.hpp"
#include "window-basic-main.hpp"

#include "log/log-wrappers.hpp"
#include "youtube-channel-source.hpp"

#include <host-api/settings.h>
#include <libwebview/browser-panel.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOWidgetCloseHook.h>

#include <nlohmann/json.hpp>

#include <QAction>
#include <QCoreApplication>
#include <QShowEvent>
#include <QUrl>
#include <QUuid>

#include <util/base.h>
#include <util/config-file.h>

#include <algorithm>

using namespace channel_data;

namespace {

const char k_module[] = "YouTubeAppDock";

// Values go into the page's scripts as JSON strings: nothing in an id is
// ever read as script.
std::string js(const QString &value)
{
	return nlohmann::json(value.toStdString()).dump();
}

QString studio_base()
{
	return vto::settings::youtubeStudioBaseUrl();
}

QString studio_host()
{
	return QUrl(studio_base()).host();
}

YouTubeChannelSource *g_channel_source = nullptr;

QVariantMap youtube_channel()
{
	return g_channel_source ? g_channel_source->channelRecord() : QVariantMap();
}

std::string event_part(const char *eventType, const QString &video, const QString &channel)
{
	if (!eventType)
		return {};
	return ", initEvent: {type: " + js(QString::fromLatin1(eventType)) + ", channelId: " + js(channel) +
	       ", videoId: " + js(video) + ",}";
}

} // namespace

void YouTubeChannelSource::set(YouTubeChannelSource *source)
{
	g_channel_source = source;
}

YouTubeChannelSource *YouTubeChannelSource::get()
{
	return g_channel_source;
}

YouTubeAppDock::YouTubeAppDock(const QString &title, OBSBasic *main) : BrowserDock(title), mainWindow(main)
{
	if (!mainWindow)
		if (OBSApp *app = App())
			mainWindow = app->GetMainWindow();
	if (browser_panel)
		browser_panel->startBrowser();
	init_browser_panel();
	AddYouTubeAppDock();
	if (g_channel_source)
		g_channel_source->followVideoIds(
			this, [this](bool isNewCreate, const QString &video) { receiveVideoId(isNewCreate, video); });
}

YouTubeAppDock::~YouTubeAppDock()
{
	// The page goes before its cookie store.
	if (browser)
		delete browser.data();
	browser.clear();
	if (cookieManager) {
		cookieManager->flushCookies();
		delete cookieManager;
		cookieManager = nullptr;
	}
}

bool YouTubeAppDock::PageScriptsAvailable()
{
	return browser_panel && browser_panel_version() >= 3;
}

bool YouTubeAppDock::IsYouTubeServiceSelected()
{
	return PageScriptsAvailable() && HasYouTubeChannel();
}

bool YouTubeAppDock::HasYouTubeChannel()
{
	return !youtube_channel().isEmpty();
}

void YouTubeAppDock::AddYouTubeAppDock()
{
	const QString uuid = QUuid::createUuid().toString(QUuid::Id128);
	setProperty("uuid", uuid);
	OBSBasic *main = mainWindow.data();
	if (main)
		main->addDockDetachButton(this, uuid, false);
	resize(580, 500);
	setMinimumSize(182, 132);
	setObjectName(QStringLiteral("youtubeLiveControlPanel"));
	setAllowedAreas(Qt::AllDockWidgetAreas);
	if (main)
		main->AddDockWidget(this, Qt::RightDockWidgetArea, true);

	if (IsYouTubeServiceSelected()) {
		CreateBrowserView(InitYTUserUrl());
		setWindowTitle(QCoreApplication::translate("", "Channels.config.gotoyoutube.dashbord"));
		setTitle(windowTitle());
	} else {
		setVisible(false);
		toggleViewAction()->setVisible(false);
	}

	if (auto *frame = dynamic_cast<VTOWidgetCloseHook *>(main ? main->MainFrame() : nullptr)) {
		QPointer<YouTubeAppDock> guarded(this);
		frame->addCloseListener([guarded] {
			if (guarded)
				guarded->closeEmbeddedBrowser();
		});
	}
}

std::string YouTubeAppDock::InitYTUserUrl()
{
	FetchChannelId();
	const QString url = studio_base() + QStringLiteral("/live/channel/") +
			    QString::fromLatin1(QUrl::toPercentEncoding(channelId)) + QStringLiteral("/console?kc=OBS");
	blog(LOG_DEBUG, "YT: InitYTUserUrl() User url: %s", url.toUtf8().constData());
	return url.toStdString();
}

void YouTubeAppDock::CreateBrowserView(const std::string &url)
{
	if (!browser_panel)
		return;
	const std::string path = "obs_profile_cookies_youtube/" + current_cookie_id();
	delete cookieManager;
	cookieManager = browser_panel->newCookieStore(path, true);
	QCefWidget *widget = browser_panel->newBrowserWidget(this, url, cookieManager);
	browser = widget;
	if (!widget) {
		log_warn(false, k_module, __FILE__, __LINE__, "the console page could not be made");
		return;
	}
	if (browser_panel_version() > 0)
		widget->permitAllPopups(true);
	setWidget(widget);
	LoadControlPage();
}

void YouTubeAppDock::LoadControlPage()
{
	const std::string url = InitYTUserUrl();
	if (!browser) {
		CreateBrowserView(url);
		return;
	}
	browser->loadUrl(url);
	OBSBasic *main = mainWindow.data();
	if (main && main->StreamingActive()) {
		QString broadcast;
		if (obs_service_t *service = main->GetService()) {
			OBSDataAutoRelease settings = obs_service_get_settings(service);
			broadcast = QString::fromUtf8(obs_data_get_string(settings, "broadcast_id"));
		}
		channelId.clear();
		FetchChannelId();
		SetPageInitScript("INGESTION_STARTED", broadcast, channelId);
	} else {
		SetPageInitScript();
	}
	browser->reloadPage();
}

void YouTubeAppDock::SetPageInitScript(const char *eventType, const QString &video, const QString &channel)
{
	const std::string event = event_part(eventType, video, channel);
	// The panel runs it as the document starts; YouTube's interface comes
	// with the page's own scripts, so the call waits for the load.
	initScriptText = "let obs_name = \"OBS\";\n"
			 "let obs_version = " +
			 js(QString::fromStdString(OBSApp::VersionString(true))) +
			 ";\n"
			 "let client_mode = 'ACCOUNT';\n"
			 "if (window.location.hostname == " +
			 js(studio_host()) +
			 ") {\n"
			 "\tconsole.log(\"name:\", obs_name);\n"
			 "\tconsole.log(\"version:\", obs_version);\n"
			 "\tconsole.log(\"initEvent:\", {initClientMode: client_mode" +
			 event +
			 " });\n"
			 "\tconst velto_init = function() {\n"
			 "\t\tif (window.ytlsapi && window.ytlsapi.init)\n"
			 "\t\t\twindow.ytlsapi.init(obs_name, obs_version, undefined, {initClientMode: client_mode" +
			 event +
			 " });\n"
			 "\t};\n"
			 "\tif (document.readyState === 'complete') velto_init();\n"
			 "\telse window.addEventListener('load', velto_init);\n"
			 "}\n";
	if (browser)
		browser->setInitScript(initScriptText);
}

void YouTubeAppDock::DispatchPageEvent(const char *eventType, const QString &video)
{
	if (!browser)
		return;
	FetchChannelId();
	const std::string script = "if (window.location.hostname == " + js(studio_host()) +
				   ") {\n"
				   "\tlet event = {type: " +
				   js(QString::fromLatin1(eventType)) + ", channelId: " + js(channelId) +
				   ", videoId: " + js(video) +
				   ",};\n"
				   "\tconsole.log(event);\n"
				   "\tif (window.ytlsapi && window.ytlsapi.dispatchEvent)\n"
				   "\t\twindow.ytlsapi.dispatchEvent(event);\n"
				   "}\n";
	browser->executeJavaScript(script);
	SetPageInitScript(eventType, video, channelId);
}

void YouTubeAppDock::SetDockVisible(bool visible)
{
	QAction *toggle = toggleViewAction();
	if (visible && toggle->isVisible())
		return;
	toggle->setVisible(visible);
	setVisible(visible);
}

void YouTubeAppDock::FetchChannelId()
{
	if (channelId.isEmpty())
		channelId = youtube_channel().value(g_subChannelId).toString();
}

void YouTubeAppDock::FetchVideoId()
{
	if (videoId.isEmpty())
		videoId = youtube_channel().value(g_broadcastID).toString();
}

void YouTubeAppDock::BroadcastCreated(const QString &video)
{
	DispatchPageEvent("BROADCAST_CREATED", video);
}

void YouTubeAppDock::BroadcastSelected(const QString &video)
{
	DispatchPageEvent("BROADCAST_SELECTED", video);
}

void YouTubeAppDock::IngestionStarted(const QString &video)
{
	DispatchPageEvent("INGESTION_STARTED", video);
}

void YouTubeAppDock::IngestionStopped(const QString &video)
{
	DispatchPageEvent("INGESTION_STOPPED", video);
}

void YouTubeAppDock::receiveVideoId(bool isNewCreate, const QString &video)
{
	if (video.isEmpty())
		return;
	videoId = video;
	if (isNewCreate)
		BroadcastCreated(videoId);
	else
		BroadcastSelected(videoId);
}

void YouTubeAppDock::OnStreamingStarted()
{
	if (!HasYouTubeChannel())
		return;
	videoId.clear();
	FetchVideoId();
	if (videoId.isEmpty())
		log_error(false, k_module, __FILE__, __LINE__, "get video id is empty");
	IngestionStarted(videoId);
}

void YouTubeAppDock::OnStreamingStopped()
{
	if (!HasYouTubeChannel())
		return;
	IngestionStopped(videoId);
	videoId.clear();
}

void YouTubeAppDock::OnYouTubeChannelAdded()
{
	channelId.clear();
	FetchChannelId();
}

void YouTubeAppDock::RefreshForChannels(bool deleteCookies)
{
	const bool show = IsYouTubeServiceSelected();
	SetDockVisible(show);
	if ((!show || deleteCookies) && cookieManager)
		cookieManager->removeCookies({}, {});
	if (!show)
		return;
	LoadControlPage();
}

void YouTubeAppDock::OnYouTubeChannelRemoved()
{
	RefreshForChannels(true);
}

void YouTubeAppDock::showEvent(QShowEvent *)
{
	if (browser)
		return;
	LoadControlPage();
}

void YouTubeAppDock::CleanupLegacyYouTubeDocks()
{
	config_t *config = global_config();
	if (!PageScriptsAvailable() || !config || config_get_bool(config, "General", "YtDockCleanupDone"))
		return;
	config_set_bool(config, "General", "YtDockCleanupDone", true);
	config_save_safe(config, "tmp", nullptr);
	const char *text = config_get_string(config, "BasicWindow", "ExtraBrowserDocks");
	if (!text)
		return;
	const nlohmann::json docks = nlohmann::json::parse(text, nullptr, false);
	if (docks.is_discarded() || !docks.is_array()) {
		log_warn(false, k_module, __FILE__, __LINE__, "custom browser docks unreadable; left as they are");
		return;
	}
	const std::string legacy = "://" + QUrl(studio_base()).authority().toStdString() + "/video/";
	nlohmann::json kept = nlohmann::json::array();
	QString removed;
	for (const nlohmann::json &dock : docks) {
		const auto url = dock.is_object() && dock.contains("url") && dock["url"].is_string()
					 ? dock["url"].get<std::string>()
					 : std::string();
		if (!url.empty() && url.find(legacy) != std::string::npos) {
			blog(LOG_DEBUG, "YT: found legacy url: %s", url.c_str());
			removed += QString::fromStdString(url) + QStringLiteral(";\n");
			continue;
		}
		kept.push_back(dock);
	}
	if (removed.isEmpty())
		return;
	message_box_warning(main_window(), QCoreApplication::translate("", "YouTube.DocksRemoval.Title"),
			    QCoreApplication::translate("", "YouTube.DocksRemoval.Text").arg(removed));
	config_set_string(config, "BasicWindow", "ExtraBrowserDocks", kept.dump().c_str());
	config_save_safe(config, "tmp", nullptr);
}
