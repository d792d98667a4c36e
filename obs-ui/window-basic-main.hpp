#pragma once
// The main window of the OBS-derived layer. Its methods are spread over the
// window-basic-main-*.cpp files, one concern a file.

#include "vcam-config.hpp"
#include "audio-mixer/VTOMixerOrderHelper.h"

#include <libobs-vto/module-loader.h>

#include <obs-frontend-api.h>
#include <obs.hpp>
#include <util/util.hpp>

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Ui {
class OBSBasic;
}

class QCloseEvent;
class RUZOriravAPI;
class SourceTree;
class VTOSceneListView;
class VTOMainView;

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
public:
	explicit OBSBasic(QWidget *parent = nullptr);
	~OBSBasic() override;

	// ---- Window object and construction (window-basic-main.cpp) ----

	// The main frame's close callback; the shutdown runs once.
	void OnMainViewClose(QCloseEvent *event);
	bool IsClosing() const { return closing; }

	// A new reference to the scene being edited, empty when there is none.
	// Safe from any thread.
	OBSSceneAutoRelease GetCurrentScene();
	// Null clears it. Safe from any thread; readers see the old or the new scene.
	void SetCurrentScene(obs_scene_t *scene);

	// Tells the plug-ins through the front-end API (see RUZOriravAPI::dispatchEvent).
	void OnEvent(obs_frontend_event event);

	// True while saving is put off: during start-up, shutdown and any
	// DeferSaveBegin/DeferSaveEnd pair. Main thread only.
	bool IsSaveDeferred() const { return saveDeferCount != 0; }
	// How many times the project has been written.
	int ProjectSaveCount() const { return projectSaves; }

	// There is no transitions panel yet, so its default.
	int GetTransitionDuration() const { return 300; }

	RUZOriravAPI *Api() const { return api; }
	VTOMainView *MainFrame() const;

	// ---- Profile, video and audio, modules, service, start-up ----
	// (window-basic-main-profile.cpp, -video-audio.cpp, -modules.cpp,
	// -service.cpp, -init.cpp)

	// Video, audio, modules, service, outputs and the scene collection;
	// false when the start-up work declines, throws a text on hard failures.
	bool OBSInit() override;

	config_t *ProfileConfig() const override { return profileConfig; }
	int ProfileFilePath(char *path, size_t size, const char *file) const override;

	int ResetVideo();
	bool ResetAudio();
	void LoadModules();
	const vto_module_load_result &ModuleLoadResult() const { return moduleLoadResult; }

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

	// ---- Outputs (window-basic-main-output-control.cpp; the handlers
	// themselves in window-basic-main-outputs.*) ----

	// Rebuilds the output handlers from the profile's output settings.
	void ResetOutputs();
	// True while any output of either canvas runs.
	bool OutputsActive() const;

	bool vcamEnabled = false;
	VCamConfig virtualCamConfig;

	// ---- Scene collection (window-basic-main-scene-collection*.cpp) ----

	// Reads the collection at `file` (its ".bak" when the file is damaged),
	// or makes the default scene. `topLevelOnly` ignores a dual-output copy.
	void Load(const char *file, bool topLevelOnly = false);
	// Writes the collection to `file`; false when it could not be written.
	bool Save(const char *file);
	// Connects the engine's global signals to the lists (the relay).
	void InitOBSCallbacks();
	// Removes every scene and source; saving stays deferred when some remain.
	void ClearSceneData();
	void CreateDefaultScene(bool withAudioDevices);
	void InitDefaultTransitions();
	// {"array": [...sources of the scene's items (or `sources`), the scene]}.
	obs_data_t *BackupScene(obs_scene_t *scene, const std::vector<obs_source_t *> *sources = nullptr);

	// Makes the scene current: lists, program output through the transition.
	void SetCurrentSceneSource(obs_source_t *scene, bool force);
	// The file the next save writes: from "Basic"/"SceneCollectionFile", else
	// the file last loaded or given here.
	std::string CollectionFilePath() const;
	void SetCollectionFilePath(const std::string &file) { collectionFile = file; }
	// Files actually written.
	int CollectionWriteCount() const { return collectionWrites; }
	bool IsClearingFailed() const { return clearingFailed; }
	bool IsLoadingCollection() const { return loadingCollection; }

	VTOSceneListView *SceneList() const;
	SourceTree *SourceList() const;
	VTOMixerOrderHelper &MixerOrder() { return mixerOrder; }
	obs_source_t *FadeTransition() const { return fadeTransition; }
	obs_source_t *CutTransition() const { return cutTransition; }

	// ---- Hotkeys (window-basic-main-hotkeys.cpp) ----

	void InitHotkeys();
	void CreateHotkeys();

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

private slots:
	void SaveProjectDeferred();

protected:
	// ---- Window object and construction ----

	// Writes the scene collection.
	virtual void SaveProjectNow();
	// Start-up is over: saving is allowed again, without a save of its own.
	void EndStartupDeferral();

	bool closing = false;
	RUZOriravAPI *api = nullptr;
	std::unique_ptr<Ui::OBSBasic> ui;
	QPointer<VTOMainView> mainFrame;

	// Starts at 1 so that nothing is saved before start-up has finished.
	int saveDeferCount = 1;
	bool projectDirty = false;
	int projectSaves = 0;

	std::mutex currentSceneMutex;
	OBSWeakSource currentScene;

	// ---- Profile, video and audio, modules, service, start-up ----

	ConfigFile profileConfig;
	vto_module_load_result moduleLoadResult;
	OBSService service;
	OBSService verticalService;

	// ---- Outputs ----

	// ---- Scene collection ----

	void LoadData(obs_data_t *data, const char *file);
	void LoadSceneListOrder(obs_data_array_t *array);
	void LogScenes();
	obs_data_t *GenerateSaveData(obs_data_array_t *sceneOrder, int transitionDuration,
				     obs_data_array_t *transitions, obs_source_t *currentScene,
				     obs_source_t *programSource, std::vector<OBSSource> &audioSources);
	obs_data_array_t *SaveSceneListOrder();
	obs_data_array_t *SaveVerticalItemsInfo();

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
	int collectionWrites = 0;
	OBSDataAutoRelease collectionModuleData;
	OBSDataAutoRelease recentSourceColors;
	std::optional<std::pair<int, int>> savedCanvasSize;
	bool fromSceneTemplate = false;
	bool loadingCollection = false;
	bool loadingScene = false;
	bool clearingFailed = false;
	OBSSource fadeTransition;
	OBSSource cutTransition;
	OBSWeakSource programScene;
	OBSWeakSource lastScene;
	OBSWeakSource swapScene;
	VTOMixerOrderHelper mixerOrder;
	// Preview state as loaded, written back unchanged.
	bool previewLocked = false;
	bool previewScalingEnabled = false;
	int previewScalingLevel = 0;
	double previewScrollX = 0.0;
	double previewScrollY = 0.0;

	// ---- Hotkeys ----

private:
	// True when the call was posted to the main thread instead of run here.
	bool queuedToMainThread(void (OBSBasic::*slot)());
};
