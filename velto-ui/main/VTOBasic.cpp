#include "VTOBasic.h"
#include "VTODrawPen/VTODrawPenMgr.h"
#include "obs-app-engine.hpp"
#include "scene-collection/VTOSceneitemMapManager.h"
#include "studio-widget.hpp"
#include "studio-window-calls.hpp"
#include "studio-window.hpp"

#include "audio-mixer/VTOAudioControl.h"

#include "scene-collection/scene-collection-handover.hpp"
#include "scene/VTOSceneItemView.h"
#include "scene/VTOSceneListView.h"

#include "GameCaptureResult.h"
#include "VTOApp.h"
#include "VTOBasicStatusPanel.h"
#include "VTOMainView.h"
#include "VTOPreviewTitle.h"
#include "analytics-report.hpp"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "giphy/GiphyDownloader.h"
#include "log/action-log.hpp"
#include "log/log-wrappers.hpp"
#include "main-menu-hook.hpp"
#include "main/VTORegionCapture.h"
#include "main/host-info.hpp"
#include "source-icon-keys.hpp"

#include "frontend-api/RUZOriravAPI.h"
#include "platform-helpers.hpp"
#include "source-tree.hpp"
#include "ui_OBSBasic.h"

#include <host-api/analog.h>
#include <host-api/bgm-panel.h>
#include <host-api/cam-deck.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QMetaMethod>
#include <QScrollArea>
#include <QScrollBar>

#include "virtual-template/VTOMotionItemView.h"

#include <atomic>
#include <shared_mutex>

namespace {

constexpr const char *k_module = "main/main-frame";

std::atomic<VTOBasic *> g_instance{nullptr};
// Held shared by calls from libobs threads, exclusively while the window
// goes away.
std::shared_mutex g_instanceMutex;

// Code of the base that is not the window reaches it through the base's seam.
const bool k_studio_window_registered = [] {
	set_studio_window_access([]() -> OBSBasic * { return VTOBasic::instance(); },
				 [](const std::function<void(OBSBasic &)> &fn) {
					 VTOBasic::withInstance([&fn](VTOBasic &window) { fn(window); });
				 });
	set_studio_window_makers([](QWidget *parent) -> QWidget * { return new VTOMainView(parent); },
				 [](QWidget *parent) -> OBSBasic * { return new VTOBasic(parent); });
	return true;
}();

// The notice poll's interval in seconds when the settings give none.
constexpr int k_notice_interval_s = 3600;

// The studio's own icon types (values of its engine build) and the icon
// property each one shows.
struct StudioIconType {
	uint32_t type;
	QIcon VTOBasic::*icon;
};

} // namespace

VTOBasic::VTOBasic(QWidget *parent) : OBSBasic(parent)
{
	{
		std::unique_lock lock(g_instanceMutex);
		g_instance = this;
	}
	connectGraphicsFaultNotice();
	registerFrontendEvents();
	VTOMotionItemView::cleaupCache();
	vto_register_sticker_meta_types();
	vto_set_bgm_observer(
		[](bool visible, void *param) {
			// The request may come from any thread; the window is shown on its own.
			auto *self = static_cast<VTOBasic *>(param);
			QMetaObject::invokeMethod(
				self, [self, visible] { self->OnSetBgmViewVisible(visible); }, Qt::QueuedConnection);
		},
		this);
	// The plug-ins' and the properties views' camera-app requests land here.
	vto_set_cam_deck_handlers(
		{[this](const QStringList &arguments, QWidget *parent) {
			 QPointer<QWidget> owner = parent;
			 QMetaObject::invokeMethod(
				 this, [this, arguments, owner] { OnCamDeckClicked(arguments, owner); },
				 Qt::AutoConnection);
		 },
		 [](QWidget *parent, const QString &title, const QString &content, const QString &okTip,
		    const QString &cancelTip) { ShowInstallCamDeckTips(parent, title, content, okTip, cancelTip); }});

	install_main_menu_mouse_hook();
	if (parent)
		parent->installEventFilter(this);

	ui->actionRemoveSource->setShortcutContext(Qt::WidgetWithChildrenShortcut);
	ui->actionRemoveScene->setShortcutContext(Qt::WidgetWithChildrenShortcut);
	ui->scenesFrame->addAction(ui->actionRemoveScene);
	ui->sources->addAction(ui->actionRemoveSource);
	installChatDialog();

	setWindowIcon(QIcon(QStringLiteral(":/resource/images/logo/VeltoCast.ico")));

	connectSourceList();
	adjustStudioModeLayout(IsPreviewProgramMode());
	leaveLiveUiState();
	leaveRecordUiState();

	if (VTOMainView *frame = getMainView()) {
		// The frame's title bar comes with its own work; its signals are
		// joined once the frame declares them.
		const QMetaObject *meta = frame->metaObject();
		const int studioMode = meta->indexOfSignal("studioModeChanged()");
		if (studioMode >= 0)
			connect(frame, meta->method(studioMode), this,
				metaObject()->method(metaObject()->indexOfSlot("TogglePreviewProgramMode()")));
		connect(frame, &VTOMainView::isshowSignal, this, &VTOBasic::OnMainViewShow, Qt::QueuedConnection);
	}

	const int interval = product_setting(QStringLiteral("FUTI"), k_notice_interval_s).toInt();
	noticeTimer.setInterval((interval < 1 ? k_notice_interval_s : interval) * 1000);
	connectNoticePoll();

	connectMixerScrollAreas();
	connect(ui->hVolumeWidgets, &VTOMixerContent::mixerReorderd, this, &VTOBasic::OnMixerOrderChanged);
	connect(ui->vVolumeWidgets, &VTOMixerContent::mixerReorderd, this, &VTOBasic::OnMixerOrderChanged);
	connect(GiphyDownloader::instance(), &GiphyDownloader::downloadResult, this,
		&VTOBasic::OnStickerDownloadCallback, Qt::QueuedConnection);
	connectLiveEndAudioCheck();
	// The stream audio encoder follows the Twitch channels (Opus over WHIP, AAC elsewhere).
	VTOChannelDataAPI *channels = VTOChannelDataAPI::instance();
	connect(channels, &VTOChannelDataAPI::channelAdded, this, &VTOBasic::checkTwitchAudioWithUuid,
		Qt::QueuedConnection);
	connect(channels, &VTOChannelDataAPI::channelModified, this, &VTOBasic::checkTwitchAudioWithUuid,
		Qt::QueuedConnection);
	connect(channels, &VTOChannelDataAPI::channelRemovedForCheckVideo, this, &VTOBasic::checkTwitchAudioWithLeader,
		Qt::QueuedConnection);
	connect(channels, &VTOChannelDataAPI::channelRemovedForZibbo, this, &VTOBasic::removeZibboSponsorSource,
		Qt::QueuedConnection);
	connect(channels, &VTOChannelDataAPI::channelRefreshEnd, this, &VTOBasic::setAllZibboSourceSetting,
		Qt::QueuedConnection);
	// The go-live panel shows no go-live tooltip of its own, so goLiveCheckTooltip has no listener.

	createUpdateEntry();
	removeOldUpdateInstallers();
	// Before the window's widgets are first polished: added once they are,
	// the sheets restyled every one of them a second time.
	vto_add_css(this,
		    {QStringLiteral("SettingsDialog"), QStringLiteral("ConnectInfo"), QStringLiteral("SourceToolBar")});
}

VTOBasic::~VTOBasic()
{
	unregisterFrontendEvents();
	vto_set_bgm_observer(nullptr, nullptr);
	vto_set_cam_deck_handlers({});
	awaitDiagnostics(std::chrono::seconds(5));
	delete bgmView.data();
	sceneCollectionView.reset();
	delete giphyStickerView.data();
	delete veltoStickerView.data();
	delete regionCapture.data();
	delete browserSettingsView.data();
	delete sceneTemplateView;
	sceneTemplateView = nullptr;
	VTODrawPenMgr::instance()->release();
	VTOAudioControl::instance()->disconnectSignals();

	// An output thread may be inside a call to this window; later ones find
	// no window.
	{
		std::unique_lock lock(g_instanceMutex);
		VTOBasic *self = this;
		g_instance.compare_exchange_strong(self, nullptr);
	}
	reportGameCaptureResults();
	stopCamProcessCheck();
	{
		std::lock_guard lock(outputMutex);
		for (auto &[output, alive] : aliveOutputs)
			obs_weak_output_release(alive.weak);
		aliveOutputs.clear();
	}
}

VTOBasic *VTOBasic::instance()
{
	return g_instance.load();
}

QWidget *studio_widget()
{
	return VTOBasic::instance();
}

config_t *studio_profile_config()
{
	VTOBasic *main = VTOBasic::instance();
	return main ? main->ProfileConfig() : nullptr;
}

QWidget *studio_properties_window()
{
	VTOBasic *main = VTOBasic::instance();
	return main ? main->getPropertiesWindow() : nullptr;
}

VTOMainView *studio_window_main_view()
{
	VTOBasic *main = VTOBasic::instance();
	return main ? main->getMainView() : nullptr;
}

bool studio_main_menu_shown()
{
	VTOBasic *main = VTOBasic::instance();
	return main && main->isMainMenuShown();
}

void set_studio_main_menu_shown(bool shown)
{
	if (VTOBasic *main = VTOBasic::instance())
		main->setMainMenuShown(shown);
}

void on_studio_closing(QObject *context, std::function<void()> fn)
{
	if (VTOBasic *main = VTOBasic::instance())
		QObject::connect(main, &OBSBasic::mainClosing, context, std::move(fn), Qt::DirectConnection);
}

void studio_update_app(bool forced)
{
	if (VTOBasic *main = VTOBasic::instance()) {
		main->checkAppUpdate();
		main->startDownloading(forced);
	}
}

void studio_restart_app()
{
	if (VTOBasic *main = VTOBasic::instance())
		main->restartApp();
}

QWidget *studio_laboratory_dialog()
{
	VTOBasic *main = VTOBasic::instance();
	return main ? main->laboratoryDialog() : nullptr;
}

void on_studio_update_url_changed(QObject *context, std::function<void(const QString &)> fn)
{
	if (VTOBasic *main = VTOBasic::instance())
		QObject::connect(main, &VTOBasic::sigUpdateUrlChanged, context, std::move(fn));
}

RUZOriravAPI *studio_api()
{
	VTOBasic *main = VTOBasic::instance();
	return main ? main->getApi() : nullptr;
}

void studio_resize_chat_view()
{
	if (VTOBasic *main = VTOBasic::instance())
		main->resizeCTView();
}

bool studio_launch_program(const QString &program, const QStringList &arguments)
{
	return VTOBasic::launchProgram(program, arguments);
}

void studio_api_headers(QVariantMap &headers, bool withCountryCode)
{
	VTOBasic::getApiHeaders(headers, withCountryCode);
}

void VTOBasic::withInstance(const std::function<void(VTOBasic &)> &fn)
{
	std::shared_lock lock(g_instanceMutex);
	if (VTOBasic *window = g_instance.load())
		fn(*window);
}

VTOMainView *VTOBasic::getMainView() const
{
	return qobject_cast<VTOMainView *>(mainFrame.data());
}

RUZOriravAPI *VTOBasic::getApi() const
{
	// Null for a base table, made only when no factory was registered.
	return dynamic_cast<RUZOriravAPI *>(api);
}

QWidget *VTOBasic::getPropertiesWindow() const
{
	return PropertiesWindow();
}

QWidget *VTOBasic::getCurrentSceneItemView() const
{
	VTOSceneListView *list = qobject_cast<VTOSceneListView *>(SceneList());
	return list ? list->GetCurrentItem() : nullptr;
}

QStringList VTOBasic::getZrb2bBrowserDockNames() const
{
	return zrb2bBrowserDockNames;
}

QStringList VTOBasic::getZrb2bBrowserDockUrls() const
{
	return zrb2bBrowserDockUrls;
}

bool VTOBasic::GetExtraSourceIcon(QIcon &icon, uint32_t iconType) const
{
	// 950992908 has no icon of its own.
	static const StudioIconType types[] = {
		{950992897, &VTOBasic::bgmIcon},         {950992898, &VTOBasic::ndiIcon},
		{950992899, &VTOBasic::textMotionIcon},  {950992900, &VTOBasic::chatIcon},
		{950992901, &VTOBasic::regionIcon},      {950992902, &VTOBasic::stickerIcon},
		{950992903, &VTOBasic::audiovIcon},      {950992904, &VTOBasic::virtualBackgroundIcon},
		{950992905, &VTOBasic::veltoMobileIcon}, {950992906, &VTOBasic::veltoStickerIcon},
		{950992907, &VTOBasic::timerIcon},       {950992909, &VTOBasic::appAudioIcon},
		{950992910, &VTOBasic::viewerCountIcon}, {950992911, &VTOBasic::decklinkInputIcon},
	};
	for (const StudioIconType &entry : types) {
		if (entry.type == iconType) {
			icon = this->*entry.icon;
			return true;
		}
	}
	return false;
}

void VTOBasic::connectSourceList()
{
	SourceTree *sources = ui->sources;
	connect(
		sources, &SourceTree::SelectItemChanged, this,
		[](OBSSceneItem item, bool selected) {
			if (VTOBasic *main = VTOBasic::instance())
				main->SetBgmItemSelected(item, selected);
		},
		Qt::QueuedConnection);
	connect(sources, &SourceTree::VisibleItemChanged, this, [this](OBSSceneItem item, bool visible) {
		VTOAudioControl::instance()->onSceneItemVisibleChanged(item, visible);
		SetBgmItemVisible(item, visible);
	});
	connect(sources, &SourceTree::itemsRemove, this, [this](QList<OBSSceneItem> items) {
		for (const OBSSceneItem &item : items) {
			VTOAudioControl::instance()->onSceneItemRemoved(item);
			RemoveBgmItem(item);
		}
	});
	connect(
		sources, &SourceTree::itemsReorder, this,
		[this] {
			VTOSceneitemMapManager::instance()->refreshCurrentSceneMapping();
			ReorderBgmSourceList();
			emit itemsReorderd();
		},
		Qt::QueuedConnection);
}

void VTOBasic::connectMixerScrollAreas()
{
	QScrollArea *horizontal = ui->hMixerScrollArea;
	connect(
		horizontal->verticalScrollBar(), &QScrollBar::rangeChanged, this,
		[horizontal] {
			if (vto_get_app_exiting() || !horizontal->widget() || !horizontal->widget()->layout())
				return;
			const int right = horizontal->verticalScrollBar()->isVisible() ? 0 : 9;
			horizontal->widget()->layout()->setContentsMargins(3, 1, right, 1);
		},
		Qt::QueuedConnection);
	QScrollArea *vertical = ui->vMixerScrollArea;
	connect(
		vertical->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
		[vertical] {
			if (vto_get_app_exiting() || !vertical->widget() || !vertical->widget()->layout())
				return;
			const int bottom = vertical->horizontalScrollBar()->isVisible() ? 10 : 20;
			vertical->widget()->layout()->setContentsMargins(14, 0, 20, bottom);
		},
		Qt::QueuedConnection);
}

void VTOBasic::OnScenesCurrentItemChanged()
{
	if (RUZOriravAPI *table = getApi()) {
		table->dispatchEvent(OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED);
		table->dispatchEvent(OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED);
	}
	UpdateContextBarDeferred(false);
}

bool VTOBasic::eventFilter(QObject *watched, QEvent *event)
{
	if (event->type() == QEvent::Move && watched == getMainView() && statusPanel && statusPanel->isVisible()) {
		moveStatusPanel();
		// Again once the window system has placed the frame.
		vto_async_call(this, [this] { moveStatusPanel(); });
	}
	return QObject::eventFilter(watched, event);
}

void VTOBasic::resizeEvent(QResizeEvent *event)
{
	if (statusPanel && statusPanel->isVisible()) {
		moveStatusPanel();
		vto_async_call(this, [this] { moveStatusPanel(); });
	}
	if (programTitle)
		programTitle->CustomResize();
	QWidget::resizeEvent(event);
}

void VTOBasic::showEvent(QShowEvent *event)
{
	QWidget::showEvent(event);
}

void VTOBasic::recordGameCaptureResult(const std::string &key, std::shared_ptr<GameCaptureResult> result)
{
	std::lock_guard lock(gameCaptureMutex);
	gameCaptureResults[key] = std::move(result);
}

void VTOBasic::reportGameCaptureResults()
{
	std::lock_guard lock(gameCaptureMutex);
	for (const auto &[key, record] : gameCaptureResults) {
		if (!record)
			continue;
		const GameCaptureResult::Summary r = record->summary();
		const vto_log_fields_t fields{{"PTSLogType", "event"},
					      {"source_name", r.sourceName.c_str()},
					      {"game_exe", r.executable.c_str()},
					      {"game_version", r.version.c_str()},
					      {"game_title", r.title.c_str()},
					      {"game_event_type", r.result.c_str()}};
		log_ex(false, VTO_LOG_WARN, k_module, __FILE__, __LINE__, fields,
		       "[game-capture : %s] Shutdown Event of game capture. \n    exe: %s %s\n    game_title: %s\n    "
		       "event: %s",
		       r.sourceName.c_str(), r.executable.c_str(), r.version.c_str(), r.title.c_str(),
		       r.result.c_str());
		vto_send_analog(ANALOG_SOURCE,
				{{QStringLiteral("sourceType"), source_icon_type_name(r.sourceId.c_str())},
				 {QStringLiteral("item"), QString()},
				 {QStringLiteral("detail"),
				  QVariantMap{{QStringLiteral("gameTitle"), QString::fromStdString(r.title)},
					      {QStringLiteral("gameExe"), QString::fromStdString(r.executable)},
					      {QStringLiteral("captureResult"), QString::fromStdString(r.result)}}}});
	}
	gameCaptureResults.clear();
}

void VTOBasic::singletonWakeup()
{
	log_info(false, k_module, __FILE__, __LINE__, "singleton instance wakeup");
	// A forced update download owns the screen until the installer takes over.
	if (vto_get_app_exiting() || m_downloadingUpdate)
		return;

	const auto *app = qobject_cast<VTOApp *>(QCoreApplication::instance());
	if (!app || !app->started) {
		log_info(false, k_module, __FILE__, __LINE__, "application is starting, don't wakeup");
		return;
	}

	openHandedOverSceneCollection();

	if (closing || vto_is_main_window_closing()) {
		log_info(false, k_module, __FILE__, __LINE__, "application is closing, don't wakeup");
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__, "wakeup main window");
	SetShowing(true, true);
	// A second start raised the frame over the dialog the user had open.
	bring_window_and_its_dialog_to_front(window());
}

void VTOBasic::updateMainViewAlwayTop()
{
	if (!ui->actionAlwaysOnTop->isChecked())
		return;
	const QPointer<QAction> action = ui->actionAlwaysOnTop;
	const QPointer<VTOBasic> self(this);
	QMetaObject::invokeMethod(
		QCoreApplication::instance(),
		[action, self] {
			if (!action || !self)
				return;
			if (VTOMainView *frame = self->getMainView())
				set_always_on_top(frame, true);
		},
		Qt::QueuedConnection);
}

void VTOBasic::OpenRegionCapture()
{
	if (vto_get_app_exiting() || regionCapture || getPropertiesWindow())
		return;
	auto *capture = new VTORegionCapture(this);
	regionCapture = capture;
	connect(capture, &VTORegionCapture::selectedRegion, this, [this, capture](QRect rect) {
		capture->deleteLater();
		if (vto_get_app_exiting())
			return;
		AddSelectRegionSource("velto_region_source", rect);
	});
	uint64_t max = vto_texture_get_max_size();
	if (max == 0)
		max = 16384;
	capture->startCapture(max, max);
}
