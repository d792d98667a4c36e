#pragma once
// The main window of the OBS-derived layer. What start-up needs of it so
// far: its form, the engine's video, audio and modules, the front-end callback table,
// the save deferral, the current scene and the close handling of the main
// frame.

#include <libobs-vto/module-loader.h>

#include <obs-frontend-api.h>
#include <obs.hpp>

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <mutex>

namespace Ui {
class OBSBasic;
}

class QCloseEvent;
class RUZOriravAPI;
class VTOMainView;

class OBSBasic : public QMainWindow {
	Q_OBJECT
public:
	explicit OBSBasic(QWidget *parent = nullptr);
	~OBSBasic() override;

	// Video, audio and modules; false when the engine refuses one of them.
	virtual bool OBSInit();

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
	const vto_module_load_result &ModuleLoadResult() const { return moduleLoadResult; }

public slots:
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
	int ResetVideo();
	bool ResetAudio();
	void LoadModules();

	// Writes the scene collection.
	virtual void SaveProjectNow();
	// Start-up is over: saving is allowed again, without a save of its own.
	void EndStartupDeferral();

	bool closing = false;
	RUZOriravAPI *api = nullptr;
	std::unique_ptr<Ui::OBSBasic> ui;
	QPointer<VTOMainView> mainFrame;
	vto_module_load_result moduleLoadResult;

	// Starts at 1 so that nothing is saved before start-up has finished.
	int saveDeferCount = 1;
	bool projectDirty = false;
	int projectSaves = 0;

	std::mutex currentSceneMutex;
	OBSWeakSource currentScene;

private:
	// True when the call was posted to the main thread instead of run here.
	bool queuedToMainThread(void (OBSBasic::*slot)());
};
