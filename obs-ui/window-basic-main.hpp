#pragma once
// The main window of the OBS-derived layer. What start-up needs of it so
// far: the engine's video, audio and modules, the front-end callback table,
// and the close handling of the main frame.

#include <libobs-vto/module-loader.h>

#include <obs.hpp>

#include <QMainWindow>
#include <QPointer>

#include <mutex>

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
	OBSSceneAutoRelease GetCurrentScene();

	RUZOriravAPI *Api() const { return api; }
	VTOMainView *MainFrame() const;
	const vto_module_load_result &ModuleLoadResult() const { return moduleLoadResult; }

protected:
	int ResetVideo();
	bool ResetAudio();
	void LoadModules();

	bool closing = false;
	RUZOriravAPI *api = nullptr;
	QPointer<VTOMainView> mainFrame;
	vto_module_load_result moduleLoadResult;

	std::mutex currentSceneMutex;
	OBSWeakSource currentScene;
};
