#pragma once
// The studio's main window: the OBS-derived main window plus what the
// studio adds around it.

#include "window-basic-main.hpp"
#include "window-basic-main-outputs.hpp"

#include "running-outputs.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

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

	// Starts the watchdog daemon and runs the sign-in gate. False when the
	// user left the login window without signing in; throws the start-up
	// code when the launch itself is malformed.
	bool startUpWork();
	void logLoginSuccess(bool succeeded);
	// After a logout: removes the user's caches and settings, then puts the
	// launcher settings saved in global.bak back as global.ini.
	static void clearUserConfigs();
	// The headers of every back-end and platform request, put into headers
	// (same names replaced, others kept). Any thread.
	static void getApiHeaders(QVariantMap &headers, bool withCountryCode);
	// Loads the scene collection of the profile; `hasLaunchFile` when a
	// collection was handed over at launch.
	void loadProfile(const char *savePath, const char *sceneCollection, bool hasLaunchFile);
	void VTOInit();

	// ---- Running outputs (VTOBasic-outputs.cpp) ----

	// A start (+1; "starting" for streams) or a stop (-1) of an output, on
	// any thread: its share, once per output and session, is counted by
	// changeOutputCount(int) on the UI thread.
	void changeOutputCount(obs_output_t *output, int step);
	// The output left the count: released, or its start failed.
	void forgetOutputCount(obs_output_t *output);
	// The outputs' shares taken so far, on any thread.
	int outputCount() const;
	// The UI thread's count: outputs and lives.
	int countedOutputCount() const { return countedOutputs; }
	bool isOutputActive() const { return outputActive; }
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
	void checkAppUpdate();
	// 1 available, 2 the latest already, 3 failed or not checked, 4 other.
	int getCheckUpdateResult() const;
	bool isForceUpdate() const;
	// The update dialog over parent; true when the user chose to update.
	bool showUpdateView(QWidget *parent);
	void startDownloading(bool forceUpdate);
	void on_checkUpdate_triggered();

signals:
	// On the UI thread, when the count moves between zero and more.
	void sigOutputActiveChanged(bool active);
	void outputStateChanged();

public slots:
	// +1 when an output or a live starts, -1 when it stops; UI thread only.
	// Below zero the count stays at zero and nothing is told.
	void changeOutputCount(int delta);
	void OnSideBarButtonClicked(int id);
	void singletonWakeup();
	void onPopupSettingView(const QString &tab, const QString &group);
	void restoreSideBarWindowsVisible();
	void OpenRegionCapture();

private:
	// ---- Running outputs ----
	RunningOutputs running;
	// Held while a share is taken and posted.
	std::mutex outputActivityMutex;
	int countedOutputs = 0;
	bool outputActive = false;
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
