#pragma once
// The studio's main window: the OBS-derived main window plus what the
// studio adds around it.

#include "window-basic-main-outputs.hpp"
#include "window-basic-main.hpp"

#include "music/VTOBgmSourceList.h"
#include "running-outputs.hpp"
#include "sticker/VTOStickerTypes.h"

#include <host-api/host-api.h>

#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

class QCefCookieManager;
class VTODock;
class VTOOutputHandler;
class CheckCamProcessWorker;
class QDockWidget;
class QCloseEvent;
class QWidgetAction;
class RUZOriravAPI;
class VTOBasicStatusPanel;
class VTOMainView;
struct VTOBasicStatusData;
class VTOPreviewProgramTitle;
class VTODualOutputTitle;
class bubbletips;
class VTONewIconActionWidget;
struct GameCaptureResult;

class VTOBasic : public OBSBasic {
	Q_OBJECT
	// The studio's own source-type icons; the main window's style sheets fill them.
	Q_PROPERTY(QIcon viewerCountIcon READ GetViewerCountIcon WRITE SetViewerCountIcon DESIGNABLE true)
	Q_PROPERTY(QIcon ndiIcon READ GetNdiIcon WRITE SetNdiIcon DESIGNABLE true)
	Q_PROPERTY(QIcon bgmIcon READ GetBgmIcon WRITE SetBgmIcon DESIGNABLE true)
	Q_PROPERTY(QIcon stickerIcon READ GetStickerIcon WRITE SetStickerIcon DESIGNABLE true)
	Q_PROPERTY(QIcon veltoStickerIcon READ GetVeltoStickerIcon WRITE SetVeltoStickerIcon DESIGNABLE true)
	Q_PROPERTY(QIcon textMotionIcon READ GetTextMotionIcon WRITE SetTextMotionIcon DESIGNABLE true)
	Q_PROPERTY(QIcon chatIcon READ GetChatIcon WRITE SetChatIcon DESIGNABLE true)
	Q_PROPERTY(QIcon audiovIcon READ GetAudiovIcon WRITE SetAudiovIcon DESIGNABLE true)
	Q_PROPERTY(QIcon virtualBackgroundIcon READ GetVirtualBackgroundIcon WRITE SetVirtualBackgroundIcon
			   DESIGNABLE true)
	Q_PROPERTY(QIcon veltoMobileIcon READ GetVeltoMobileIcon WRITE SetVeltoMobileIcon DESIGNABLE true)
	Q_PROPERTY(QIcon timerIcon READ GetTimerIcon WRITE SetTimerIcon DESIGNABLE true)
	Q_PROPERTY(QIcon appAudioIcon READ GetAppAudioIcon WRITE SetAppAudioIcon DESIGNABLE true)
	Q_PROPERTY(QIcon decklinkInputIcon READ GetDecklinkInputIcon WRITE SetDecklinkInputIcon DESIGNABLE true)
	Q_PROPERTY(QIcon regionIcon READ GetRegionIcon WRITE SetRegionIcon DESIGNABLE true)

public:
	// `parent` is the main frame.
	explicit VTOBasic(QWidget *parent = nullptr);
	~VTOBasic() override;

	// The process's main window, null before it exists and after it is gone.
	static VTOBasic *instance();

	// ---- What the studio adds: outputs, channels and platforms ----
	// The handlers are always the studio's own.
	VTOOutputHandler *OutputHandler() const;
	OBSOutputHandlers *makeOutputHandlers() override;
	void followChannelOutputEvents() override;
	void liveEnded() override;
	void reportLiveAbort(int reasonKind, int detailKind, int code, const QVariantMap &info) override;
	void reportRecordAbort(const QString &reason, int code) override;
	bool canvasHasLive(bool vertical) const override;
	void showStreamOutputFailure(int code, const QString &lastError, bool vertical) override;
	void showRecordOutputFailure(int code, const QString &lastError) override;
	void showReplayBufferFailure(int code, const QString &lastError) override;
	void endLivesForExit() override;
	bool channelsLive() override;
	bool channelsRecording() override;
	bool channelsLivingOrRecording() override;
	void startChannelsLive() override;
	void stopChannelsLive() override;
	void startChannelsRecord() override;
	void stopChannelsRecord() override;
	void toggleChannelsLive() override;
	void toggleChannelsRecord() override;
	bool streamsToTwitchWhip() const override;
	bool platformActiveByType(int type) const override;
	bool singleSrtOrRistChannel() const override;
	int liveStatus() const override;
	QList<LivePlatform> activeLivePlatforms() const override;
	QVariantMap policyStreamServices() const override;
	QString policyTwitchWhipServer() const override;
	std::vector<std::pair<QString, QString>> twitchServers() const override;
	QString channelRtmpUrl(const QString &uuid) const override;
	void setChannelRtmpUrl(const QString &uuid, const QString &url) override;
	bool watermarkEnabled() const override;
	QJsonObject policyOutro() const override;
	QVariantMap policyOutroResources(const QString &platform) const override;
	QJsonObject policyWatermark() const override;
	QString policyWatermarkPath(const QString &platform) const override;
	// The chat dock's dialog takes the place the window's form keeps for it.
	void installChatDialog();
	// ---- For the properties dialog of the studio's sources ----
	// ---- The camera app (VTOBasic-cam-deck.cpp) ----
	// Whether the global configuration names the camera app's folder;
	// program gets the program's path in it.
	static bool CheckCamDeckInstalled(QString &program);
	static void setCamDeckInstalledForTesting(std::optional<bool> installed);
	// Asks whether to install the camera app; Ok opens its product page
	// for the user's language.
	static void ShowInstallCamDeckTips(QWidget *parent, const QString &title, const QString &content,
					   const QString &okTip, const QString &cancelTip);
	// Whether a channel of the broadcast shows chat.
	static bool hasChatCapableChannel();
	// 0x2000 when an active channel shows a viewer count; 2 and 4 name the
	// community service and RTMP channels that cannot.
	static int viewerCountSupportState();
	static void setViewerCountSupportStateForTesting(std::optional<int> state);

	// Runs fn with the main window on any thread, unless the window is gone
	// or going; its destruction waits for calls already inside. fn must not
	// wait on the UI thread.
	static void withInstance(const std::function<void(VTOBasic &)> &fn);

	// The page cookie store of a service panel name (VTOBasic-cookies.cpp),
	// made on first use; null without the browser panels.
	static QCefCookieManager *getBrowserPannelCookieMgr(const QString &name);

	// ---- Sources list (VTOBasic-source-items.cpp) ----
	// Asks first, then removes the item with an undo entry.
	void DeleteSceneItem(obs_sceneitem_t *item) override;
	// Close those windows when they show the source.
	void ClosePropertiesForSource(obs_source_t *source) override;
	void CloseFiltersForSource(obs_source_t *source) override;
	// "User add source: %s" with the type id; nothing for none.
	void logUserAddSource(const char *id);
	// The two sticker types open their pickers instead of the source select
	// dialog: true for them, false for every other id.
	bool showStickerPickerForSourceId(const char *id) override;
	// The source's interaction (none: the current item's source, stored into
	// the argument); every other browser source's is hidden.
	void showSourceInteraction(OBSSource &source) override;
	// Null hides every browser source's interaction and forgets the item.
	void hideOtherInteractions(obs_source_t *source);
	// False when another item's interaction is shown; this one's is hidden.
	bool releaseInteractionItem(OBSSceneItem item) override;
	// The windows showing a source of the scene's items, groups' items included.
	void closeFiltersForScene(obs_scene_t *scene) override;
	void closePropertiesForScene(obs_scene_t *scene) override;
	// The browser plug-in's interaction window: its stored size, the frame
	// and the font at start; its size back into the configuration at close.
	void sendInteractionWindowSettings();
	void saveInteractionWindowSize();
	// The type's display name, else "name 2", "name 3" ... the first free one.
	static QString uniqueSourceName(const char *id);
	// Sources that ask for it are heard on the monitor from the start.
	static void monitorIfDefault(obs_source_t *source);
	// What every newly added source gets: the dual-output pairing later,
	// the "User add source" record now. Null does nothing.
	void OnSourceCreated(const char *id) override;
	void refreshDualOutputVisIcons();

	// ---- Stickers (VTOBasic-stickers.cpp) ----
	// A Giphy sticker of the file in the current scene; false when none was made.
	bool AddGiphyStickerSource(const QString &file, const GiphyData &giphyData, OBSSource &sourceOut);
	// A reaction sticker fitted inside the canvas, centred.
	bool AddVELTOStickerSource(const StickerHandleResult &data, OBSSource &sourceOut);
	bool CheckStickerSource();
	// Fetches the file of a Giphy sticker source once, however often asked.
	void CreateStickerDownloader(obs_source_t *source) override;
	void CreateGiphyStickerView();
	void CreateVeltoStickerView();
	void InitGiphyStickerViewVisible();
	void InitVeltoStickerViewVisible();
	QWidget *giphyStickerWindow() const { return giphyStickerView.data(); }
	QWidget *veltoStickerWindow() const { return veltoStickerView.data(); }

	// ---- Background music (VTOBasic-bgm.cpp) ----
	void OnBgmClicked();
	void OnSetBgmViewVisible(bool visible);
	void createBackgroundMusicView();
	QWidget *backgroundMusicWindow() const { return bgmView.data(); }
	static bool IsBgmSceneItem(obs_sceneitem_t *item);
	static bool CollectBgmSceneItem(obs_scene_t *scene, obs_sceneitem_t *item, void *list);
	BgmSourceVecType GetCurrentSceneBgmSources();
	BgmSourceVecType GetAllSceneBgmSources();
	bool GetSelectedBgmSource(QString &name, obs_sceneitem_t *&item);
	obs_sceneitem_t *FindBgmSceneItemByName(const QString &name) override;
	void ResetBgmSources();
	void AddBgmItem(obs_sceneitem_t *item) override;
	void RemoveBgmList(obs_scene_t *scene);
	void RenameBgmSourceName(obs_sceneitem_t *sceneItem, const QString &newName, const QString &prevName) override;
	void SetBgmViewVisible(bool visible);
	bool GetBgmViewVisible() const;

	// ---- Side bar (VTOBasic-sidebar-actions.cpp) ----
	void createZrb2bBrowserSettings();
	void initZrb2bBrowserSettingsVisible();
	// Starts the camera app with the arguments (side-bar button 13 marked at
	// once), or offers its installation when it is not installed.
	Q_INVOKABLE void OnCamDeckClicked(const QStringList &arguments, QWidget *parent);
	// The watcher of the camera app's process, started once; later calls,
	// whatever the name, do nothing. Stopped only at close.
	void startCamProcessCheck(const QString &processName);
	void checkCamDeckRunning();
	void stopCamProcessCheck();
	// The hidden draw-pen toolbar, once.
	void createDrawPenView();
	QWidget *drawPenWindow() const { return drawPenView.data(); }
	QWidget *sceneTemplateWindow() const { return sceneTemplateView; }
	QWidget *browserSettingsWindow() const { return browserSettingsView.data(); }
	void checkDrawPenVisibleState();
	void onPreviewLockChanged(bool locked) override;
	void updateDrawPenCursor();
	void refreshDrawPenForScene(OBSSource sceneSource, bool flag) override;

	VTOMainView *getMainView() const;
	// The chat dock's first place: floating beside the main frame's right
	// edge, inside the screen.
	void InitChatDockGeometry();
	RUZOriravAPI *getApi() const;
	// The open source-properties window, null when none is open.
	QWidget *getPropertiesWindow() const;
	// The scene list's row of the current scene, null when none.
	QWidget *getCurrentSceneItemView() const;
	// The cloud-B2B browser docks the main window keeps.
	QStringList getZrb2bBrowserDockNames() const;
	QStringList getZrb2bBrowserDockUrls() const;
	// ---- Hooks of the main window (VTOBasic-hooks.cpp) ----
	QList<std::shared_ptr<QDockWidget>> getZrb2bBrowserDocks() const { return zrb2bBrowserDocks; }
	// An index outside the list changes nothing.
	void setZrb2bBrowserDockName(int index, const QString &name);
	void setZrb2bBrowserDockUrl(int index, const QString &url);
	// The settings dialog on its Output page.
	void showOutputSettings();

	// ---- Start-up work called by OBSBasic::OBSInit (VTOBasic-startup.cpp) ----

	// Starts the watchdog daemon and runs the sign-in gate. False when the
	// user left the login window without signing in; throws the start-up
	// code when the launch itself is malformed.
	bool startUpWork() override;
	// Also the docks' title buttons, and the login window when no sign-in is
	// stored: the gate will show it.
	void PrepareWhileEngineStarts() override;
	void logLoginSuccess(bool succeeded);
	// After a logout: removes the user's caches and settings, then puts the
	// launcher settings saved in global.bak back as global.ini.
	static void clearUserConfigs();
	// The headers of every back-end and platform request, put into headers
	// (same names replaced, others kept). Any thread.
	static void getApiHeaders(QVariantMap &headers, bool withCountryCode);
	// Loads the scene collection: the default file, or the requested one
	// (adopted, matched to a known collection, or imported). Launch type 0
	// an ordinary start, 1 a start with a file, 2 a hand-over while running,
	// which keeps the current collection when the file does not import.
	void loadProfile(const char *defaultFile, const char *name, int launchType) override;
	void loadHandedOverCollection(const QString &file) override;

	// ---- Set-up and first show (VTOBasic-init.cpp) ----

	// Menus, docks and the studio's entries, just before the frame shows.
	void VTOInit() override;
	// The launch window, the channels area and the outside node: the frame's
	// show has made the preview's display, so the engine draws its first
	// frame while these are made. Before the start-up returns.
	void initAfterFirstShow() override;
	// Warns once when the graphics card is on the policy's block list;
	// nothing while the frame is hidden.
	void checkGpuBlockList() override;
	// The side bar's user picture, or the blank profile picture.
	void setDefaultThumbnail();
	// The docks' detach buttons; off while the docks are locked.
	void setDetachButtonsEnabled(bool enabled);
	// The docks' extra title buttons (VTOBasic-docks.cpp).
	void setupDockTitleButtons();
	// The scenes dock's choice of live pictures, thumbnails or names.
	QMenu *createSceneDisplayMethodMenu();
	// The detach buttons of the built-in docks and of the extra docks'
	// titles; disabled while the docks are locked.
	void setDockDetachButtonsEnabled(bool locked) override;
	// Each main dock's "vis" property takes its visibility now.
	void saveDocksVisibleState() override;
	// Floats a docked dock or docks a floating one; null does nothing.
	void toggleDockDetached(QDockWidget *dock, QAction *action);
	static void setDetachActionText(QAction *action, bool floating);
	// Where a dock floated from `docked` goes: off by (20, 20) when Qt put
	// it less than 20 px away on both axes, else where Qt put it.
	static QPoint detachedPosition(QPoint docked, QPoint floated);
	// A browser dock's detach action, carrying its id; forceDetachText
	// shows the detach text whatever the dock's state.
	void addDockDetachButton(VTODock *dock, const QString &uuid, bool forceDetachText) override;
	// A cloud-B2B browser dock, kept in the cloud lists.
	BrowserDock *createBrowserDock(const QString &title, const QString &url, const QString &uuid, bool firstCreate,
				       const QByteArray &geometry) override;
	bool IsDrawPenMode() const override;
	// Dual output's share of the set-up and first show (VTOBasic-dual-output.cpp).
	void createStudioModeTitle();
	// The studio-mode title and the program display, side by side or stacked.
	void UpdateStudioPortraitLayoutUI(bool studioMode, bool studioPortraitLayout) override;
	void refreshDualOutputPairing();
	// True once the start-up load of the first collection is done.
	bool isLoaded() const { return startupLoaded; }
	// Switches dual output (refused while video is active or a switch runs);
	// the pairing follows through the host events 26 and 27.
	bool setDualOutputEnabled(bool enable) override;
	// The two previews of dual output, shown or hidden.
	void showHorizontalDisplay(bool visible) override;
	void showVerticalDisplay(bool visible) override;
	// Offers to leave studio mode; true when dual output may go on.
	bool checkStudioMode();
	// The stored dual output at start, and the side-bar button following the outputs.
	void InitDualOutputEnabled();
	void showDualOutputTitle(bool visible);
	VTODualOutputTitle *DualOutputTitle() const;
	// Tags a preview menu's actions (and submenus) for the vertical canvas or not.
	static void setVerticalPreviewProperty(QWidget *menu, bool vertical);
	// The mixer's hint on dual output: once a run, three runs at most.
	void showDualOutputMixerTip(bool on);
	bubbletips *MixerTip() const;
	bool IsMixerTipShown() const { return mixerTipShown; }
	// The stream's codecs against the one selected channel's service
	// (VTOBasic-encoder-checks.cpp); codec gets the video codec id.
	bool CheckCurrentEncoder(QString &codec);
	bool CheckSupportEncoder(const QString &codec);
	// False when the audio encoder does not suit: a question to switch it is queued.
	bool CheckAndModifyAAC();
	bool CheckAndModifyAudio(bool twitchWhip);
	// Host event 1 enters studio mode.
	static void onStudioModeHostEvent(int event, const QVariantList &params, void *data);

	// The stored scene display method (0 real time, 1 thumbnail, 2 text).
	int getSceneDisplayMethod() const;
	void setSceneDisplayMethod(int method) override;
	// More than 10 scenes in real time: thumbnails, once, with a notice
	// (kept for the first show while a collection loads).
	void checkSceneDisplayMethod() override;
	bool isSceneDisplayTipPending() const { return sceneDisplayTipPending; }
	// A switch kept for a collection load, once the frame shows.
	void showPendingSceneDisplayTip();

	bool isFirstShowPending() const { return firstShowPending; }
	bool isMainMenuShown() const { return mainMenuShown; }
	void setMainMenuShown(bool shown) { mainMenuShown = shown; }
	// The main menu popup while it is open, else null.
	QMenu *getMainMenuPopup() const { return mainMenuPopup.data(); }
	QAction *getLogoutAction() const { return logoutAction; }
	QMenu *getVirtualCamMenu() const { return virtualCamMenu; }
	QAction *getLabAction() const { return labAction; }
	QAction *getExitAction() const { return exitAction; }
	QTimer &getNoticeTimer() { return noticeTimer; }

	// ---- Statistics panel (VTOBasic-status-panel.cpp) ----

	VTOBasicStatusPanel *getStatusPanel() const;

	// ---- Updates (VTOBasic-updates.cpp) ----

	// 1 when a is newer than b, -1 when older, 0 when the parts both have
	// are equal ("4.4.2" equals "4.4.2.618"); a part that is no number is 0.
	static int compareVersion(const QString &a, const QString &b);
	// Puts newAction in place of every oldAction in the container's menus.
	static void replaceMenuAction(QWidget *container, QAction *oldAction, QAction *newAction);
	// Installers in the updates folder not newer than the running version.
	void removeOldUpdateInstallers();
	QWidgetAction *getUpdateWidgetAction() const { return updateWidgetAction; }

	// ---- Hooks of the main window ----

	bool GetExtraSourceIcon(QIcon &icon, uint32_t iconType) const override;

	// ---- Exit (VTOBasic-exit.cpp) ----
	// True without asking when "General"/"ConfirmOnExit" is off, nothing is
	// live, recording or on the virtual camera, or a logout or restart
	// closes; otherwise the user's answer.
	bool ConfirmExit(QCloseEvent *event) override;
	void OnCloseAccepted() override;
	void FinishShutdown() override;
	// The question; true when the window must stay open.
	bool askExitConfirmation();
	// The main menu's Exit.
	void exitStep();
	void setExitForLogout(bool on) { exitForLogout = on; }
	void setExitForRestart(bool on) { exitForRestart = on; }
	// The main menu's Logout: asks, then logs out and starts again at the login window.
	void showLogoutAlert();
	// Closes the studio and starts it again with no launch type; needs the main frame.
	void restartApp();
	// Starts program with the arguments as they are, without a shell.
	static bool launchProgram(const QString &program, const QStringList &arguments);
	// A termination signal (logout, system shutdown, kill) closes without the
	// exit question: nobody may be there to answer it.
	void setExitForSignal(bool on) override { exitForSignal = on; }
	// A termination signal while the start-up waits for a sign-in: the login
	// window ends unsigned, and the start-up with it.
	void endLoginForSignal() override;

	// libobs' "source_notify" and "source_message", on any thread
	// (VTOBasic-source-notify.cpp).
	static void source_notify_handler(void *data, calldata_t *params);
	static void source_message_handler(void *data, calldata_t *params);
	void ConnectStudioSourceSignals(signal_handler_t *handler) override;
	// One record per game title and source, each event name once.
	void addGameCaptureEvent(const std::string &key, const char *sourceName, const char *sourceId,
				 const std::string &executable, const std::string &version, const std::string &title,
				 const std::string &event, bool captured);
	size_t gameCaptureRecordCount();
	// "<host>/<percent-encoded id>/createProfit"; empty unless the host is http(s).
	static QString zibboProfitUrl(const QString &host, const QString &subChannelId);

	// The game-capture sessions of the run, reported when the window goes.
	void recordGameCaptureResult(const std::string &key, std::shared_ptr<GameCaptureResult> result);

	// ---- Running outputs (VTOBasic-outputs.cpp) ----

	// The recording uses the stream's encoder (the profile's output
	// settings): while either of the two starts or stops, the other waits.
	Q_INVOKABLE bool checkRecEncoder() const;

	// A start (+1; "starting" for streams) or a stop (-1) of an output, on
	// any thread: its share, once per output and session, is counted by
	// changeOutputCount(int) on the UI thread.
	void changeOutputCount(obs_output_t *output, int step) override;
	// The output left the count: released, or its start failed.
	void forgetOutputCount(obs_output_t *output) override;
	// The outputs' shares taken so far, on any thread.
	int outputCount() const;
	// The UI thread's count: outputs and lives.
	int countedOutputCount() const { return countedOutputs; }
	bool isOutputActive() const { return outputActive; }
	const RunningOutputs &runningOutputs() const { return running; }
	// The stream outputs that have started, under the controller's mutex.
	void addStreamOutput(obs_output_t *output) override;
	void removeStreamOutput(obs_output_t *output) override;
	bool hasStreamOutput(obs_output_t *output) const override;

	// Every output a handler creates, until libobs destroys it.
	void registerOutput(obs_output_t *output, bool vertical, OutputSlot slot) override;
	bool isOutputAlive(obs_output_t *output) const;
	// A stream output of that canvas other than `current` (the one its
	// handler holds now) that libobs has not destroyed yet: an earlier
	// stream output still being torn down.
	bool previousStreamOutputAlive(bool vertical, obs_output_t *current) const override;

	// ---- Graphics faults (VTOBasic-graphics-fault.cpp) ----

	// The engine logged an EGL or GL error, on any thread: while an output
	// runs the user is told once that what goes out may no longer show the
	// scene; again only after every output has stopped and another runs.
	static void reportGraphicsFault();

	// ---- Live and record state of the interface (VTOBasic-live.cpp) ----

	void enterLiveUiState() override;
	void leaveLiveUiState() override;
	bool isLiveUiState() const { return liveUiState; }
	void enterRecordUiState() override;
	void leaveRecordUiState() override;
	// The status bar's live timer start (seconds since the epoch) and its
	// recorded seconds.
	qint64 getStartTimeStamp() const;
	int getRecordSeconds() const;
	// The studio-mode title strip; null until studio mode makes it.
	VTOPreviewProgramTitle *previewProgramTitle() const;
	void previewTitleStudioModeChanged(bool studioMode) override;
	void previewTitleSceneNamesVisible(bool visible) override;
	void previewTitleLiveSceneChanged(const QString &name) override;
	void previewTitleApplyButtonsEnabled(bool enable) override;

	// ---- Front-end events and output state (VTOBasic-frontend-events.cpp) ----

	static void frontendEventHandler(enum obs_frontend_event event, void *data);
	static void hostFrontendEventHandler(int event, const QVariantList &parameters, void *data);
	// Names of the channel store's current live and record states.
	QString currentStreamStateName() const;
	QString currentRecordStateName() const;
	// For close, before the engine goes: tells the diagnostics workers to
	// stop and waits for them at most `timeout`. False when one still runs.
	bool awaitDiagnostics(std::chrono::milliseconds timeout);

	// ---- Update check (VTOBasic-update.cpp) ----

	// One check; its outcome is read afterwards.
	void checkAppUpdate() override;
	// 1 available, 2 the latest already, 3 failed or not checked, 4 other.
	int getCheckUpdateResult() const override;
	void setCheckUpdateResultForTesting(int result) { m_checkUpdateResult = result; }
	bool isForceUpdate() const;
	// The update dialog over parent; true when the user chose to update.
	bool showUpdateView(QWidget *parent);
	void startDownloading(bool forceUpdate) override;
	void setDownloadingUpdateForTesting(bool downloading) { m_downloadingUpdate = downloading; }
	// Badge and logo label after a check; a failed check's alert while the window shows.
	void applyUpdateCheckResult(VTOErrorHandler::RetData &error);
	// The start-up check's outcome, taken over at the first show.
	void loadLauncherUpdateData();
	// The version offered was put off with the dialog and is not mandatory.
	bool isUpdatePutOff() const;
	// The update dialog after a periodic check, unless put off or an output runs.
	void offerPolledUpdate();
	// The host library's check codes as getCheckUpdateResult tells them.
	static int updateResultOfHostCode(int code);
	// ---- Notices and start-up prompts (VTOBasic-notices.cpp) ----
	// One periodic poll: the newest notice, then the update check.
	void checkNoticeAndForceUpdate();
	// Runs fn with the parent a start-up prompt should have.
	void runAfterBannerShown(std::function<void(QWidget *)> fn) override;
	// The start-up poll; parentWidget owns the start-up update dialog.
	void showMainViewAfter(QWidget *parentWidget);

	QIcon GetViewerCountIcon() const { return viewerCountIcon; }
	QIcon GetNdiIcon() const { return ndiIcon; }
	QIcon GetBgmIcon() const { return bgmIcon; }
	QIcon GetStickerIcon() const { return stickerIcon; }
	QIcon GetVeltoStickerIcon() const { return veltoStickerIcon; }
	QIcon GetTextMotionIcon() const { return textMotionIcon; }
	QIcon GetChatIcon() const { return chatIcon; }
	QIcon GetAudiovIcon() const { return audiovIcon; }
	QIcon GetVirtualBackgroundIcon() const { return virtualBackgroundIcon; }
	QIcon GetVeltoMobileIcon() const { return veltoMobileIcon; }
	QIcon GetTimerIcon() const { return timerIcon; }
	QIcon GetAppAudioIcon() const { return appAudioIcon; }
	QIcon GetDecklinkInputIcon() const { return decklinkInputIcon; }
	QIcon GetRegionIcon() const { return regionIcon; }
	void SetViewerCountIcon(const QIcon &icon) { viewerCountIcon = icon; }
	void SetNdiIcon(const QIcon &icon) { ndiIcon = icon; }
	void SetBgmIcon(const QIcon &icon) { bgmIcon = icon; }
	void SetStickerIcon(const QIcon &icon) { stickerIcon = icon; }
	void SetVeltoStickerIcon(const QIcon &icon) { veltoStickerIcon = icon; }
	void SetTextMotionIcon(const QIcon &icon) { textMotionIcon = icon; }
	void SetChatIcon(const QIcon &icon) { chatIcon = icon; }
	void SetAudiovIcon(const QIcon &icon) { audiovIcon = icon; }
	void SetVirtualBackgroundIcon(const QIcon &icon) { virtualBackgroundIcon = icon; }
	void SetVeltoMobileIcon(const QIcon &icon) { veltoMobileIcon = icon; }
	void SetTimerIcon(const QIcon &icon) { timerIcon = icon; }
	void SetAppAudioIcon(const QIcon &icon) { appAudioIcon = icon; }
	void SetDecklinkInputIcon(const QIcon &icon) { decklinkInputIcon = icon; }
	void SetRegionIcon(const QIcon &icon) { regionIcon = icon; }

signals:
	void backgroundTemplateSourceError(int msg, int code);
	void goLiveCheckTooltip();
	// On the UI thread, when the count moves between zero and more.
	void sigOutputActiveChanged(bool active);
	void sigUpdateUrlChanged(QString url);

public slots:
	// A source of the type under a free name; false (with the name alert when
	// the name was taken meanwhile) when none was made.
	bool CreateSource(const char *id, OBSSource &newSource, obs_data_t *settings);
	bool CreateSource(const char *id, OBSSource &newSource);
	// A region capture of the rectangle in the current scene, its
	// properties in front; nothing for an empty rectangle.
	void AddSelectRegionSource(const char *id, QRect rectSelected);
	void OnStickerClicked();
	void OnSourceNotifyAsync(const QString &name, int msg, int code);
	// The streaming service's sponsor sources: their donation addresses, and
	// all of them gone at log-out (with the undo history, which names them).
	bool setZibboSponsorSourceSetting(obs_source_t *source) override;
	void setAllZibboSourceSetting(const QString &platformName);
	void removeZibboSponsorSource();
	bool bSuccessGetZibboSourceUrl(QWidget *parent);
	void OnVeltoStickerClicked();
	void OnStickerApply(const QString &fileName, const GiphyData &taskData);
	void OnVELTOStickerApplied(const StickerHandleResult &stickerData);
	void OnStickerDownloadCallback(const TaskResponData &responData);
	void OnDrawPenClicked();
	void onBrowserSettingsClicked();
	// Puts the main frame on top again when "always on top" is on (a login
	// window may have covered it).
	void updateMainViewAlwayTop();
	// The output resolution and whole frames per second in the status bar.
	void showEncodingInStatusBar() override;
	void onDualOutputClicked();
	// +1 when an output or a live starts, -1 when it stops; UI thread only.
	// Below zero the count stays at zero and nothing is told.
	void changeOutputCount(int delta);
	void OnSideBarButtonClicked(int id) override;
	void OnActionAudioMasterControlTriggered() const;
	void OnActionAdvAudioPropertiesTriggered();
	void OnMixerDockSeperateBtnClicked();
	void OnMixerDockLocationChanged();
	void OnMixerLayoutTriggerd();
	void on_actionShowAbout_triggered();
	void on_actionHelpPortal_triggered();
	void on_actionHelpOpenSource_triggered();
	void on_actionDiscord_triggered() const;
	void on_actionWebsite_triggered() const;
	void on_actionContactUs_triggered(const QString &message = QString(),
					  const QString &additionalMessage = QString());
	void on_actionRepair_triggered() const;
	void on_actionBlog_triggered() const;
	void on_stats_triggered();
	void on_actionStudioMode_triggered();
	// Corrects the stream audio encoder for the service without asking.
	void checkTwitchAudio();
	void checkTwitchAudioWithLeader(bool leader);
	void checkTwitchAudioWithUuid(const QString &channelUuid);
	// The same, once every output has stopped: its output reset must not
	// meet a stream that is still ending.
	void checkTwitchAudioOnceStopped();
	void lowerOutputCountAtLiveEnd(bool apiPrepared, bool apiStarted);
	void on_actionShowVideosFolder_triggered();
	void on_actionVeltoPolicy_triggered() const;
	void on_checkUpdate_triggered();
	void OnScenesCurrentItemChanged();
	void OnMixerOrderChanged();
	void SetBgmItemSelected(obs_sceneitem_t *item, bool isSelected);
	void RemoveBgmItem(obs_sceneitem_t *item);
	void SetBgmItemVisible(obs_sceneitem_t *item, bool visible);
	void ReorderBgmSourceList();
	void singletonWakeup();
	void onPopupSettingView(const QString &tab, const QString &group);
	// Runs the settings dialog on that page and returns its result; -1 when
	// one is open already, the application exits meanwhile, or a blocking
	// task runs (the request is then retried a second later).
	int showSettingView(const QString &tab, const QString &group);
	// "Twitch - WHIP" is kept as "WHIP", "Twitch - RTMPS" as "Twitch",
	// "YouTube" as "YouTube - RTMPS"; other names as they are.
	void setServiceName(const QString &name) override;
	void restoreSideBarWindowsVisible();
	void OpenRegionCapture();
	// -1 toggles, 0 closes, 1 shows again; answers whether it is visible.
	bool toggleStatusPanel(int iSwitch) override;
	// Completes the status bar's tick figures; the panel's labels while it is shown.
	void updateStatusPanel(VTOBasicStatusData &data);
	// 5 px inside the frame's left edge, 5 px above its bottom bar.
	void moveStatusPanel();
	// The scene list's displays draw at this device pixel ratio.
	void setSceneDisplayDpr(float ratio);
	QList<QAction *> adjustedMenu();
	// The frame's menu button: the main menu below it (a second press closes it).
	void showMainMenu();
	void adjustFileMenu();
	void initVirtualCamMenu();
	void initLabMenu();
	void ReorderAudioMixer();

public:
	// Names the arrangement the mixer layout action switches to.
	void updateMixerLayoutActionText() override;

	// ---- Laboratory (VTOBasic-menu.cpp) ----
	// Shows the one laboratory dialog, made on first use.
	void actionLaboratory_triggered();
	// The open laboratory dialog, null when none.
	QWidget *laboratoryDialog() const { return laboratoryView.data(); }

	// ---- Settings dialog (VTOBasic-settings.cpp) ----
	const QString &getServiceName() const override { return serviceName; }
	// The open settings dialog, null when none.
	QWidget *settingsDialog() const { return settingsView.data(); }
	// The scene templates (show type 0 shows them).
	void OnSceneTemplateClicked(int showType);

	// ---- What the studio adds: main frame, mixer and properties ----
	QString chooseSourceType() override;
	void applyTemplateResolution(int width, int height, int fps) override;

protected:
	// The scene-collection side view, once, hidden until it is asked for.
	void createSceneCollectionView() override;
	bool eventFilter(QObject *watched, QEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
	void showEvent(QShowEvent *event) override;

protected slots:
	// Every show and hide of the frame; the first show does its duties once.
	virtual void OnMainViewShow(bool isShow);

private slots:
	void OnUpdateSceneCollectionTimeTimerTriggered();
	// The settings dialog's log-out, without a question.
	void VeltoLogout();

private:
	// ---- Controller state ----
	void connectSourceList();
	void connectMixerScrollAreas();
	void createUpdateEntry();
	void connectNoticePoll();
	void connectLiveEndAudioCheck();
	void onOutputStateForNotices();
	void setupMixerDockActions();
	void reportGameCaptureResults();

	bool mainMenuShown = false;
	QPointer<QMenu> mainMenuPopup;
	QWidgetAction *updateWidgetAction = nullptr;
	VTONewIconActionWidget *updateActionWidget = nullptr;
	QPointer<QWidget> giphyStickerView;
	QPointer<QWidget> veltoStickerView;
	QPointer<QWidget> bgmView;
	QPointer<QWidget> laboratoryView;
	QPointer<QObject> regionCapture;
	QPointer<QWidget> browserSettingsView;
	OBSSceneItem interactionItem;
	QPointer<VTOBasicStatusPanel> statusPanel;
	QPointer<VTOPreviewProgramTitle> programTitle;
	bool switchingDualOutput = false;
	void repaintPreviewContainer();
	qint64 camDeckProcess = 0;
	QString m_updateVersion;
	QString m_updateFileUrl;
	QString m_updateInfoUrl;
	bool m_updateForceUpdate = false;
	bool m_showingUpdateView = false;
	int m_checkUpdateResult = 3;
	bool m_checkingUpdate = false;
	bool exitForLogout = false;
	bool exitForRestart = false;
	bool exitForSignal = false;
	bool firstShowPending = true;
	bool sceneDisplayAutoSwitched = false;
	bool sceneDisplayTipPending = false;
	QPointer<QWidget> drawPenView;
	QIcon viewerCountIcon;
	QIcon ndiIcon;
	QIcon bgmIcon;
	QIcon textMotionIcon;
	QIcon chatIcon;
	QIcon regionIcon;
	QIcon audiovIcon;
	QIcon virtualBackgroundIcon;
	QIcon veltoStickerIcon;
	QIcon stickerIcon;
	QIcon veltoMobileIcon;
	QIcon timerIcon;
	QIcon appAudioIcon;
	QIcon decklinkInputIcon;
	QMenu *virtualCamMenu = nullptr;
	QAction *virtualCamAction = nullptr;
	QAction *virtualCamConfigAction = nullptr;
	QAction *labAction = nullptr;
	QAction *logoutAction = nullptr;
	QAction *exitAction = nullptr;
	std::recursive_mutex gameCaptureMutex;
	std::map<std::string, std::shared_ptr<GameCaptureResult>> gameCaptureResults;
	// Sticker sources waiting for their file, by UUID: an address is reused
	// once its source is gone.
	std::map<std::string, OBSWeakSource> stickerDownloads;
	CheckCamProcessWorker *camProcessWorker = nullptr;
	QThread workerThread;
	bool m_downloadingUpdate = false;
	QTimer noticeTimer;
	QAction *sceneDisplayActions[3] = {};
	QWidget *sceneTemplateView = nullptr;
	QString serviceName;
	QPointer<QWidget> settingsView;
	bool settingsOpen = false;
	QPointer<VTODualOutputTitle> dualOutputTitle;
	bool mixerTipShown = false;
	QPointer<bubbletips> mixerTip;
	QPointer<QAction> mixerDetachAction;
	QPointer<QAction> sceneDetachAction;
	QPointer<QAction> sourceDetachAction;
	QPointer<QAction> chatDetachAction;
	QAction *makeDetachAction(QDockWidget *dock, QObject *parent);
	void fitStickerWhenSized(OBSSceneItem item, int attempt);
	void pushStickerUndo(obs_source_t *source, const char *id, std::function<bool(OBSSource &)> add);
	QPointer<QAction> mixerLayoutAction;
	QTimer sceneCollectionTimeTimer;

	// ---- Running outputs ----
	RunningOutputs running;
	// Held while a share is taken and posted.
	std::mutex outputActivityMutex;
	int countedOutputs = 0;
	bool outputActive = false;
	bool twitchAudioCheckWaiting = false;
	// A graphics fault's call to the UI thread is on its way: one at a time,
	// though the engine may log a fault at every frame.
	std::atomic<bool> graphicsFaultQueued{false};
	// Told since the outputs began to run (UI thread).
	bool graphicsFaultTold = false;
	void connectGraphicsFaultNotice();
	void onGraphicsFault();
	mutable std::mutex outputMutex;
	std::set<obs_output_t *> streamOutputs;

	struct AliveOutput {
		obs_weak_output_t *weak = nullptr;
		bool vertical = false;
		OutputSlot slot = OutputSlot::Record;
	};
	// Keyed by address; a weak reference tells whether libobs destroyed it.
	mutable std::map<obs_output_t *, AliveOutput> aliveOutputs;
	// Under outputMutex.
	void pruneDestroyedOutputs() const;

	bool liveUiState = false;

	// ---- Front-end events and diagnostics workers ----
	void registerFrontendEvents();
	void unregisterFrontendEvents();
	void startDiagnostics(const char *caption);
	struct DiagnosticsState {
		std::mutex mutex;
		std::condition_variable changed;
		int running = 0;
		std::atomic<bool> stopping{false};
	};
	struct DiagnosticsWorker {
		std::thread thread;
		std::shared_ptr<std::atomic<bool>> done;
	};
	std::shared_ptr<DiagnosticsState> diagnostics = std::make_shared<DiagnosticsState>();
	// UI thread only.
	std::vector<DiagnosticsWorker> diagnosticsWorkers;
	bool monitorToastShown = false;
};
