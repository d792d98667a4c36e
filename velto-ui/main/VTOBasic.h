#pragma once
// The studio's main window: the OBS-derived main window plus what the
// studio adds around it.

#include "window-basic-main.hpp"

#include <mutex>
#include <set>

class RUZOriravAPI;
class VTOMainView;

class VTOBasic : public OBSBasic {
	Q_OBJECT
public:
	explicit VTOBasic(QWidget *parent = nullptr);
	~VTOBasic() override;

	// The process's main window, null before it exists and after it is gone.
	static VTOBasic *instance();

	VTOMainView *getMainView() const;
	RUZOriravAPI *getApi() const;

	// ---- Start-up work called by OBSBasic::OBSInit (VTOBasic-startup.cpp) ----

	// False when start-up must end quietly (sign-in not completed).
	bool runStartupWork();
	// Loads the scene collection of the profile; `hasLaunchFile` when a
	// collection was handed over at launch.
	void loadProfile(const char *savePath, const char *sceneCollection, bool hasLaunchFile);
	void VTOInit();

	// ---- Running outputs (VTOBasic-outputs.cpp) ----

	// Adds +1 or -1 to the count of running outputs; never below 0.
	void changeOutputCount(int step);
	int outputCount() const;
	// The stream outputs that have started, under the controller's mutex.
	void addStreamOutput(obs_output_t *output);
	void removeStreamOutput(obs_output_t *output);
	bool hasStreamOutput(obs_output_t *output) const;

signals:
	void sigOutputActiveChanged(bool active);

public slots:
	void OnSideBarButtonClicked(int id);
	void singletonWakeup();
	void onPopupSettingView(const QString &tab, const QString &group);
	void restoreSideBarWindowsVisible();
	void OpenRegionCapture();

private:
	// ---- Running outputs ----
	mutable std::mutex outputMutex;
	int runningOutputs = 0;
	bool outputActive = false;
	std::set<obs_output_t *> streamOutputs;
};
