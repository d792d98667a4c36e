#pragma once
// The studio's main window: the OBS-derived main window plus what the
// studio adds around it.

#include "window-basic-main.hpp"
#include "window-basic-main-outputs.hpp"

#include "running-outputs.hpp"

#include <functional>
#include <map>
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
	// Runs fn with the main window on any thread, unless the window is gone
	// or going; its destruction waits for calls already inside. fn must not
	// wait on the UI thread.
	static void withInstance(const std::function<void(VTOBasic &)> &fn);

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

	// A start (+1; "starting" for streams) or a stop (-1) of an output,
	// counted once per output and session.
	void changeOutputCount(obs_output_t *output, int step);
	// The output left the count: released, or its start failed.
	void forgetOutputCount(obs_output_t *output);
	int outputCount() const;
	const RunningOutputs &runningOutputs() const { return running; }
	// The stream outputs that have started, under the controller's mutex.
	void addStreamOutput(obs_output_t *output);
	void removeStreamOutput(obs_output_t *output);
	bool hasStreamOutput(obs_output_t *output) const;

	// Every output a handler creates, until libobs destroys it.
	void registerOutput(obs_output_t *output, bool vertical, OutputSlot slot);
	bool isOutputAlive(obs_output_t *output) const;
	// A stream output of that canvas other than `current` (the one its
	// handler holds now) that libobs has not destroyed yet: an earlier
	// stream output still being torn down.
	bool previousStreamOutputAlive(bool vertical, obs_output_t *current) const;

	// ---- Live and record state of the interface (VTOBasic-live.cpp) ----

	void enterLiveUiState();
	void leaveLiveUiState();
	bool isLiveUiState() const { return liveUiState; }
	void enterRecordUiState();
	void leaveRecordUiState();

	// Output errors: code 0 shows nothing; a hidden window gets the text as
	// a tray message instead of an alert (a -8 stream error always alerts).
	void showOutputStreamError(int code, const QString &lastError, bool vertical, QWidget *parent);
	void showOutputRecordError(int code, const QString &lastError, QWidget *parent);
	void showOutputReplayError(int code, const QString &lastError, QWidget *parent);

signals:
	// Raised on the thread of the change.
	void sigOutputActiveChanged(bool active);

public slots:
	void OnSideBarButtonClicked(int id);
	void singletonWakeup();
	void onPopupSettingView(const QString &tab, const QString &group);
	void restoreSideBarWindowsVisible();
	void OpenRegionCapture();

private:
	// ---- Running outputs ----
	RunningOutputs running;
	// Held while a change of the count is told; receivers must not change it.
	std::mutex outputActivityMutex;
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
};
