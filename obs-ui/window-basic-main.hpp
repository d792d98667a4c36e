#pragma once
// The main window of the OBS-derived layer. Its methods are spread over the
// window-basic-main-*.cpp files, one concern a file.

#include "vcam-config.hpp"

#include <libobs-vto/module-loader.h>

#include <obs-frontend-api.h>
#include <obs.hpp>
#include <util/util.hpp>

#include <QMainWindow>
#include <QPointer>
#include <QVariantList>

#include <future>
#include <memory>
#include <mutex>
#include <string>

namespace Ui {
class OBSBasic;
}

class QCloseEvent;
class RUZOriravAPI;
class VTOOutputHandler;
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
	// The handlers of both canvases; null before the first ResetOutputs.
	VTOOutputHandler *OutputHandler() const { return outputHandler.get(); }

	bool vcamEnabled = false;
	VCamConfig virtualCamConfig;

	// Stream set-ups still under way (horizontal, vertical).
	std::shared_future<void> setupStreamingFutures[2];

signals:
	// Every output event that reached the main window, in arrival order.
	void OutputEventReceived(const QString &event, const QVariantList &args);
	void ReplayBufEnabled(bool enabled);

public slots:
	// Output events, relayed by VTOOutputHandler on the UI thread.
	void StreamDelayStarting(int seconds);
	void StreamDelayStopping(int seconds);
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

	// ---- Scene collection (window-basic-main-scene-collection.cpp) ----

	// Reads the collection at `file`, or makes the default scene.
	void Load(const char *file);
	// Writes the collection to `file`.
	void Save(const char *file);
	// Connects the engine's global signals to the lists (the relay).
	void InitOBSCallbacks();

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

	// Its deleter lives with the handlers, so this header needs no definition.
	struct OutputHandlerDeleter {
		void operator()(VTOOutputHandler *handler) const;
	};
	std::unique_ptr<VTOOutputHandler, OutputHandlerDeleter> outputHandler;

	// ---- Scene collection ----

	// ---- Hotkeys ----

private:
	// True when the call was posted to the main thread instead of run here.
	bool queuedToMainThread(void (OBSBasic::*slot)());
};
