#pragma once
// The main window of the OBS-derived layer. Its methods are spread over the
// window-basic-main-*.cpp files, one concern a file.

#include "audio-mixer/VTOMixerOrderHelper.h"
#include "exit-watchdog.hpp"
#include "locked-weak-source.hpp"
#include "main/stream-setup-gate.hpp"
#include "qt-wrappers.hpp"
#include "remote-text.hpp"
#include "saved-projector-info.hpp"
#include "undo-stack.hpp"
#include "vcam-config.hpp"
#include "view-snapshot.hpp"
#include "window-basic-source-select.hpp"

#include <libcrashscope/third-party-crash.h>
#include <libobs-vto/module-loader.h>

#include <obs-frontend-api.h>
#include <obs.hpp>
#include <util/util.hpp>

#include <QByteArray>
#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QJsonObject>
#include <QList>
#include <QMainWindow>
#include <QModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QThread>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Ui {
class OBSBasic;
}

class BrowserDock;
enum class OutputSlot;
class OBSExtraBrowsers;

class Auth;
class QAction;
class QCloseEvent;
class QComboBox;
class QMenu;
class QMoveEvent;
class QSpinBox;
class QDockWidget;
class QTimer;
class QWidgetAction;
class QWindow;
class OBSBasicAdvAudio;
class OBSOutputHandlers;
class OBSBasicControls;
class OBSBasicPreview;
class OBSQTDisplay;
class OBSProjector;
enum class ProjectorType;
class OBSBasicTransform;
class OBSDock;
class OBSFrameStatusBar;
class OBSMainFrame;
class OBSEventFilter;
class OBSRemux;
class QPushButton;
class OBSFrontendCallbacks;
class OBSSceneList;
class ScreenshotObj;
class SourceTree;
class VTODock;
class VTOOutro;
class VTOWatermark;
class VolControl;
class YouTubeAppDock;
class VTODialogView;
class VTOMenuPushButton;
class VTOSceneCollectionManagement;
class OBSSceneCollectionView;
struct VTOSceneCollectionData;
// What installing a scene template needs (window-basic-main-scene-templates.cpp).
struct SceneTemplateInstallInfo {
	int height = 0;
	int width = 0;
	QString version;
	QString directory;
	QString name;
	QString templateId;
};
struct os_cpu_usage_info;
typedef struct os_cpu_usage_info os_cpu_usage_info_t;

// What the application asks of its main window.
class OBSMainWindow : public QMainWindow {
	Q_OBJECT
public:
	using QMainWindow::QMainWindow;

	virtual config_t *ProfileConfig() const = 0;
	virtual bool OBSInit() = 0;
	virtual int ProfileFilePath(char *path, size_t size, const char *file) const = 0;
};

class OBSBasic : public OBSMainWindow {
	Q_OBJECT
	friend class ExtraBrowsersModel;

public:
	explicit OBSBasic(QWidget *parent = nullptr);
	~OBSBasic() override;

	// ---- Window object and construction (window-basic-main.cpp) ----

	// The main frame's close callback: postpones, refuses or runs the
	// shutdown, once; the event stays accepted only when the close goes on.
	void mainViewCloseEvent(QCloseEvent *event);
	void OnMainViewClose(QCloseEvent *event) { mainViewCloseEvent(event); }
	bool IsClosing() const { return closing; }

	// A new reference to the scene being edited, empty when there is none.
	// Safe from any thread.
	OBSSceneAutoRelease GetCurrentScene();
	// Null clears it. Safe from any thread; readers see the old or the new scene.
	void SetScene(obs_scene_t *scene);

	// Studio mode comes with its own work; until then only its state, which
	// the scene tiles and the switch read. Returns the previous state.
	bool SetStudioModeState(bool on) { return studioModeOn.exchange(on); }
	bool IsPreviewProgramMode() const { return studioModeOn.load(); }
	// A new reference to the program scene's source while studio mode is on,
	// null otherwise.
	OBSSource GetProgramSource();

	// Tells the plug-ins through the front-end API (see OBSFrontendCallbacks::dispatchEvent).
	void OnEvent(obs_frontend_event event);

	// Close-time hooks of the studio's layer: whether the window may close
	// (never, here), the work once the close was accepted, and the last
	// work of the shutdown.
	virtual bool ConfirmExit(QCloseEvent *event);
	virtual void OnCloseAccepted() {}
	virtual void FinishShutdown() {}

	// Logged; a balloon of the tray icon too when it is shown and the desktop
	// can show one.
	Q_INVOKABLE void ShowTrayMessage(const QString &text, QSystemTrayIcon::MessageIcon icon);

	// True while saving is put off: during start-up, shutdown and any
	// DeferSaveBegin/DeferSaveEnd pair, and for good once a clear left
	// sources behind, whatever the counter says. Main thread only.
	bool IsSaveDeferred() const { return saveDeferCount != 0 || clearingFailed; }
	// How many times the project has been written.
	int ProjectSaveCount() const { return projectSaves; }

	// The transitions dialog's duration, 300 without a scene list.
	int GetTransitionDuration() const;

	OBSFrontendCallbacks *Api() const { return api; }
	undo_stack &UndoStack() { return undoStack; }

	// ---- Dual-output pairing (window-basic-main-preview.cpp, window-basic-main-transform.cpp) ----
	// Rebuilds the sources list's row widgets.
	void ResetSourceTreeWidgets();
	QWidget *MainFrame() const;

	float GetDevicePixelRatio() const { return devicePixelRatio; }
	// The process's CPU use in percent, as the status bar shows it.
	double GetCPUUsage() const;

	// Product, version, profile and collection; the profile and collection
	// parts appear once they are known.
	void UpdateTitleBar();

	// The dock's menu entry shows or hides it (the chat dock's asks the main
	// frame instead) and is never left disabled.
	void SetupDockToggleAction(QDockWidget *dock);

	// ---- Docks (window-basic-main-docks.cpp) ----

	// The built-in names, "transitionsDock" and every plug-in dock's name.
	bool IsDockNameUsed(const QString &name) const;
	// An unnamed dock is ignored. Browser docks (either flag) stay the
	// caller's, except the video platform's live-control dock.
	void AddDockWidget(QDockWidget *dock, Qt::DockWidgetArea area, bool browserDock = false,
			   bool zrb2bDock = false);
	void AddCustomDockWidget(QDockWidget *dock);
	// Returns the dock's new Docks menu entry; the dock is not placed.
	QAction *AddLegacyDockWidget(QDockWidget *dock);
	// The first register that has the name loses it; unknown names do nothing.
	void RemoveDockWidget(const QString &name);
	void AssignDockToggle(QDockWidget *dock, QAction *action);
	// Browser panels (the live-control docks) exist on this build.
	bool browserPanelsAvailable() const { return embeddedBrowserAvailable; }
	// Need the embedded browser; without one they do nothing.
	void RefreshYouTubeAppDock();
	void RemoveYouTubeAppDock();
	QDockWidget *GetYouTubeAppDock() const;
	// "DockState" from the global configuration; a missing or damaged one
	// gives the default layout.
	void RestoreDockState();

	// ---- Browser docks (window-basic-main-browser-docks.cpp) ----

	// zrb2b: a cloud-B2B dock, else a custom one; the caller keeps it.
	BrowserDock *createBrowserDock(const QString &title, const QString &url, const QString &uuid, bool firstCreate,
				       const QByteArray &geometry, bool zrb2b);
	void appendExtraBrowserDock(const QString &title, const QString &url, const QString &uuid, bool firstCreate);
	void restoreExtraBrowserDocks();
	void restoreZrb2bBrowserDocks();
	void storeExtraBrowserDocks();
	void storeZrb2bBrowserDocks();
	// The custom docks only.
	void removeAllExtraBrowserDocks();
	void openExtraBrowsersDialog();
	// The id without braces and dashes; an empty one gets a new id.
	static QString cleanDockId(const QString &id);
	// A new dock's place: the half-size difference, never negative, on each axis.
	static QPoint firstDockPlace(const QPoint &mainPos, const QSize &mainSize, const QSize &dockSize);
	// The lock and the side corners from "DocksLocked" and "SideDocks".
	void RestoreDockModes();
	// Whether the drawing pen covers the preview.
	virtual bool IsDrawPenMode() const { return false; }
	// After every successful video reset: the status bar's encoding text.
	virtual void showEncodingInStatusBar() {}
	// What the studio's own window adds to the base's steps; the base alone
	// does nothing more.
	virtual void updateMixerLayoutActionText() {}
	virtual void showSourceInteraction(OBSSource &) {}
	virtual void OnSourceCreated(const char *) {}
	// True when the studio opened a picker of its own for the type instead.
	virtual bool showStickerPickerForSourceId(const char *) { return false; }
	// The studio's start-up after the modules load; false ends the start.
	virtual bool startUpWork() { return true; }
	// Widgets the start-up needs later, made while the engine's resets and
	// the module linking keep the window's thread waiting: nothing here may
	// need the engine or a module.
	virtual void PrepareWhileEngineStarts();
	virtual void registerOutput(obs_output_t *, bool, OutputSlot) {}
	virtual void forgetOutputCount(obs_output_t *) {}
	virtual bool previousStreamOutputAlive(bool, obs_output_t *) const { return false; }
	virtual bool hasStreamOutput(obs_output_t *) const { return false; }
	virtual void enterLiveUiState() {}
	virtual void leaveLiveUiState() {}
	virtual void enterRecordUiState() {}
	virtual void leaveRecordUiState() {}
	virtual void setExitForSignal(bool) {}
	virtual void endLoginForSignal() {}
	virtual void OnSideBarButtonClicked(int) {}
	virtual void addDockDetachButton(VTODock *, const QString &, bool) {}
	virtual BrowserDock *createBrowserDock(const QString &, const QString &, const QString &, bool,
					       const QByteArray &)
	{
		return nullptr;
	}
	virtual void setDockDetachButtonsEnabled(bool) {}
	virtual void saveDocksVisibleState() {}
	// The base alone loads the file as it stands.
	virtual void loadProfile(const char *defaultFile, const char *name, int launchType);
	// The base alone loads the file as the launcher's collection.
	virtual void loadHandedOverCollection(const QString &file);
	virtual void VTOInit() {}
	virtual void initAfterFirstShow() {}
	virtual bool toggleStatusPanel(int) { return false; }
	virtual void checkGpuBlockList() {}
	virtual void DeleteSceneItem(obs_sceneitem_t *) {}
	virtual void ClosePropertiesForSource(obs_source_t *) {}
	virtual void CloseFiltersForSource(obs_source_t *) {}
	// The base alone puts the program beside the preview.
	virtual void UpdateStudioPortraitLayoutUI(bool studioMode, bool studioPortraitLayout);
	virtual void previewTitleStudioModeChanged(bool) {}
	virtual void previewTitleSceneNamesVisible(bool) {}
	virtual void previewTitleLiveSceneChanged(const QString &) {}
	virtual void previewTitleApplyButtonsEnabled(bool) {}
	// Handlers of the studio's own sources' signals, into signalHandlers.
	virtual void ConnectStudioSourceSignals(signal_handler_t *) {}
	virtual void AddBgmItem(obs_sceneitem_t *) {}
	virtual obs_sceneitem_t *FindBgmSceneItemByName(const QString &) { return nullptr; }
	virtual void RenameBgmSourceName(obs_sceneitem_t *, const QString &, const QString &) {}
	virtual void checkAppUpdate() {}
	virtual int getCheckUpdateResult() const { return 0; }
	virtual void startDownloading(bool) {}
	virtual void runAfterBannerShown(std::function<void(QWidget *)>) {}

	// ---- What the studio adds: its front-end table, app and windows ----

	// ---- What the studio adds: scenes and collections ----

	// ---- What the studio adds: outputs, channels and platforms ----
	// The handlers of both canvases and the relay of their events; the
	// window alone streams and records nothing.
	virtual OBSOutputHandlers *makeOutputHandlers() { return nullptr; }
	// The channels hear of the outputs the launch switches start.
	virtual void followChannelOutputEvents() {}
	// A live that did not start or has ended, for the channels.
	virtual void liveEnded() {}
	virtual void reportLiveAbort(int, int, int, const QVariantMap &) {}
	virtual void reportRecordAbort(const QString &, int) {}
	// While dual output is on: whether a canvas has a live to stream to.
	virtual bool canvasHasLive(bool) const { return true; }
	// The user is told of an output stopped with an error (code 0 tells
	// nothing).
	virtual void showStreamOutputFailure(int, const QString &, bool) {}
	virtual void showRecordOutputFailure(int, const QString &) {}
	virtual void showReplayBufferFailure(int, const QString &) {}
	// Exit: every live is ended, and the back end hears it within a bound.
	virtual void endLivesForExit() {}
	// The channels' own live and record, which the hotkeys and tray start
	// and stop; the window alone drives its outputs.
	virtual bool channelsLive() { return StreamingActive(); }
	virtual bool channelsRecording() { return RecordingActive(); }
	virtual bool channelsLivingOrRecording() { return channelsLive() || channelsRecording(); }
	virtual void startChannelsLive() { StartStreaming(); }
	virtual void stopChannelsLive() { StopStreaming(); }
	virtual void startChannelsRecord() { StartRecording(); }
	virtual void stopChannelsRecord() { StopRecording(); }
	virtual void toggleChannelsLive();
	virtual void toggleChannelsRecord();
	// A stream output's settings for the live's destination.
	virtual bool streamsToTwitchWhip() const { return false; }
	virtual bool platformActiveByType(int) const { return false; }
	virtual bool singleSrtOrRistChannel() const { return false; }
	// 0 or less while no live is prepared, running or ending.
	virtual int liveStatus() const { return 0; }
	// The platforms of the live, in the studio's order.
	struct LivePlatform {
		QString uuid;
		QString name;
		QString fixName;
		int type = 0;
		bool active = false;
	};
	virtual QList<LivePlatform> activeLivePlatforms() const { return {}; }
	// The server policy: the services each channel offers, and Twitch's
	// WHIP server and ingest list.
	virtual QVariantMap policyStreamServices() const { return {}; }
	virtual QString policyTwitchWhipServer() const { return {}; }
	virtual std::vector<std::pair<QString, QString>> twitchServers() const { return {}; }
	// The RTMP server a channel keeps in its own record.
	virtual QString channelRtmpUrl(const QString &) const { return {}; }
	virtual void setChannelRtmpUrl(const QString &, const QString &) {}
	// The overlays the server policy lays over a live.
	virtual bool watermarkEnabled() const;
	virtual QJsonObject policyOutro() const { return {}; }
	virtual QVariantMap policyOutroResources(const QString &) const { return {}; }
	virtual QJsonObject policyWatermark() const { return {}; }
	virtual QString policyWatermarkPath(const QString &) const { return {}; }

	// ---- What the studio adds: main frame, mixer and properties ----
	// The frame's interface; null when the window sits in no such frame.
	OBSMainFrame *mainFrameApi() const;
	// Its status bar, or null.
	OBSFrameStatusBar *frameStatusBar() const;
	// The base alone shows the plain properties dialog.
	virtual QWidget *makePropertiesWindow(obs_source_t *source, unsigned int flag);
	// The type id the user picked to add, empty when none; the base alone has no picker.
	virtual QString chooseSourceType() { return QString(); }
	// A scene template's canvas and frame rate, set as the base canvas.
	virtual void applyTemplateResolution(int, int, int) {}
	// Steps of the studio's own work; the base alone has none.
	virtual bool releaseInteractionItem(OBSSceneItem) { return false; }
	virtual void closeFiltersForScene(obs_scene_t *) {}
	virtual void closePropertiesForScene(obs_scene_t *) {}
	virtual void CreateStickerDownloader(obs_source_t *) {}
	virtual void onPreviewLockChanged(bool) {}
	virtual void refreshDrawPenForScene(OBSSource, bool) {}
	// False: nothing switched.
	virtual bool setDualOutputEnabled(bool) { return false; }
	virtual void showHorizontalDisplay(bool) {}
	virtual void showVerticalDisplay(bool) {}
	virtual void setSceneDisplayMethod(int) {}
	// Any thread.
	virtual void changeOutputCount(obs_output_t *, int) {}
	virtual void addStreamOutput(obs_output_t *) {}
	virtual void removeStreamOutput(obs_output_t *) {}
	virtual bool setZibboSponsorSourceSetting(obs_source_t *) { return false; }
	virtual void setServiceName(const QString &) {}
	// Empty for the base alone.
	virtual const QString &getServiceName() const;
	// The studio's outputs started or stopped.
	Q_SIGNAL void outputStateChanged();
	Q_SIGNAL void sigOpenDualOutput(bool bOpen);

public:
	// The About window's supporter list: the text once fetched, and the one
	// fetch of the run (kept until the window closes).
	std::string supporterJson;
	std::unique_ptr<RemoteTextThread> supporterFetchThread;
	// Closes an open interaction window first; nothing when it stays open.
	void ShowInteractionWindow(obs_source_t *source);

public slots:
	void UpdatePatronJson(const QString &text, const QString &error);
	void on_actionShowAbout_triggered();

private:
	QPointer<QDialog> aboutWindow;
	QPointer<QDialog> interactionWindow;

public slots:
	void on_lockDocks_toggled(bool lock);
	void on_sideDocks_toggled(bool side);
	// Without force, asks first while plug-in or extra browser docks exist.
	void on_resetDocks_triggered(bool force = false);
	void on_resetUI_triggered();
	void on_OBSBasic_customContextMenuRequested(const QPoint &pos);
	void on_toggleListboxToolbars_toggled(bool visible);
	void on_toggleStatusBar_toggled(bool visible);
	void on_toggleSourceIcons_toggled(bool visible);
	void on_sourcePropertiesButton_clicked();
	void on_sourceFiltersButton_clicked();
	void on_sourceInteractButton_clicked();
	void StackedMixerAreaContextMenuRequested();
	// The properties of the first selected item's source.
	void OpenProperties();
	// The mixer's menus (window-basic-main-mixer.cpp).
	void LockVolumeControl(bool lock);
	void HideAudioControl();
	void UnhideAllAudioControls();
	void ToggleHideMixer();
	void MixerRenameSource();
	void ShowVolControlMenu();
	void OpenAudioSourceFilters();
	void OpenAudioSourceProperties();
	void AudioMixerCopyFilters();
	void AudioMixerPasteFilters();
	void on_hMixerScrollArea_customContextMenuRequested();
	void on_vMixerScrollArea_customContextMenuRequested();
	void on_actionMixerToolbarMenu_triggered();
	void on_actionAdvAudioProperties_triggered();
	void on_actionMixerToolbarAdvAudio_triggered();

private slots:
	void RepairOldExtraDockName();
	void RepairCustomExtraDockName();

public:
	// A step the close runs once the exit watchdog is armed, so that a test
	// program can hold a shutdown there; none in the studio.
	static void SetShutdownStepForTesting(std::function<void()> step);
	void MarkStartupLoadedForTesting() { startupLoaded = true; }

	// From the global configuration, section "BasicWindow".
	void LoadShowSafeAreas();
	void LoadSpacingHelpers();
	void LoadPreviewOverflowSettings();

	// ---- Profile, video and audio, modules, service, start-up ----
	// (window-basic-main-profile.cpp, -video-audio.cpp, -modules.cpp,
	// -service.cpp, -primitives.cpp, -init.cpp, -preview.cpp, -tray.cpp)

	// Video, audio, modules, service, outputs and the scene collection;
	// false when the start-up work declines, throws a text on hard failures.
	bool OBSInit() override;

	config_t *ProfileConfig() const override { return profileConfig; }
	int ProfileFilePath(char *path, size_t size, const char *file) const override;

	// Opens the current profile's basic.ini (made when missing) and
	// registers its defaults; false after an error box.
	bool InitBasicConfig();
	bool InitBasicConfigDefaults();
	// Needs the encoders, so after the modules are loaded.
	void InitEncoderDefaults();
	// Simple-output encoders that are not registered become "x264".
	void CheckSimpleModeEncoderFallback();
	void RefreshProfiles();
	// Before a page on the shared panel cookie store (window-basic-main-browser.cpp):
	// waits for the browser when it is still starting, then makes the store once.
	static void InitBrowserPanelSafeBlock();

	int ResetVideo();
	bool ResetAudio();
	// Dual output only: makes the vertical canvas again.
	void SetupVerticalCanvas();
	void GetConfiguredFPS(uint32_t &num, uint32_t &den) const;

	// The folders searched for modules, in order; Debian's is added once.
	void AddModuleFolder(const std::string &bin, const std::string &data);
	void addVeltoPlugins();
	void addOBSThirdPlugins();
	// Loads the modules of every folder added so far.
	void LoadModules();
	const vto_module_load_result &ModuleLoadResult() const { return moduleLoadResult; }
	// Modules refused because they crashed an earlier start, by name.
	const std::map<std::string, ThirdPartyPlugin> &CrashedThirdPartyPlugins() const
	{
		return crashedThirdPartyPlugins;
	}
	void FinishStartupLoad();

	// Channel 1 desktop, channel 3 microphone; "disabled" clears the channel.
	void ResetAudioDevice(const char *sourceId, const char *deviceId, const char *deviceDesc, int channel);
	void CreateDefaultAudioDevices();

	// The stream service, created as "rtmp_common" on first use; not owned
	// by the caller.
	obs_service_t *GetService();
	void SetService(obs_service_t *service);
	obs_service_t *GetVerticalService();
	// Keeps a new reference; null is ignored.
	void SetVerticalService(obs_service_t *service);

	// service.json of the current profile.
	bool InitService();
	bool LoadService();
	// The stored data with the "type" default, without making a service.
	OBSDataAutoRelease LoadServiceData();
	void SaveService();
	// Clears the destination when it belongs to the platform, and saves.
	void ResetServiceForPlatform(const QString &platform);

	// The preview's overlay vertex buffers.
	void InitPrimitives();
	QColor GetSelectionColor() const;
	QColor GetSelectGreenColor() const;
	QColor GetSelectBlueColor() const;
	// Excluding windows from capture needs Windows 10 2004; nothing here.
	void SetDisplayAffinity(QWindow *window);
	void ApplyMixerLayout(bool vertical);

	// ---- The tray icon and the output activity it shows (window-basic-main-tray.cpp) ----
	// Builds the icon, its menu and actions once; later calls do nothing.
	void SystemTrayInit(bool visible);
	// Applies SysTrayEnabled and, on the first start, SysTrayWhenStarted.
	void UpdateSystemTray(bool firstStart);
	bool HasSystemTrayIcon() const;
	QSystemTrayIcon *SystemTrayIcon() const { return trayIcon.data(); }
	QMenu *SystemTrayMenu() const { return trayMenu.get(); }
	// Any output of either canvas runs.
	bool IsAnyOutputActive() const;
	// Output start and stop bookkeeping: tray icon, sleep inhibition, priority.
	void OnActivate(bool force = false);
	void OnDeactivate(bool force = false);
	// True between the last output stop (or start-up) and the next start.
	bool OutputsInactive() const { return outputsInactiveFlag; }

	// The number of preview frames drawn so far (graphics thread writes).
	uint64_t PreviewFramesDrawn() const { return previewFramesDrawn.load(); }
	// When the first of them was drawn (os_gettime_ns), 0 before.
	uint64_t PreviewFirstFrameNs() const { return previewFirstFrameNs.load(); }
	// Whether the last preview frame was the program's texture rather than
	// the edited scene rendered again.
	bool PreviewDrawsProgram() const { return previewDrawsProgram.load(); }

	// Profiles
	// (window-basic-main-profile-menu.cpp, -profile-create.cpp,
	// -profile-manage.cpp). The menu is rebuilt from disk after every
	// change; every change of the current profile fires 35 before and 15
	// after (16 first when the list changed).

	// One submenu of the profile menu: Apply, Show Folder, Rename, Delete,
	// Duplicate. Always true.
	bool AddProfileMenuEntry(int &count, const char *name, const char *path);
	bool PromptNewProfile(bool clean, const QString &title, const QString &text, const QString &initialText);
	// A clean profile or a duplicate of the current one becomes current.
	bool MakeNewProfile(const std::string &name, const std::string &folder, bool clean, bool configOnNewProfile);
	// Video, service, outputs, hotkeys and monitoring from the current profile.
	void ApplyProfileToEngine();
	// Yes restarts the program, No keeps the new profile.
	void PromptProfileRestart(const QString &settings);
	bool PromptRenameProfile(const QString &title, const QString &text, const std::string &oldName,
				 const std::string &oldFolder);
	// Removes a profile; the current one only after another one (or a
	// clean "Untitled") became current.
	void RemoveProfile(const std::string &name, const std::string &folder, bool skipConfirmation);
	// The four profile files of `folder` become a new, not current, profile.
	void ImportProfileFolder(const QString &folder);
	// Copies the current profile out; true when the chosen folder is named
	// like the current profile's.
	bool ExportProfileFolder(QString &chosen);
	// Asks for a folder (caption, start folder); tests answer in its place.
	using ProfileFolderChooser = std::function<QString(const QString &caption, const QString &start)>;
	void SetProfileFolderChooser(ProfileFolderChooser chooser) { profileFolderChooser = std::move(chooser); }

public slots:
	bool NewProfile(const QString &name);
	bool DuplicateProfile(const QString &name);
	void DeleteProfile(const QString &profileName);
	void ChangeProfile();
	void on_actionNewProfile_triggered();
	void on_actionDupProfile_triggered();
	void on_actionRenameProfile_triggered();
	void on_actionRemoveProfile_triggered(bool skipConfirmation = false);
	void on_actionImportProfile_triggered();
	void on_actionExportProfile_triggered();
	void on_actionShowProfileFolder_triggered();

	// Missing files (window-basic-main-missing-files.cpp).
public slots:
	// Takes the set. An empty one is freed; outside a collection load the
	// user is told that nothing is missing.
	void ShowMissingFilesDialog(obs_missing_files_t *files);
	void on_actionShowMissingFiles_triggered();
	QDialog *MissingFilesDialog() const { return missingFilesDialog; }

private:
	QPointer<QDialog> missingFilesDialog;

protected:
	QString ChooseProfileFolder(const QString &caption);
	std::string lastProfilePath;
	ProfileFolderChooser profileFolderChooser;

public:
	// ---- Outputs (window-basic-main-output-control.cpp; the handlers
	// themselves in window-basic-main-outputs.*) ----

	// Rebuilds the output handlers from the profile's output settings.
	void ResetOutputs();
	// True while any output of either canvas runs.
	bool OutputsActive() const;
	// The handlers of both canvases; null before the first ResetOutputs.
	OBSOutputHandlers *OutputHandler() const { return outputHandler.get(); }

	bool vcamEnabled = false;
	VCamConfig virtualCamConfig;

	// Stream set-ups still under way (horizontal, vertical).
	std::shared_future<void> setupStreamingFutures[2];

signals:
	void PreviewProgramModeChanged(bool enabled);
	// A chat-template source was resized in the preview: its new chat box size.
	void updateChatV2PropertBrowserSize(const QSize &size);

public slots:
	void EnablePreviewProgram();
	void DisablePreviewProgram();

signals:
	// The close was accepted; the outputs have stopped.
	void mainClosing();
	// The shutdown's work is done; the window goes next.
	void mainCloseFinished();
	// Every output event that reached the main window, in arrival order.
	void OutputEventReceived(const QString &event, const QVariantList &args);
	// The source list was reordered.
	void itemsReorderd();
	void ReplayBufEnabled(bool enabled);

public slots:
	// Output events, relayed by the output handlers on the UI thread.
	// Seconds of the horizontal and of the vertical output's delay.
	void StreamDelayStarting(int seconds, int verticalSeconds);
	void StreamDelayStopping(int seconds, int verticalSeconds);
	void StreamingStart();
	void StreamStopping();
	void StreamingStop(int code, const QString &lastError, int verticalCode, const QString &verticalLastError);
	void StreamReconnecting(int seconds);
	void StreamReconnected();
	void RecordingStart();
	void RecordStopping();
	void RecordingStop(int code, const QString &lastError);
	void RecordingFileChanged(const QString &finishedPath);
	void ReplayBufferStart();
	void ReplayBufferSaved();
	void ReplayBufferStopping();
	void ReplayBufferStop(int code);
	void OnVirtualCamStart();
	void OnVirtualCamStop(int code);

public:
	// ---- Scene collection (window-basic-main-scene-collection*.cpp) ----

	// Reads the collection at `file` (its ".bak" when the file is damaged),
	// or makes the default scene. `dualOutputOff` ignores a dual-output copy.
	void Load(const char *file, bool dualOutputOff);
	// Writes the collection to `file`; false when it could not be written.
	bool Save(const char *file);
	// Connects the engine's global signals to the lists (the relay).
	void InitOBSCallbacks();
	// Removes every scene and source; saving stays deferred when some remain.
	void ClearSceneData();
	void CreateDefaultScene(bool withAudioDevices);
	// One private instance of every transition type without settings.
	void CreateDefaultTransitions();
	// {"array": [...sources of the scene's items (or `sources`), the scene]}.
	obs_data_t *BackupScene(obs_scene_t *scene, const std::vector<obs_source_t *> *sources = nullptr);

	// The file the next save writes: from "Basic"/"SceneCollectionFile", else
	// the file last loaded or given here.
	std::string CollectionFilePath() const;
	void SetCollectionFilePath(const std::string &file) { collectionFile = file; }
	// Files actually written.
	int CollectionWriteCount() const { return collectionWrites; }
	bool IsClearingFailed() const { return clearingFailed; }
	bool IsLoadingCollection() const { return loadingCollection; }

	// The form holds its place; the list is made with the window.
	OBSSceneList *SceneList() const;
	SourceTree *SourceList() const;

	// ---- Scene-collection list and switching
	// (window-basic-main-scene-collection-list.cpp) ----

	// Lists the scenes folder into the side view, the popup and the title button.
	void InitSceneCollections();
	// The side view, the title button and its popup, once, still empty.
	void MakeSceneCollectionWidgets();
	// The file key: the name after the last "/", without its last extension.
	static std::string ExtractFileName(const std::string &path);
	// A switch asked while one runs is dropped.
	void on_actionChangeSceneCollection_triggered(const QString &name, const QString &path, bool textMode);
	void switchSceneCollection(const QString &name, const QString &path, bool dualOutputOff);
	// Reloads the current collection from its root, without its dual-output copy.
	void SwitchSceneCollectionWhenDualoutputOff();
	QStringList GetSceneCollections() const;
	QString GetSceneCollectionPathByName(const QString &name) const;
	bool sceneCollectionNameExists(const char *name) const;
	void ReorderSceneCollectionManageView();
	void ShowSceneCollectionView();
	// Rename and remove (window-basic-main-scene-collection-commands.cpp).
	void on_actionRenameSceneCollection_triggered(const QString &name, const QString &path);
	void on_actionRemoveSceneCollection_triggered(const QString &name, const QString &path);
	OBSSceneCollectionView *SceneCollectionView() const { return sceneCollectionView.get(); }
	VTOSceneCollectionManagement *SceneCollectionManagement() const;
	VTOMenuPushButton *SceneCollectionTitleButton() const;
	bool IsSwitchingSceneCollection() const { return switchingSceneCollection; }

	// Scene-collection files
	// (window-basic-main-scene-collection-files*.cpp): adding, duplicating,
	// selecting, importing and exporting collection files.
	enum class SceneCollectionNameKind { Add = 0, Copy = 1, Rename = 2 };
	// How the collection commands ask for a file: (parent, title, start
	// path, filter, save) gives the chosen path, empty when none. Tests
	// answer in place of the dialog; empty restores the file dialogs.
	using SceneCollectionFileAsk = std::function<QString(QWidget *parent, const QString &title,
							     const QString &start, const QString &filter, bool save)>;
	static void SetSceneCollectionFileAsk(SceneCollectionFileAsk ask);
	// The name dialog until a usable name is accepted: simplified, not
	// empty, not listed; `file` gets a free file name for it.
	bool askSceneCollectionName(QWidget *parent, std::string &name, std::string &file, SceneCollectionNameKind kind,
				    const QString &initialText);
	// Switches to the first listed collection of that name; nothing when none has it.
	void SetCurrentSceneCollection(const QString &name);
	// Copies the collection of that name and path under a name the user gives.
	void on_actionDupSceneCollection_triggered(const QString &name, const QString &path);
	void on_actionNewSceneCollection_triggered_with_parent(QWidget *parent);
	void on_actionImportSceneCollection_triggered_with_parent(QWidget *parent);
	void on_actionExportSceneCollection_triggered_with_path(const QString &name, const QString &fileKey,
								QWidget *parent);
	// Saves the loaded collection, asks for a target and writes the
	// collection of `fileKey` there with its sources ordered by name.
	void exportSceneCollection(const QString &fileKey, QWidget *parent, bool reimport,
				   const std::function<void()> &done);
	// Where an imported file came from decides how a failure is shown and
	// whether the new record remembers the outside path.
	enum class SceneCollectionImportOrigin {
		FromLaunch = 1,
		FromSecondInstance = 2,
		FromFileDialog = 3,
		FromExport = 4,
		FromSceneTemplate = 5,
	};
	// Converts a file of any known program into a collection file in the
	// scenes folder under a free display and file name, lists it and, unless
	// `noSwitch`, switches to it; the new path, empty on failure.
	QString importSceneCollectionFile(QWidget *parent, const QString &path, SceneCollectionImportOrigin origin,
					  bool noSwitch);
	// A template folder as a new current collection; check: it came from
	// the catalogue, so it is reported.
	bool installSceneTemplate(const SceneTemplateInstallInfo &info, bool check);
	// The template installation's questions (window-basic-main-scene-templates.cpp).
	bool checkSceneTemplateVersion(const QString &version);
	bool checkSceneTemplateResolution(const SceneTemplateInstallInfo &info);
	void promptSceneTemplateAppUpdate(const QString &version);
	// After a load: the tip when a template's collection has sources of a newer type.
	void checkSceneTemplateSourceUpdate(obs_data_t *data);
	// ".overlay" packages (window-basic-main-overlay-packages.cpp).
	bool importOverlayPackage(const QString &path);
	bool exportOverlayPackage(const QString &path);
	void writeExportedSceneCollection(const QString &path, const QString &folder, const QString &fileKey,
					  const std::function<void()> &done, bool reimport);
	void on_actionImportFromOtherSceneCollection_triggered();
	// Files handed in from outside (window-basic-main-scene-collection-handover.cpp).
	// True when the path's folder is the scenes folder; an export there
	// becomes a collection file and `path` names it.
	bool adoptScenesFolderFile(QString &path);
	VTOSceneCollectionData findSceneCollectionByUserLocalPath(const QString &path) const;
	bool isSameSceneCollectionContent(const QString &name, const QString &path) const;
	void setSceneCollectionUserLocalPath(const QString &name, const QString &path);
	// The launcher's file adopted, matched by its outside path or content,
	// or imported; the default path when there is none (or, at launch, it fails).
	void loadLauncherSceneCollection(const QString &defaultPath, SceneCollectionImportOrigin origin);
	void openHandedOverSceneCollection();
	void openLauncherCollection(const QString &name, const QString &path, SceneCollectionImportOrigin origin);
	// A failed import of the file named at launch, for the controller to show once.
	bool HasLaunchImportError() const { return launchImportErrorKept; }
	QString TakeLaunchImportError();
	// The display name made unique among the listed ones ("Name (2)" and
	// on) and a free file path for it in `folder`.
	bool makeImportedSceneCollectionFile(const QString &folder, QString &name, QString &path);

public slots:
	// A clean collection (`create_new`) or a copy of the one named by
	// `dupName` and `dupFile`; true when one was added and listed.
	// Every source gets a new uuid, and what is kept by uuid follows.
	void RenewSourceUuids();
	bool AddSceneCollection(bool create_new, QWidget *parent, const QString &name = QString(),
				const QString &dupName = QString(), const QString &dupFile = QString());
	void on_actionNewSceneCollection_triggered();
	void on_actionImportSceneCollection_triggered();
	void on_actionExportSceneCollection_triggered();

private:
	// The folder the import dialog last opened, for this run only.
	QString lastSceneCollectionFolder;
	bool launchImportErrorKept = false;
	QString launchImportError;

public:
	// ---- Context bar (window-basic-main-context-bar.cpp) ----
public slots:
	// Rebuilds the bar for the sources list's current item; the toolbar of
	// the same source is kept unless forced.
	void UpdateContextBar(bool force = false);
	// The width class from the central area's width.
	void UpdateContextBarVisibility();
	void ClearContextBar();
	// The chat-template tool bar's resize button.
	void OnResizeCTClicked();

	// ---- Chat-template view (window-basic-main-chat-template.cpp) ----
	// An open view follows its source's stored size.
	void resizeCTView();

public:
	// The view window of the chat-template source, null until first opened.
	VTODialogView *ChatTemplateView() const { return chatTemplateView; }
	// The text-motion sources on that canvas hear of its size: the vertical
	// canvas's reaches only those that lie on it alone.
	void UpdateTextMotionCanvasSize(uint32_t baseCx, uint32_t baseCy, bool vertical);

private:
	void OnChatTemplateViewResized(const QSize &size);
	QPointer<VTODialogView> chatTemplateView;
	QPointer<QWidget> chatTemplateProjector;
	// The source the view shows: its size is what the view edits.
	OBSWeakSource chatTemplateSource;
	// The size the program last gave the view: its one resize notification
	// is not the user's.
	std::optional<QSize> chatTemplateProgramSize;

public:
	void UpdateSourceActionStates();
	// 0 minimized (below 700 pixels), 1 reduced (700 to 739), 2 normal.
	int ContextBarState() const { return contextBarState; }
	// The widget in the bar's toolbar slot, null when none.
	QWidget *ContextBarToolbar() const;

private:
	void InitContextBar();
	QWidget *BuildContextToolbar(obs_source_t *source);
	int contextBarState = 2;
	bool contextBarForcePending = false;

public:
	// ---- Sources list services (window-basic-main-source-tree.cpp) ----

	OBSSceneAutoRelease CurrentSceneRef() { return GetCurrentScene(); }
	// Coalesced into one update on the next turn of the event loop.
	void UpdateContextBarDeferred(bool force = false);
	void RefreshEditMenu();
	// The properties dialog under its older name.
	void OpenSourceProperties(obs_source_t *source, bool fromContextBar = false);

	// ---- Properties dialog (window-basic-main-properties.cpp) ----

	// One dialog at a time: the open one is closed first, and nothing
	// happens when it stays open. flag 1 after adding a source.
	void CreatePropertiesWindow(obs_source_t *source, unsigned int flag = 0);
	QWidget *PropertiesWindow() const { return propertiesWindow.data(); }
	// Closes the open dialog when it edits this source.
	void ClosePropertiesWindowFor(obs_source_t *source);

	// ---- Filters window (window-basic-main-filters.cpp) ----

	// One window at a time: the open one is closed first, and nothing
	// happens when it stays open.
	void CreateFiltersWindow(obs_source_t *source);
	QWidget *FiltersWindow() const { return filtersWindow.data(); }
	// Closes the open window when it shows this source.
	void CloseFiltersWindowFor(obs_source_t *source);
	// The filter last copied in a filters window; weak.
	OBSWeakSource copiedFilter;
	bool HasCopiedFilter() const;

public slots:
	// The given source's filters, else those of the selected item's source.
	void OpenFilters(OBSSource source = nullptr);
	void OpenSceneFilters();

public:
	// Runs the source select dialog for a type id, then opens the new
	// source's properties where it has any.
	void AddSource(const char *id);
	// Asks before items go; true when the user agrees.
	bool QueryRemoveSource(const QList<OBSSceneItem> &items);
	// An undo entry that puts back a scene from one of two BackupScene
	// snapshots; the list is rebuilt afterwards.
	void CreateSceneUndoRedoAction(const QString &name, obs_data_t *undoData, obs_data_t *redoData);
	// The vertical canvas's editing preview, null while there is none.
	OBSBasicPreview *VerticalDisplay() const;
	int ContextBarUpdates() const { return contextBarUpdates; }
	VTOMixerOrderHelper &MixerOrder() { return mixerOrder; }

public:
	// ---- Mixer strips (window-basic-main-mixer.cpp) ----

	// A strip for an active, shown source with active audio (once).
	void ActivateAudioSource(OBSSource source);
	// Its strip goes.
	void DeactivateAudioSource(OBSSource source);
	// Every strip made again, in the orientation now configured.
	void RebuildVolumeControls();
	void UpdateVolumeControlsDecayRate();
	void UpdateVolumeControlsPeakMeterType();
	void RefreshVolumeColors();
	// Kept in the source's private setting "volume_locked".
	void LockVolumeControl(VolControl *strip, bool lock);
	void ClearVolumeControls();
	// The strips in the current scene's stored order, added again.
	void SortVolumeControls();
	// Flips "VerticalVolControl" and makes the strips again.
	void ToggleMixerLayout();
	// The open advanced audio properties window, null when none.
	OBSBasicAdvAudio *AdvAudioWindow() const;
	// In the order the strips were made (or sorted by the mixer order).
	const std::vector<VolControl *> &VolumeControls() const { return volumeControls; }
	obs_source_t *DefaultFadeTransition() const { return defaultFadeTransition; }
	obs_source_t *DefaultCutTransition() const { return defaultCutTransition; }

	// ---- Scene switching and transitions (window-basic-main-transitions.cpp) ----

	// Cuts short a running transition; false in studio mode or when none ran.
	bool InterruptPrevTransiton();
	OBSSource FindSceneOverrideTransition(OBSSource scene);
	// The scene's own "transition_duration", 300 when it has none.
	int SceneOverrideDuration(OBSSource scene);
	// Makes it channel 0's transition without touching the list's selection.
	void OverrideTransition(OBSSource transition);
	void SetTransitionControlsEnabled(bool enable);
	// Null without a transitions dialog.
	OBSSource SelectedTransition() const;
	QComboBox *TransitionListBox() const;
	QSpinBox *TransitionDurationBox() const;
	// The current scene's transition override submenu; the caller owns it.
	QMenu *BuildSceneTransitionMenu();
	// Front-end events of the transitions dialog.
	void OnTransitionAdded();
	void OnTransitionRenamed();
	void OnTransitionSet();
	void onTransitionRemoved(OBSSource transition);
	void OnTransitionDurationValueChanged(int value);
	// Asks before a source, scene or transition goes; the only scene of the
	// collection is emptied instead (false).
	bool QueryRemoveSource(obs_source_t *source, QWidget *parent);
	bool IsFadedToBlack() const { return fadeToBlackReturnScene != nullptr; }

	// ---- Scene and source edits (window-basic-main-scene-edit.cpp,
	// window-basic-main-undo.cpp, window-basic-main-scenes.cpp) ----
public slots:
	// Asks a name, proposing the first free numbered default.
	void on_actionAddScene_triggered();
	// The current scene again under a new name, its items by reference.
	void DuplicateSelectedScene();
	void on_actionRemoveScene_triggered();
	void RemoveSelectedScene();
	// The selected items of the current scene, their twins with them.
	void on_actionRemoveSource_triggered();
	void on_actionMoveUp_triggered();
	void on_actionMoveDown_triggered();
	void on_actionMoveToTop_triggered();
	void on_actionMoveToBottom_triggered();
	void on_actionSourceUp_triggered();
	void on_actionSourceDown_triggered();
	// The current scene one place along the list; not an undoable edit.
	void on_actionSceneUp_triggered();
	void on_actionSceneDown_triggered();
	void on_actionSceneFilters_triggered();
	// Built anew each time; the tile clicked may be null (empty space).
	void OnScenesCustomContextMenuRequested(QWidget *item);
	void OnMultiviewShowTriggered(bool checked);
	void OnMultiviewHideTriggered(bool checked);
	void OpenSceneProjector();
	void OpenSceneWindow();
	void ScreenshotScene();

public:
	// The undo of a scene deletion; it keeps its entry while a source of the
	// scene is still being destroyed.
	void RestoreDeletedScene(const std::string &json);
	// What both halves of a CreateSceneUndoRedoAction entry run. undoData is
	// the entry's "before" object, read when it runs.
	void RestoreSceneSources(const std::string &json, obs_data_t *undoData);
	// The items the remove action takes from the scene.
	std::vector<OBSSceneItem> CollectItemsToRemove(obs_scene_t *scene) const;
	// undoKey's %1 is the item's source, %2 the current scene.
	void MoveCurrentItemOrder(obs_order_movement movement, const char *undoKey);
	QMenu *SceneProjectorMenu() const;
	QMenu *TransitionOverrideMenu() const;

protected:
	void SetShowInMultiview(bool show);
	QPointer<QMenu> sceneProjectorMenu;
	QPointer<QMenu> transitionOverrideMenu;

public:
	// ---- Projectors (window-basic-main-projectors.cpp) ----

	// The projector's window, or null when the monitor is not there (more
	// than 9 or past the screens; negative is windowed).
	QWidget *CreateProjector(obs_source_t *source, int monitor, ProjectorType type, bool isVertical);
	void OpenProjector(obs_source_t *source, int monitor, ProjectorType type, bool isVertical);
	void DestroyProjector(OBSProjector *projector);
	void ClearProjectors();
	int OpenProjectorCount() const;
	void SetProjectorsAlwaysOnTop(bool enable);
	void UpdateProjectorsCursor();
	// The "saved_projectors" array, one record per open projector.
	obs_data_array_t *SaveProjectors();
	void LoadSavedProjectors(obs_data_array_t *array);
	void OpenSavedProjectors();
	void RefreshMultiviewProjectorMenu();
	QMenu *MultiviewProjectorMenu() const;

	// An entry whose window is gone is free, and reused by the next one.
	struct ProjectorEntry {
		QPointer<QWidget> window;
		QPointer<OBSProjector> projector;
	};
	const std::vector<ProjectorEntry> &ProjectorWindows() const { return projectorWindows; }

public slots:
	void OpenSavedProjector(SavedProjectorInfo *info);
	void OpenSourceProjector();
	void OpenSourceWindow();
	void OpenPreviewProjector();
	void OpenPreviewWindow();
	void OpenStudioProgramProjector();
	void OpenStudioProgramWindow();
	void OpenMultiviewProjector();
	void OpenMultiviewWindow();

protected:
	// The View menu's multiview entries (start-up).
	void InitMultiviewMenu();
	std::vector<ProjectorEntry> projectorWindows;
	std::vector<std::unique_ptr<SavedProjectorInfo>> savedProjectors;
	QPointer<QMenu> multiviewProjectorMenu;

public:
	// ---- Scene list services (window-basic-main-scenes.cpp) ----

	// Asks first; the undo entry restores the scene at its row and in the
	// scenes that show it. The only scene of a collection is emptied instead.
	void DeleteSelectedScene(OBSScene scene);
	// The scene's menu; OnScenesCustomContextMenuRequested runs it at the pointer.
	QMenu *BuildSceneContextMenu(QWidget *item);
	// Selects the list's tile of that scene; tells the plug-ins when the
	// list then shows another scene.
	void SyncSceneListSelection(OBSSource scene);
	// The studio layer keeps the real-time limit of the scene list.
	virtual void checkSceneDisplayMethod() {}

protected:
	// The one place a transition is started; tests see what it is given.
	virtual bool StartTransition(obs_source_t *transition, obs_transition_mode mode, uint32_t duration,
				     obs_source_t *target);

public:
	// ---- Transform actions and clipboards (window-basic-main-transform.cpp,
	// window-basic-main-clipboard.cpp) ----
public:
	enum class ItemCenterMode { ScreenCenter, VerticalCenter, HorizontalCenter };

	// The selected rows' items (and, with dual output, their selected twins)
	// moved together to the centre of their canvas.
	void CenterSelectedItems(ItemCenterMode mode);
	// Closes an open transform dialog first.
	void OpenTransformWindow(obs_sceneitem_t *item);
	OBSBasicTransform *TransformWindow() const;
	// A group item, deselected, keeps its place and scale and loses the rest.
	void NormalizeGroupItemForDualOutput(OBSSceneItem item);
	void NormalizeAllGroupsForDualOutput();
	bool HasCopiedTransform() const { return hasCopiedTransform; }

	// Copies the filters of `source` onto `destination`, undoably; a null
	// source copies nothing but still records.
	void SourcePasteFilters(OBSSource source, OBSSource destination);
	void CreateFilterPasteUndoRedoAction(const QString &text, obs_source_t *destination,
					     obs_data_array_t *undoArray, obs_data_array_t *redoArray);
	// Releases every entry's weak references.
	void ClearSourceClipboard();
	const std::deque<CopiedSourceRecord> &SourceClipboard() const { return sourceClipboard; }
	bool HasFilterCopySource() const;

public slots:
	void on_actionRotate90CW_triggered();
	void on_actionRotate90CCW_triggered();
	void on_actionRotate180_triggered();
	void on_actionFlipHorizontal_triggered();
	void on_actionFlipVertical_triggered();
	void on_actionFitToScreen_triggered();
	void on_actionStretchToScreen_triggered();
	void on_actionCenterToScreen_triggered();
	void on_actionVerticalCenter_triggered();
	void on_actionHorizontalCenter_triggered();
	void on_actionResetTransform_triggered();
	void on_actionCopyTransform_triggered();
	void on_actionPasteTransform_triggered();
	void on_actionEditTransform_triggered();
	// A null item means the current one.
	void OpenEditTransform(OBSSceneItem item = nullptr);

	void on_actionCopySource_triggered();
	void on_actionPasteRef_triggered();
	void on_actionPasteDup_triggered();
	void on_actionCopyFilters_triggered();
	void on_actionPasteFilters_triggered();
	void SceneCopyFilters();
	void ScenePasteFilters();

protected:
	// Snapshot, change, snapshot, one undo entry named after the current scene.
	void RecordTransformAction(const char *key, const std::function<void(obs_scene_t *)> &change);
	void PasteClipboard(bool duplicate);

	std::deque<CopiedSourceRecord> sourceClipboard;
	// Its weak references go before the window does.
	struct SourceClipboardHolder {
		OBSBasic *owner;
		~SourceClipboardHolder() { owner->ClearSourceClipboard(); }
	} sourceClipboardHolder{this};
	OBSWeakSource filterCopySource;
	obs_transform_info copiedTransform = {};
	obs_sceneitem_crop copiedCrop = {};
	bool hasCopiedTransform = false;
	QPointer<OBSBasicTransform> transformWindow;

public:
	// ---- Hotkeys (window-basic-main-hotkeys.cpp) ----

	void InitHotkeys();
	void CreateHotkeys();
	void ClearHotkeys();
	// On destruction: no hotkey may reach this window afterwards.
	void ShutdownHotkeys();

public slots:
	// Runs a hotkey's callback on the main thread (rerouted from libobs' thread).
	void ProcessHotkey(obs_hotkey_id id, bool pressed);

public:
	// ---- Drops onto the main window (window-basic-main-dropfiles.cpp) ----
	// What a dropped item becomes.
	enum DropKind : int32_t {
		RawText = 0,
		TextFile = 1,
		ImageFile = 2,
		MediaFile = 3,
		HtmlFile = 4,
		WebUrl = 5,
	};
	// Creates the source of one dropped item in the current scene, with an
	// undo entry; nothing when its type is not loaded.
	void AddDroppedSource(const char *data, DropKind kind);
	// The browser source's size, css, name and address from a link's query.
	void ApplyDroppedUrl(const char *url, QString &name, obs_data_t *settings, const obs_video_info &ovi);
	// Asks before a web link becomes a browser source; other links are dropped.
	void ConfirmDroppedUrl(const QString &url);

protected:
	void dragEnterEvent(QDragEnterEvent *event) override;
	void dragLeaveEvent(QDragLeaveEvent *event) override;
	void dragMoveEvent(QDragMoveEvent *event) override;
	void dropEvent(QDropEvent *event) override;

public slots:
	// ---- Log files and their upload (window-basic-main-log.cpp) ----
	void on_actionShowLogs_triggered();
	void on_actionShowCrashLogs_triggered();
	void on_actionUploadCurrentLog_triggered();
	void on_actionUploadLastLog_triggered();
	void on_actionUploadLastCrashLog_triggered();
	void on_actionViewCurrentLog_triggered();
	void logUploadFinished(const QString &text, const QString &error);
	void crashUploadFinished(const QString &text, const QString &error);
	void openLogDialog(const QString &text, bool crash);

public:
	// Uploads the file of that configuration folder; false when nothing was
	// sent (no text, no endpoint, or an upload still running).
	bool SendLogFile(const char *folder, const std::string &file, bool crash);
	bool LogUploadRunning() const;
	// Waits for a running upload within the bound; true when none is left.
	bool WaitForLogUpload(std::chrono::milliseconds bound);
	QWidget *LogViewerWindow() const;

private:
	std::unique_ptr<QThread> logUploadThread;
	QPointer<QWidget> logViewer;

public:
	// ---- Hiding and showing with the open dialogs (window-basic-main-showing.cpp) ----
	// Notes the dialogs and alerts on screen for the next SetShowing; closes none.
	void CloseDialogs();
	// Hides or shows the main frame and the dialogs CloseDialogs noted; the
	// preview display follows when isChangePreviewState.
	Q_INVOKABLE void SetShowing(bool showing, bool isChangePreviewState = true);

private:
	QList<QPointer<QDialog>> visibleDialogs;
	QList<QDialog *> modalDialogs;
	QList<QWidget *> alertViews;
	// The launch wizard while it was on screen as the window went out of sight.
	QPointer<QWidget> launchWizard;
	QList<QPoint> dialogPositions;

public:
	// Minimising with the tray shown and "SysTrayMinimizeToTray" hides the
	// frame into the tray.
	void OnMainFrameChangeEvent(QEvent *event);
	// Hides the frame with its dialogs, unless a modal dialog or an alert is up.
	void ToggleShowHide();
	void IconActivated(QSystemTrayIcon::ActivationReason reason);

public slots:
	void ToggleAlwaysOnTop();
	void on_actionAlwaysOnTop_triggered();
	void on_actionFullscreenInterface_triggered();
	void on_actionShowSettingsFolder_triggered();

public:
	// Not a slot: the form has no quit action, so the name-based
	// connection would only warn about it.
	void on_actionQuitApp_triggered();

protected:
	void changeEvent(QEvent *event) override;
	void moveEvent(QMoveEvent *event) override;

private:
	// Minimised: to the tray when asked, else the preview stops drawing;
	// restored: the preview draws again.
	void FollowMinimizedState(bool minimized, bool wasMinimized, bool visible);
	void UpdateDisplayColorSpaces();
	void FillTrayProjectorMenus();
	void SetTrayIcon(const char *themeName, const char *resource);

	QPointer<QSystemTrayIcon> trayIcon;
	// Without parent, as the tray wants its menus.
	std::unique_ptr<QMenu> trayMenu;
	std::unique_ptr<QMenu> trayPreviewProjector;
	std::unique_ptr<QMenu> trayStudioProgramProjector;
	QPointer<QAction> showHide;
	QPointer<QAction> sysTrayBanner;
	QPointer<QAction> trayExit;
	bool systemTrayInitDone = false;
	bool outputsInactiveFlag = true;
	// The system inhibitor is held once for all active outputs.
	int sleepInhibitCount = 0;

public:
	// ---- Streaming and virtual camera control (window-basic-main-streaming.cpp,
	// window-basic-main-vcam.cpp) ----

	// The handler pair is complete and a stream output of either canvas runs.
	bool StreamingActive() const;
	// The confirmations alone, for callers that start or stop themselves.
	Q_INVOKABLE bool startStreamingCheck();
	Q_INVOKABLE bool stopStreamingCheck();
	// 0 horizontal, 1 vertical; other values do nothing.
	Q_INVOKABLE void StopStreamingOutput(int outputType);
	void DisplayStreamStartError();
	// Key 0 streaming, 4 recording; 0 asked, 1 went through.
	void markState(int state, int result = 0);
	// Shows the preview display, or the placeholder that says it is off.
	void EnablePreviewDisplay(bool enable);
	int GetMarkedState(int state) const;

	// The live's overlays (window-basic-main-outro.cpp): the outro of a user
	// stop of the first active platform, and the watermark while streaming.
	void GetOutroInfo(QJsonObject &info);
	void configureWatermark();
	// Stops the watermark's schedule, takes it off its channel and deletes it.
	void removeWatermark();
	VTOWatermark *currentWatermark() const { return watermark.get(); }
	std::shared_ptr<VTOOutro> currentOutro() const { return outro; }

	bool VirtualCamActive() const;
	Q_INVOKABLE void StartVirtualCam();
	Q_INVOKABLE void StopVirtualCam();
	void UpdateVirtualCamConfig(const VCamConfig &config);
	void RestartVirtualCam(const VCamConfig &config);
	void RestartingVirtualCam();
	bool IsRestartingVirtualCam() const { return restartingVirtualCam; }

	// Acts on --startstreaming and --startvirtualcam once, after the collection is loaded.
	void ApplyLaunchOutputSwitches();

	// The stream-service account; empty when none is connected.
	std::shared_ptr<Auth> GetAuth() const { return auth; }
	void SetAuth(std::shared_ptr<Auth> account) { auth = std::move(account); }

	// Outputs are disabled while non-zero.
	int disableOutputsRef = 0;
	// Set while the application ends its outputs to exit: every stop is forced.
	bool stoppingForExit = false;
	QPointer<QAction> sysTrayStream;
	QPointer<QAction> sysTrayRecord;
	QPointer<QAction> sysTrayReplayBuffer;
	QPointer<QAction> sysTrayVirtualCam;

signals:
	void StreamingPreparing();
	void StreamingStarting(bool broadcastAutoStart);
	void StreamingStarted(bool withDelay);
	void StreamingStopping();
	void StreamingStopped(bool withDelay);
	void BroadcastFlowEnabled(bool enabled);
	void BroadcastStreamReady(bool ready);
	// Declared for the controls dock; nothing emits it yet.
	void BroadcastStreamActive();
	void BroadcastStreamStarted(bool autoStop);
	void VirtualCamEnabled();
	void VirtualCamStarted();
	void VirtualCamStopped();

public:
	// ---- Recording and replay buffer control (window-basic-main-recording.cpp,
	// window-basic-main-replay-buffer.cpp) ----

	// The folder the recording writes to, from the output mode's settings.
	std::string GetRecordingPath() const;
	bool IsFFmpegOutputToURL() const;
	// A URL output, or an existing folder.
	bool OutputPathValid() const;
	// Less than 50 MiB free where the recording goes.
	bool LowDiskSpace() const;
	void DiskSpaceMessage();
	void OutputPathInvalidMessage();
	// Adds the pause button while a pausable recording runs, else removes it.
	void UpdatePause(bool activate = true);
	// Keeps the running recording's file on disk for the start after a crash.
	void NoteRecordingInProgress();
	// Remuxes a finished recording to MP4 (or MOV) when the profile asks for it.
	void AutoRemux(const QString &input, bool noDialog = false);
	void ShowStatusBarMessage(const QString &message);
	QPushButton *RecordPauseButton() const;
	// The remux of the last finished file, while it exists.
	OBSRemux *AutoRemuxDialog() const;
	// The queue window of the remux action; null while none is open.
	OBSRemux *RemuxDialog() const;
	// The file the replay buffer saved last, empty before its first save.
	const std::string &LastReplayPath() const { return lastReplay; }
	// The file the last screenshot went to, empty before the first one saved.
	const std::string &LastScreenshotPath() const { return lastScreenshot; }
	// Only the screenshot object, once its file is written, sets it.
	void SetLastScreenshotPath(const std::string &path) { lastScreenshot = path; }
	// Until the screenshot object of the last request is deleted.
	bool ScreenshotInProgress() const { return !screenshotData.isNull(); }
	// The launch switches --startrecording and --startreplaybuffer, once, outside safe mode.
	void StartRecordingOutputsFromSwitches();

signals:
	void RecordingStarted(bool pausable);
	void RecordingStopping();
	void RecordingStopped();
	void ReplayBufStarted();
	void ReplayBufStopping();
	void ReplayBufStopped();

public slots:
	void StartRecording();
	void StopRecording();
	bool RecordingActive();
	bool startRecordCheck();
	bool stopRecordCheck();
	void PauseRecording();
	void UnpauseRecording();
	void StartReplayBuffer();
	void StopReplayBuffer();
	bool ReplayBufferActive();
	void ShowReplayBufferPauseWarning();
	void on_actionShow_Recordings_triggered();
	void on_actionRemux_triggered();

public:
public slots:
	// ---- Save deferral (window-basic-main.cpp) and saving
	// (window-basic-main-scene-collection.cpp) ----

	// From any thread: calls from elsewhere are queued to the main thread,
	// which alone keeps the deferral counter.
	void DeferSaveBegin();
	// The end that brings the counter to 0 saves.
	void DeferSaveEnd();
	// Asks for a save on the next turn of the event loop, unless deferred.
	void SaveProject();
	// Saves now unless deferred; from another thread it is queued instead.
	void SaveProjectImmediately();

	// ---- Controls panel slots (window-basic-main-controls.cpp) ----
	// The outputs, studio mode and settings come with their own work; until
	// then each request is only logged.

	void StreamActionTriggered();
	void StartStreaming();
	// Without an argument a user stop; false only tears down and follows up
	// after the outputs have stopped.
	void StopStreaming(bool userStop);
	void StopStreaming();
	void ForceStopStreaming();
	void BroadcastActionTriggered();
	// The broadcast set-up of an account that uses the broadcast flow.
	void SetupBroadcast();
	void RecordActionTriggered();
	void RecordPauseToggled();
	void ReplayBufferActionTriggered();
	void ReplayBufferSave();
	void VirtualCamActionTriggered();
	void OpenVirtualCamConfig();
	void TogglePreviewProgramMode();
	void on_action_Settings_triggered();
	void CheckDiskSpaceRemaining();
	void EditSceneName();
	void EditSceneItemName();
	void TogglePreview();
	// Preview on or off, unless studio mode shows it.
	bool PreviewEnabled() const { return previewEnabled; }
	void EnablePreview();
	void DisablePreview();
	void addNudgeFunc(OBSBasicPreview *preview);

public:
	// ---- Source context menu, add-source menu and edit menu (window-basic-main-context-menu.cpp,
	// window-basic-main-source-tree.cpp) ----
public:
	// The source menu of the preview (preview true), the vertical display
	// (vertical true) or the sources list; row -1 for none. The caller owns
	// the menu; ShowSourceContextMenu runs it at the pointer.
	QMenu *BuildSourceContextMenu(int row, bool preview, QWidget *parent, bool vertical);
	void ShowSourceContextMenu(int row, bool preview, QWidget *parent, bool vertical);
	// The menu over the placeholder of a disabled preview, and the studio-mode
	// program view's; the caller owns them.
	QMenu *BuildPreviewDisabledMenu();
	QMenu *BuildProgramViewMenu();
	// The smallest selected row of the sources list, -1 when none.
	int GetTopSelectedSourceRow() const;
	QModelIndexList GetSelectedSourceIndexes() const;
	// The item of the top selected row of the sources list, null when none.
	OBSSceneItem GetCurrentSceneItem() const;
	static bool IsSourceMixerHidden(obs_source_t *source);
	// "isVerticalPreview" on every action and submenu, recursively.
	static void SetMenuVerticalPreview(QMenu *menu, bool vertical);
	// The shared edit actions enabled for the selection and the clipboards.
	void UpdateEditMenu();
	// The submenus of one item; each fills and returns the menu it is given.
	QMenu *BuildColorMenu(QMenu *menu, QWidgetAction *widgetAction, QWidget *picker, obs_sceneitem_t *item);
	QMenu *BuildBlendingModeMenu(QMenu *menu, obs_sceneitem_t *item);
	QMenu *BuildBlendingMethodMenu(QMenu *menu, obs_sceneitem_t *item);
	QMenu *BuildDeinterlacingMenu(QMenu *menu, obs_source_t *source);
	QMenu *BuildScaleFilteringMenu(QMenu *menu, obs_sceneitem_t *item);
	// The current item's (or its vertical twin's) show or hide transition
	// menu; the caller owns it.
	QMenu *BuildVisibilityTransitionMenu(bool show, bool vertical);
	// A private duplicate of the transition as the item's show or hide
	// transition, with the duration; one undo entry when anything changed.
	void PasteShowHideTransition(obs_sceneitem_t *item, bool show, obs_source_t *transition, int duration);
	// Before a properties window opens: a new audio visualizer learns the
	// mixer's first source (flag bit 0).
	void SetAudioVisualizerDefaultSource(obs_source_t *source, unsigned int flags);

public slots:
	void on_preview_customContextMenuRequested();
	void VerticalDisplayContextMenuRequested();
	void on_sources_customContextMenuRequested(const QPoint &pos);
	void on_previewDisabledWidget_customContextMenuRequested();
	void ProgramViewContextMenuRequested();
	void OpenInteraction(OBSSource source = nullptr);
	void on_actionInteract_triggered();
	void on_actionSourceProperties_triggered();
	// The render-mode menus' entries: the value is the sender's "mode",
	// "method" or "order" property.
	void SetBlendingMethod();
	void SetBlendingMode();
	void SetDeinterlacingMode();
	void SetDeinterlacingOrder();
	void SetScaleFilter();
	void ShowTransitionProperties();
	void HideTransitionProperties();

protected:
	// The visibility transition last copied from an item's menu.
	OBSWeakSource copiedItemTransition;
	int copiedItemTransitionDuration = 0;
	QPointer<QMenu> previewProjectorMenu;
	QPointer<QMenu> disabledPreviewProjectorMenu;
	QPointer<QMenu> sourceProjectorMenu;
	QPointer<QMenu> scaleFilteringMenu;
	QPointer<QMenu> blendingMethodMenu;
	QPointer<QMenu> blendingModeMenu;
	QPointer<QMenu> colorMenu;
	QPointer<QWidgetAction> colorWidgetAction;
	QPointer<QWidget> colorSelectWidget;
	QPointer<QMenu> deinterlacingMenu;

public:
	// ---- Source row colours and the timer entries of the source menu
	// (window-basic-main-colors.cpp, window-basic-main-timer-menu.cpp) ----
	// Stores a custom colour on every indexed row's item and paints the rows.
	void ApplyCustomColorToRows(const QColor &color, const QModelIndexList &indexes);
	// Puts a custom colour (#AARRGGBB) first in the recent colours, unless
	// listed already; eight at most.
	void AddRecentColor(const QString &colorName);
	// The start and cancel entries of a timer or stopwatch source; nothing
	// for a source that is neither.
	void AddTimerSourceMenu(QMenu *menu, obs_source_t *source);

public slots:
	// Applies the choice of the colour menu's action or button that sent it
	// to the selected rows.
	void ColorChange();
	// The sources list's row widget of the item (same id), null when none.
	QWidget *GetItemWidgetFromSceneItem(obs_sceneitem_t *sceneItem);

private:
	void OpenCustomColorDialog(const QModelIndexList &selection);

public:
	// ---- Preview display and canvas scaling (window-basic-main-preview.cpp) ----
	// Where the canvas sits in a preview, in device pixels.
	struct PreviewGeometry {
		int x = 0;
		int y = 0;
		int cx = 0;
		int cy = 0;
		float scale = 0.0f;
	};
	// Written by the layout on the UI thread, read by the draw callbacks.
	struct AtomicGeometry {
		std::atomic<int> x{0};
		std::atomic<int> y{0};
		std::atomic<int> cx{0};
		std::atomic<int> cy{0};
		std::atomic<float> scale{0.0f};
	};
	PreviewGeometry GetPreviewGeometry(bool vertical) const;
	void UpdatePreviewLayout(uint32_t baseCx, uint32_t baseCy);
	void UpdateVerticalPreviewLayout(uint32_t baseCx, uint32_t baseCy);
	// Whether the action that called the running slot belongs to the vertical preview.
	bool getIsVerticalPreviewFromAction() const;
	void setPreviewEnabled(bool enabled) { previewEnabled = enabled; }
	void ToggleVerticalPreview(bool visible);
	// The vertical canvas's editing preview, made once and drawn while dual output is on.
	void CreateVerticalDisplay();
	void RemoveVerticalDisplay();
	// The vertical canvas's view out of libobs; event 24 when there was none.
	static void RemoveVerticalView(OBSFrontendCallbacks *host);
	// ---- Studio mode and its program display (window-basic-main-studio.cpp) ----
	// The one switch of studio mode; refused while dual output is on.
	void SetPreviewProgramMode(bool enabled);
	void ApplyStudioModeState(bool enabled);
	void ApplyStudioModeLabels();
	void ApplyStudioPortraitLayout();
	void adjustStudioModeLayout(bool studioMode);
	void BuildProgramDisplay();
	void FitProgramView(uint32_t baseCx, uint32_t baseCy);
	static void DrawProgramView(void *data, uint32_t cx, uint32_t cy);
	// False for a negative scale, which is logged now and then.
	static bool CheckDisplayScale(float scale, int width, int height, double ratio);
	ViewSnapshot::View GetProgramView() const { return programView.load(); }
	OBSQTDisplay *ProgramDisplay() const;
	uint64_t ProgramFramesDrawn() const { return programFramesDrawn.load(); }
	// How many frames the program's picture was scaled once for both views
	// (graphics thread writes).
	uint64_t ProgramPicturesShared() const { return programPicturesShared.load(); }

	// Arrow keys: 0 up, 1 down, 2 left, 3 right; one undo entry a burst.
	void NudgeSelection(int distance, int direction, OBSBasicPreview *preview);
	// The nudge burst's end; a test may shorten it.
	void SetNudgeBurstInterval(int ms) { nudgeBurstMs = ms; }
	void RecordNudgeUndo();
	// One transform state (vto_scene_save_transform_states_all) back on its scene.
	void RestoreSceneTransforms(const std::string &state);

public slots:
	void ResizeOutputSizeOfSource();
	void on_actionLockPreview_triggered();
	void on_actionScaleWindow_triggered();
	void on_actionScaleCanvas_triggered();
	void on_actionScaleOutput_triggered();
	void on_scalingMenu_aboutToShow();

public:
	// The preview's lock and zoom as the collection carries them, both ways.
	void ApplyPreviewState();
	void ReadPreviewState();

public slots:
	void TransitionClicked();
	// Makes a scene current, after a running transition was cut short.
	void SetCurrentScene(OBSSource scene, bool force = false);
	void SetCurrentSceneFromScene(OBSScene scene, bool force);
	void SetCurrentSceneWithoutInterrupt(OBSSource scene, bool force = false);
	// Changes the program scene.
	void TransitionToScene(OBSSource source, bool force = false, bool quickTransition = false,
			       int quickDuration = 0, bool black = false, bool manual = false);
	void TransitionToScene(OBSScene scene, bool force = false);
	void TransitionStopped();
	void TransitionFullyStopped();
	// A double click on a scene tile: in studio mode, with "BasicWindow" /
	// "TransitionOnDoubleClick" set, sends the preview to program.
	void OnScenesItemDoubleClicked();
	void ResetStatsHotkey();
	void Screenshot(OBSSource source = nullptr, bool isVerticalPreview = false);
	void ScreenshotSelectedSource();
	void ScreenshotProgram();
	// The context-bar hotkey pair: the View toggle, with its action kept in step.
	bool ContextBarVisible() const;
	void ShowContextBar();
	void HideContextBar();
	void on_toggleContextBar_toggled(bool visible);

	void on_actionSceneCollectionManagement_triggered();

private slots:
	// The add-source dialog, then AddSource with the type chosen.
	void on_actionAddSource_triggered();
	void SaveProjectDeferred();
	void on_actionMainUndo_triggered();
	void on_actionMainRedo_triggered();

protected:
	// ---- Window object and construction ----

	// Writes the scene collection.
	virtual void SaveProjectNow();
	// Start-up is over: saving is allowed again, without a save of its own.
	void EndStartupDeferral();

	void CreateControlsDock();
	void CreateStatsDock();
	void CreateRenameActions();
	void SetupBuiltInDocks();
	// The preview layout, context bar and pen follow a screen or size change.
	void RefreshForDisplayChange();
	void CenterStatsDock();

	bool closing = false;
	// Since when closes have been put off for an unfinished stream set-up
	// or a blocking task.
	std::optional<std::chrono::steady_clock::time_point> closePostponedSince;
	// The main frame has been on screen at least once.
	bool frameShown = false;
	ExitWatchdog exitWatchdog;
	// A postponed close tries again through the frame.
	void RetryClose();
	void SaveWindowFlags();
	OBSFrontendCallbacks *api = nullptr;
	std::unique_ptr<Ui::OBSBasic> ui;
	// After ui: it keeps the form.
	undo_stack undoStack{*ui};
	// The studio's frame, when the window sits in one (OBSMainFrame).
	QPointer<QWidget> mainFrame;

	// Starts at 1 so that nothing is saved before start-up has finished.
	int saveDeferCount = 1;
	// Raises saveDeferCount for its scope, so that no early return leaves
	// it raised. No save follows its end. Main thread only.
	class SaveDeferral {
	public:
		explicit SaveDeferral(OBSBasic *window) : count(&window->saveDeferCount) { ++*count; }
		~SaveDeferral() { end(); }
		SaveDeferral(const SaveDeferral &) = delete;
		SaveDeferral &operator=(const SaveDeferral &) = delete;
		void end()
		{
			if (count)
				--*count;
			count = nullptr;
		}
		// Leaves it raised for good: the window must never save again.
		void keep() { count = nullptr; }

	private:
		int *count;
	};
	bool projectDirty = false;
	int projectSaves = 0;

	std::mutex currentSceneMutex;
	OBSWeakSource currentScene;

	QPointer<OBSBasicControls> controls;
	QPointer<OBSDock> controlsDock;
	// The layout right after construction, before the statistics dock.
	QByteArray startingDockLayout;
	QPointer<VTODock> statsDock;

	// Extra docks; each name list runs index for index with its docks.
	QList<QPointer<QDockWidget>> legacyExtraDocks;
	QStringList legacyExtraDockNames;
	QList<std::shared_ptr<QDockWidget>> apiExtraDocks;
	QStringList apiExtraDockNames;
	QList<QPointer<QDockWidget>> customExtraDocks;
	QStringList customExtraDockNames;
	QList<std::shared_ptr<QDockWidget>> zrb2bBrowserDocks;
	QStringList zrb2bBrowserDockNames;
	QStringList zrb2bBrowserDockUrls;
	QList<std::shared_ptr<QDockWidget>> browserExtraDocks;
	QStringList browserExtraDockNames;
	QStringList browserExtraDockUrls;
	QPointer<QAction> browserDocksSeparator;
	QPointer<QAction> zrb2bDocksSeparator;
	QPointer<OBSExtraBrowsers> extraBrowsersDialog;
	QPointer<QDockWidget> youTubeAppDock;
	uint64_t lastYouTubeAppDockRefresh = 0;
	// Set at start-up once an embedded browser exists.
	bool embeddedBrowserAvailable = false;
	// The holder of an extra dock: closes a browser dock's page before the dock goes.
	static std::shared_ptr<QDockWidget> HoldExtraDock(QDockWidget *dock);
	float devicePixelRatio = 1.0f;
	QPointer<OBSEventFilter> shortcutFilter;
	os_cpu_usage_info_t *cpuUsageInfo = nullptr;
	QPointer<QTimer> cpuUsageTimer;
	QPointer<QTimer> diskSpaceTimer;
	QPointer<QAction> renameSceneAction;
	QPointer<QAction> renameSourceAction;
	bool showSafeAreas = false;
	bool spacingHelpersEnabled = true;

	// ---- Profile, video and audio, modules, service, start-up ----

	void InitSafeAreas(gs_vertbuffer_t **actionSafe, gs_vertbuffer_t **graphicsSafe,
			   gs_vertbuffer_t **fourByThreeSafe, gs_vertbuffer_t **leftLine, gs_vertbuffer_t **topLine,
			   gs_vertbuffer_t **rightLine);
	// Registers the preview's draw callback once its display exists; a
	// preview widget whose surface was lost is replaced first.
	void ConnectPreviewDisplay();
	// What the window connects to its preview widget, also to a replacement.
	void ConnectPreviewWidget(OBSBasicPreview *preview);
	// Every add of the preview's draw callback goes here: it is added only
	// when the current display lacks it, so a frame is never drawn twice.
	void AddPreviewDrawCallback();
	void RemovePreviewDrawCallback();
	// Draw callbacks of the two previews (libobs graphics thread).
	static void RenderPreview(void *data, uint32_t cx, uint32_t cy);
	static void RenderVerticalPreview(void *data, uint32_t cx, uint32_t cy);
	// The program's picture in the current viewport of cx by cy, for the
	// preview (view 0) or the program view (1); graphics thread
	// (window-basic-main-program-picture.cpp).
	void DrawProgramPicture(int view, const obs_video_info &ovi, int cx, int cy);
	void ShowFailedModules(const std::vector<std::string> &names);

	ConfigFile profileConfig;
	vto_module_load_result moduleLoadResult;
	std::vector<vto_module_folder> moduleFolders;
	std::map<std::string, ThirdPartyPlugin> crashedThirdPartyPlugins;
	OBSService service;
	OBSService verticalService;
	obs_view_t *verticalView = nullptr;
	bool startupLoaded = false;
	bool previewEnabled = true;
	bool previewProgramMode = false;
	bool verticalPreviewEnabled = true;
	bool sceneDuplicationMode = true;
	bool editPropertiesMode = false;
	std::atomic<uint64_t> previewFramesDrawn{0};
	std::atomic<uint64_t> previewFirstFrameNs{0};
	std::atomic<bool> previewDrawsProgram{false};
	// The display that has the preview's draw callback, null when none.
	obs_display_t *previewDrawDisplay = nullptr;

	gs_vertbuffer_t *box = nullptr;
	gs_vertbuffer_t *boxLeft = nullptr;
	gs_vertbuffer_t *boxTop = nullptr;
	gs_vertbuffer_t *boxRight = nullptr;
	gs_vertbuffer_t *boxBottom = nullptr;
	gs_vertbuffer_t *circle = nullptr;
	gs_vertbuffer_t *actionSafeMargin = nullptr;
	gs_vertbuffer_t *graphicsSafeMargin = nullptr;
	gs_vertbuffer_t *fourByThreeSafeMargin = nullptr;
	gs_vertbuffer_t *leftLine = nullptr;
	gs_vertbuffer_t *topLine = nullptr;
	gs_vertbuffer_t *rightLine = nullptr;
	gs_vertbuffer_t *actionSafeMarginV = nullptr;
	gs_vertbuffer_t *graphicsSafeMarginV = nullptr;
	gs_vertbuffer_t *fourByThreeSafeMarginV = nullptr;
	gs_vertbuffer_t *leftLineV = nullptr;
	gs_vertbuffer_t *topLineV = nullptr;
	gs_vertbuffer_t *rightLineV = nullptr;
	// Frees the buffers above (graphics context entered inside).
	void DestroyPrimitives();
	// Detaches the preview's draw callback and frees the buffers.
	void ReleaseDrawing();
	// Runs ReleaseDrawing before the members it reads are gone (the preview
	// widget itself lives until the base class deletes the children).
	struct DrawingHolder {
		OBSBasic *owner;
		~DrawingHolder() { owner->ReleaseDrawing(); }
	} drawingHolder{this};

	// ---- Outputs ----

	// Its deleter lives with the handlers, so this header needs no definition.
	struct OutputHandlerDeleter {
		void operator()(OBSOutputHandlers *handler) const;
	};
	std::unique_ptr<OBSOutputHandlers, OutputHandlerDeleter> outputHandler;

	// ---- Scene collection ----

	// The controller makes the side view (once, without a parent).
	virtual void createSceneCollectionView() {}
	// Sizes the title button's popup for the collections and puts it under the dock's corner.
	void PlaceSceneCollectionPopup();
	struct SceneCollectionViewDeleter {
		void operator()(OBSSceneCollectionView *view) const;
	};
	std::unique_ptr<OBSSceneCollectionView, SceneCollectionViewDeleter> sceneCollectionView;
	QPointer<VTOMenuPushButton> sceneCollectionTitle;
	QPointer<VTOSceneCollectionManagement> sceneCollectionManagement;
	bool switchingSceneCollection = false;
	bool switchingDualOutputOff = false;

	void LoadData(obs_data_t *data, const char *file);
	void LoadSceneListOrder(obs_data_array_t *array);
	void LogScenes();
	obs_data_t *GenerateSaveData(obs_data_array_t *sceneOrder, int transitionDuration,
				     obs_data_array_t *transitions, obs_source_t *currentScene,
				     obs_source_t *programSource, std::vector<OBSSource> &audioSources);
	obs_data_array_t *SaveSceneListOrder();

	// Relay slots, on the main thread.
	void AddScene(OBSSource source);
	// The part of AddScene that may run on a libobs thread: hotkey,
	// connections and the scene's row.
	void AddSceneEntry(obs_source_t *source);
	void FinishAddScene(OBSSource source);
	void RemoveScene(OBSSource source);
	void AddSceneItem(OBSSceneItem item);
	void RemoveSceneItem(OBSSceneItem item);
	void SelectSceneItem(OBSScene scene, OBSSceneItem item, bool select);
	void ReorderSources(OBSScene scene);
	void RefreshSources(OBSScene scene);
	void RenameSources(OBSSource source, QString newName, QString prevName);

	static void SourceCreated(void *data, calldata_t *params);
	static void SourceRemoved(void *data, calldata_t *params);
	static void SourceRenamed(void *data, calldata_t *params);
	static void SourceActivated(void *data, calldata_t *params);
	static void SourceDeactivated(void *data, calldata_t *params);
	static void SourceAudioActivated(void *data, calldata_t *params);
	static void SourceAudioDeactivated(void *data, calldata_t *params);
	static void SourceFilterChanged(void *data, calldata_t *params);
	static void SceneItemAdded(void *data, calldata_t *params);
	static void SceneItemRemoved(void *data, calldata_t *params);
	static void SceneItemSelected(void *data, calldata_t *params);
	static void SceneItemDeselected(void *data, calldata_t *params);
	static void SceneReordered(void *data, calldata_t *params);
	static void SceneRefreshed(void *data, calldata_t *params);

	std::vector<OBSSignal> signalHandlers;
	std::string collectionFile;
	// A collection file (or the backup loaded in its place) that existed but
	// could not be read: nothing is written over it or rotated into its
	// backup until a load reads it.
	std::string unreadableCollectionFile;
	int collectionWrites = 0;
	OBSDataAutoRelease collectionModuleData;
	// The loaded file's top-level keys that the studio does not write (a
	// newer studio's, or ones it cannot use on this machine): saved back as
	// they were.
	OBSDataAutoRelease collectionKeptKeys;
	OBSDataAutoRelease recentSourceColors;
	std::optional<std::pair<int, int>> savedCanvasSize;
	bool fromSceneTemplate = false;
	// Read by libobs threads that create scenes while a collection loads.
	std::atomic<bool> loadingCollection{false};
	bool loadingScene = false;
	bool clearingFailed = false;
	// The list owns them too; these go with the collection.
	OBSSource defaultFadeTransition;
	OBSSource defaultCutTransition;
	// Read by the multiview on the graphics thread.
	LockedWeakSource programScene;
	OBSWeakSource previewScene;
	OBSSource fadeToBlackReturnScene;
	bool transitionOverrideActive = false;
	bool syncingSceneList = false;
	std::atomic<bool> studioModeOn{false};
	OBSWeakSource lastScene;
	OBSWeakSource swapScene;
	VTOMixerOrderHelper mixerOrder;
	std::vector<VolControl *> volumeControls;
	QPointer<OBSBasicAdvAudio> advAudioWindow;
	void AddStripsToMixer();
	QPointer<OBSBasicPreview> verticalDisplay;
	QPointer<OBSQTDisplay> programDisplay;
	ViewSnapshot programView;
	std::atomic<int> programWidth{0};
	std::atomic<int> programHeight{0};
	std::atomic<uint64_t> programFramesDrawn{0};
	// Graphics thread only: the program scaled to both views' size, when
	// both drew it of late at that size.
	struct ProgramPicture {
		gs_texrender_t *texture = nullptr;
		gs_samplerstate_t *point = nullptr;
		uint64_t scaledAt = 0;
		uint64_t drawnAt[2] = {0, 0};
		int cx[2] = {0, 0};
		int cy[2] = {0, 0};
	} programPicture;
	std::atomic<uint64_t> programPicturesShared{0};
	QPointer<QWidget> propertiesWindow;
	QPointer<QWidget> filtersWindow;
	bool contextBarUpdatePending = false;
	int contextBarUpdates = 0;
	// Preview state as loaded, written back unchanged.
	bool previewLocked = false;
	bool previewScalingEnabled = false;
	int previewScalingLevel = 0;
	double previewScrollX = 0.0;
	double previewScrollY = 0.0;
	AtomicGeometry previewGeometry;
	AtomicGeometry verticalGeometry;
	bool verticalPreviewLocked = false;
	bool recentNudge = false;
	int nudgeBurstMs = 1000;
	QPointer<QTimer> nudgeTimer;
	std::string nudgeBefore;
	OBSWeakSource nudgeScene;
	obs_display_t *verticalDrawDisplay = nullptr;

	// ---- Hotkeys ----

	// Reads the saved "bindings" of `name` from the profile's Hotkeys section.
	OBSDataArrayAutoRelease LoadHotkeyBindings(const char *name);
	void LoadHotkey(obs_hotkey_id id, const char *name);
	void LoadHotkeyPair(obs_hotkey_pair_id id, const char *name0, const char *name1, const char *oldName = nullptr);

	obs_hotkey_pair_id streamingHotkeys = OBS_INVALID_HOTKEY_PAIR_ID;
	obs_hotkey_pair_id recordingHotkeys = OBS_INVALID_HOTKEY_PAIR_ID;
	obs_hotkey_pair_id pauseHotkeys = OBS_INVALID_HOTKEY_PAIR_ID;
	obs_hotkey_pair_id replayBufHotkeys = OBS_INVALID_HOTKEY_PAIR_ID;
	obs_hotkey_pair_id vcamHotkeys = OBS_INVALID_HOTKEY_PAIR_ID;
	obs_hotkey_pair_id togglePreviewProgramHotkeys = OBS_INVALID_HOTKEY_PAIR_ID;
	obs_hotkey_id forceStreamingStopHotkey = OBS_INVALID_HOTKEY_ID;
	obs_hotkey_id splitFileHotkey = OBS_INVALID_HOTKEY_ID;
	obs_hotkey_pair_id togglePreviewHotkeys = OBS_INVALID_HOTKEY_PAIR_ID;
	obs_hotkey_pair_id contextBarHotkeys = OBS_INVALID_HOTKEY_PAIR_ID;
	obs_hotkey_id transitionHotkey = OBS_INVALID_HOTKEY_ID;
	obs_hotkey_id statsHotkey = OBS_INVALID_HOTKEY_ID;
	obs_hotkey_id screenshotHotkey = OBS_INVALID_HOTKEY_ID;
	obs_hotkey_id sourceScreenshotHotkey = OBS_INVALID_HOTKEY_ID;
	obs_hotkey_id regionCaptureHotkey = OBS_INVALID_HOTKEY_ID;
	bool hotkeysRouted = false;

	// ---- Streaming and virtual camera control ----

	// Set-up ends for both outputs, together.
	void FinishStreamSetup(bool ok);
	// The services of the outputs that take part in this live (null: not asked).
	std::pair<obs_service_t *, obs_service_t *> ChooseStreamServices();
	// Save, stop, broadcast bookkeeping; the outro-less part of a user stop.
	void StopStreamingOutputs(bool emitReady, bool force = false);
	void StreamStopFollowUp();
	// A user stop with a valid outro: true once the outro plays (its end stops
	// the stream); false when the stream is to stop at once.
	bool StartOutro();
	struct WatermarkDeleter {
		void operator()(VTOWatermark *watermark) const;
	};
	std::unique_ptr<VTOWatermark, WatermarkDeleter> watermark;
	std::shared_ptr<VTOOutro> outro;
	void AbortLiveStart(int reasonKind, int detailKind, int code);

	// Whether the account's service needs a broadcast set up before going live.
	bool AccountUsesBroadcastFlow() const;

	std::shared_ptr<Auth> auth;
	bool streamingStopping = false;
	bool autoStartBroadcast = true;
	bool autoStopBroadcast = true;
	bool broadcastActive = false;
	bool broadcastReady = false;
	StreamSetupGate streamSetupGate;
	std::map<int, int> markedStates;
	bool restartingVirtualCam = false;

	// ---- Recording and replay buffer control ----

	bool recordingStopping = false;
	bool replayBufferStopping = false;
	QPointer<QPushButton> pause;
	QPointer<OBSRemux> autoRemuxDialog;
	QPointer<OBSRemux> remuxDialog;
	std::string lastReplay;
	// The screenshot in progress: one at a time; empty once it is deleted.
	QPointer<ScreenshotObj> screenshotData;
	std::string lastScreenshot;

	// ---- Source-type icons (window-basic-main-icons.cpp) ----
	// The main frame's style sheet is their only writer.
	Q_PROPERTY(QIcon imageIcon READ GetImageIcon WRITE SetImageIcon DESIGNABLE true)
	Q_PROPERTY(QIcon colorIcon READ GetColorIcon WRITE SetColorIcon DESIGNABLE true)
	Q_PROPERTY(QIcon slideshowIcon READ GetSlideshowIcon WRITE SetSlideshowIcon DESIGNABLE true)
	Q_PROPERTY(QIcon audioInputIcon READ GetAudioInputIcon WRITE SetAudioInputIcon DESIGNABLE true)
	Q_PROPERTY(QIcon audioOutputIcon READ GetAudioOutputIcon WRITE SetAudioOutputIcon DESIGNABLE true)
	Q_PROPERTY(QIcon desktopCapIcon READ GetDesktopCapIcon WRITE SetDesktopCapIcon DESIGNABLE true)
	Q_PROPERTY(QIcon windowCapIcon READ GetWindowCapIcon WRITE SetWindowCapIcon DESIGNABLE true)
	Q_PROPERTY(QIcon gameCapIcon READ GetGameCapIcon WRITE SetGameCapIcon DESIGNABLE true)
	Q_PROPERTY(QIcon cameraIcon READ GetCameraIcon WRITE SetCameraIcon DESIGNABLE true)
	Q_PROPERTY(QIcon textIcon READ GetTextIcon WRITE SetTextIcon DESIGNABLE true)
	Q_PROPERTY(QIcon mediaIcon READ GetMediaIcon WRITE SetMediaIcon DESIGNABLE true)
	Q_PROPERTY(QIcon browserIcon READ GetBrowserIcon WRITE SetBrowserIcon DESIGNABLE true)
	Q_PROPERTY(QIcon groupIcon READ GetGroupIcon WRITE SetGroupIcon DESIGNABLE true)
	Q_PROPERTY(QIcon sceneIcon READ GetSceneIcon WRITE SetSceneIcon DESIGNABLE true)
	Q_PROPERTY(QIcon defaultIcon READ GetDefaultIcon WRITE SetDefaultIcon DESIGNABLE true)
	Q_PROPERTY(QIcon audioProcessOutputIcon READ GetAudioProcessOutputIcon WRITE SetAudioProcessOutputIcon
			   DESIGNABLE true)

public:
	QIcon GetImageIcon() const;
	QIcon GetColorIcon() const;
	QIcon GetSlideshowIcon() const;
	QIcon GetAudioInputIcon() const;
	QIcon GetAudioOutputIcon() const;
	QIcon GetDesktopCapIcon() const;
	QIcon GetWindowCapIcon() const;
	QIcon GetGameCapIcon() const;
	QIcon GetCameraIcon() const;
	QIcon GetTextIcon() const;
	QIcon GetMediaIcon() const;
	QIcon GetBrowserIcon() const;
	QIcon GetGroupIcon() const;
	QIcon GetSceneIcon() const;
	QIcon GetDefaultIcon() const;
	QIcon GetAudioProcessOutputIcon() const;

	// The icon of a source type, from its libobs icon type.
	QIcon IconForSourceType(const char *id) const;
	// Icon types this layer does not know (0 and the studio's own types)
	// go here; false leaves the icon alone.
	virtual bool GetExtraSourceIcon(QIcon &icon, uint32_t iconType) const;
	// The add-source dialog's picture of a source type; null when the
	// file is missing.
	QPixmap source_type_pixmap(const QString &id, bool selected, const QSize &size) const;

public slots:
	void SetImageIcon(const QIcon &icon);
	void SetColorIcon(const QIcon &icon);
	void SetSlideshowIcon(const QIcon &icon);
	void SetAudioInputIcon(const QIcon &icon);
	void SetAudioOutputIcon(const QIcon &icon);
	void SetDesktopCapIcon(const QIcon &icon);
	void SetWindowCapIcon(const QIcon &icon);
	void SetGameCapIcon(const QIcon &icon);
	void SetCameraIcon(const QIcon &icon);
	void SetTextIcon(const QIcon &icon);
	void SetMediaIcon(const QIcon &icon);
	void SetBrowserIcon(const QIcon &icon);
	void SetGroupIcon(const QIcon &icon);
	void SetSceneIcon(const QIcon &icon);
	void SetDefaultIcon(const QIcon &icon);
	void SetAudioProcessOutputIcon(const QIcon &icon);

protected:
	QIcon imageIcon;
	QIcon colorIcon;
	QIcon slideshowIcon;
	QIcon audioInputIcon;
	QIcon audioOutputIcon;
	QIcon desktopCapIcon;
	QIcon windowCapIcon;
	QIcon gameCapIcon;
	QIcon cameraIcon;
	QIcon textIcon;
	QIcon mediaIcon;
	QIcon browserIcon;
	QIcon groupIcon;
	QIcon sceneIcon;
	QIcon defaultIcon;
	QIcon audioProcessOutputIcon;

private:
	// True when the call was posted to the main thread instead of run here.
	bool queuedToMainThread(void (OBSBasic::*slot)());
};

// Profiles
// Folders under "VeltoCast/basic/profiles"; a folder is a profile when its
// basic.ini opens. Names are display names ([General] Name, else the folder's).

// Visits the profiles oldest first; false from the callback stops. Makes
// the oldest current when [Basic] ProfileDir names none.
using ProfileVisitor = std::function<bool(const char *name, const char *path)>;
void ForEachProfile(const ProfileVisitor &visit);
// One listed folder's times in ms since the epoch; birth -1 when the file
// system keeps none.
struct ProfileFolderTimes {
	QString name;
	qint64 birth = -1;
	qint64 modified = 0;
};
// Listing order: by creation time (else modification time), oldest first;
// equal times keep the most recently modified first.
QStringList OrderProfileFolders(std::vector<ProfileFolderTimes> folders);
bool GetProfileDir(const char *name, std::string &folder);
bool ProfileNameInUse(const char *name);
// A free folder name for a new display name; false for a listed name.
bool MakeProfileDirName(const char *name, std::string &folder);
bool AskProfileName(QWidget *parent, std::string &name, std::string &folder, const QString &title, const QString &text,
		    const QString &initialText);
// Plain files of one profile folder into another folder; service.json
// copies are private to the user.
bool CopyProfile(const char *fromFolder, const char *toPath);
// Audio settings that differ between the two need a restart; the names of
// the compared settings are appended to `settings`.
bool ProfileSwitchNeedsRestart(config_t *current, config_t *next, QString &settings);
// Which hardware encoders the engine offers, for the simple output mode.
struct EncoderAvailability {
	static constexpr int kTypes = 9;
	bool available[kTypes] = {};
	bool changed = false;
	static EncoderAvailability FromEngine();
};
// Replaces a simple-mode encoder whose engine encoder is missing by "x264";
// false when it did.
bool ResolveSimpleEncoder(EncoderAvailability &availability, std::string &id);
int CountValidProfiles();
// Deletes the folder's plain files and the folder when it is empty then.
void RemoveProfileFolder(const char *name, const char *folder);
// Opens a profile's basic.ini, made when missing; false for anything but a
// file there.
bool OpenProfileIni(ConfigFile &config, const std::string &ini);
// Copies a file so that only its owner can read it, through a temporary
// file beside the target.
bool CopyPrivateFile(const QString &from, const QString &to);
// The global "BasicWindow"/"SysTrayMinimizeToTray".
bool IsMinimizeToTrayEnabled();
// Whether an outro description can be shown: its picture exists and it has a text.
bool checkOutroInfo(const QJsonObject &info);
